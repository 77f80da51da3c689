// The script commands, one table entry each: name, usage, a line for --help, and a parse function
// that reads the arguments and returns the action. Adding a command is adding an entry here (and
// a paragraph in docs/input-scripts.md).
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/AdCommands.h"
#include "app/NetworkCommands.h"
#include "app/ScreenDump.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/device/Screen.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/runtime/Engine.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/animation/Animator.h"
#include "levelplay/GameController.h"
#include "levelplay/MapLiveNavigationSystem.h"

namespace app {

namespace {

using engine::GameObject;

// Destroyed, or under a parent destroyed, in this frame: gone at its end, so gone for scripts now.
bool goingAway(const GameObject& o) {
    for (const GameObject* at = &o; at; at = at->parent())
        if (at->isDestroying()) return true;
    return false;
}

// By path ("Canvas/Panel/Title") or name, in the open scene and then among kept objects; inactive
// objects too, since scripts check and switch them.
GameObject* findObject(engine::World& world, std::string_view path) {
    for (engine::Scene* scene : {&world.activeScene(), &world.keptScene()}) {
        if (path.find('/') != std::string_view::npos) {
            if (GameObject* o = scene->findByPath(path); o && !goingAway(*o)) return o;
            continue;
        }
        for (const auto& o : scene->objects())
            if (o->name() == path && !goingAway(*o)) return o.get();
    }
    return nullptr;
}

// "asset:NAME" names a loaded asset (a settings asset) instead of an object.
constexpr std::string_view kAssetPrefix = "asset:";
bool namesAsset(std::string_view path) { return path.starts_with(kAssetPrefix); }

// The first component of exactly `info`'s class on `o`.
engine::Component* componentOf(GameObject& o, const engine::ClassInfo* info) {
    for (const auto& c : o.components())
        if (c->classInfo() == info) return c.get();
    return nullptr;
}

// What a command acts on or reads: the asset, the object (`info` is the GameObject class) or its
// first component of the class; null and the reason when there is none.
engine::Object* resolveTarget(engine::World& world, const std::string& path, const engine::ClassInfo* info,
                              std::string& why) {
    if (namesAsset(path)) {
        const std::string name = path.substr(kAssetPrefix.size());
        engine::Asset* asset = engine::resources().load(name);
        if (!asset) why = "there is no asset named " + jsonQuoted(name);
        else if (asset->classInfo() != info)
            why = "the asset " + jsonQuoted(name) + " is a " +
                  (asset->classInfo() ? asset->classInfo()->name : std::string("(unregistered class)")) + ", not a " +
                  info->name;
        else return asset;
        return nullptr;
    }
    GameObject* o = findObject(world, path);
    if (!o) {
        why = "no object at " + path;
        return nullptr;
    }
    if (info == &engine::gameObjectClass()) return o;
    engine::Component* c = componentOf(*o, info);
    if (!c) why = path + " has no " + info->name + " component";
    return c;
}

// The class a COMPONENT.NAME argument names, checked against what PATH names: an asset class for
// "asset:..." paths, else a component class or GameObject.
const engine::ClassInfo* classFor(const std::string& path, const std::string& className) {
    const bool onObject = className == "GameObject";
    const engine::ClassInfo* info =
        onObject ? &engine::gameObjectClass() : engine::Registry::instance().find(className);
    if (!info) throw ArgError("unknown component '" + className + "'");
    if (namesAsset(path)) {
        if (onObject || info->kind != engine::ClassKind::Asset)
            throw ArgError("'" + className + "' is not an asset class, and " + path + " names an asset");
        if (path.size() == kAssetPrefix.size()) throw ArgError("asset: needs the asset's name (asset:NAME)");
    } else if (info->kind != engine::ClassKind::Component && !onObject) {
        throw ArgError("'" + className + "' is an asset class, not a component (call it on \"asset:NAME\")");
    }
    return info;
}

// Splits "Class.member"; `what` names the argument in the error.
std::pair<std::string, std::string> splitMember(const std::string& text, const char* what) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw ArgError(std::string("expected ") + what + ", found '" + text + "'");
    return {text.substr(0, dot), text.substr(dot + 1)};
}

// A JSON value as the transcript shows it, the way a script writes it: one line, ", " between
// elements, numbers in their shortest form (1, 0.01), broken UTF-8 replaced.
std::string shownJson(const nlohmann::json& v) {
    if (v.is_number_float()) return fmt::format("{}", v.get<double>());
    if (v.is_array() || v.is_object()) {
        std::string out;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!out.empty()) out += ", ";
            if (v.is_object()) out += jsonQuoted(it.key()) + ": ";
            out += shownJson(it.value());
        }
        return v.is_array() ? "[" + out + "]" : "{" + out + "}";
    }
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Why a player couldn't press this Button or Toggle now; empty when they could.
// `kind` names the widget: "button", "toggle".
std::string pressRefusal(const engine::Component& widget, bool interactable, std::string_view kind) {
    const std::string the = "the " + std::string(kind);
    if (!widget.gameObject()->activeInHierarchy()) return the + " is inactive";
    if (!widget.enabled()) return "its " + widget.classInfo()->name + " component is disabled";
    if (!interactable) return the + " is not interactable";
    if (!engine::isShownOnScreen(widget)) return the + "'s canvas is disabled";
    return {};
}

// The store has no type query: an int reads the same under any default, a string doesn't.
std::optional<PrefValue> readPref(const engine::Preferences& prefs, const std::string& key) {
    if (!prefs.hasKey(key)) return std::nullopt;
    int low = prefs.getInt(key, INT_MIN);
    if (low == prefs.getInt(key, INT_MAX)) return low;
    return prefs.getString(key);
}

std::string number(double v) { return fmt::format("{:g}", v); }
std::string point(engine::Vec3 p) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z); }

// The player: the first live PlayerMover among the active objects (vehicles not chosen are off).
engine::PlayerMover* livePlayer(engine::World& world) {
    for (engine::PlayerMover* m : world.findObjectsOfType<engine::PlayerMover>())
        if (m->isActiveAndEnabled()) return m;
    return nullptr;
}

// Resolves object arguments of operations ("call A Component.Op OtherObject") at run time.
class ScriptContext : public engine::LoadContext {
public:
    explicit ScriptContext(engine::World& world) : world_(world) {}
    GameObject* resolveObject(std::string_view path) override {
        if (GameObject* o = findObject(world_, path)) return o;
        throw engine::LoadError("no object at '" + std::string(path) + "'");
    }
    GameObject* resolveTemplate(std::string_view name) override {
        std::string error;
        if (GameObject* p = engine::engine().loader().prototype(name, &error)) return p;
        throw engine::LoadError(error.empty() ? "no template '" + std::string(name) + "'" : error);
    }
    engine::Asset* resolveAsset(std::string_view name) override {
        if (engine::Asset* a = engine::resources().load(name)) return a;
        throw engine::LoadError("no asset '" + std::string(name) + "'");
    }

private:
    engine::World& world_;
};

Action press(Args& a) {
    std::string path = a.word("PATH");
    return [path](ScriptRunner& r) {
        GameObject* o = findObject(r.engine().world(), path);
        auto* button = o ? o->getComponent<engine::Button>() : nullptr;
        if (!o) return r.fail("press " + path + " refused: no object at that path");
        if (!button) {
            // A toggle is tapped like a button: it flips.
            if (auto* toggle = o->getComponent<engine::Toggle>()) return pressToggle(r, *toggle, path);
            return r.fail("press " + path + " refused: the object has no Button or Toggle");
        }
        return pressButton(r, *button, path);
    };
}

// A tap on PATH: a clickable scene object (a 3D prop or a canvas picture) runs its click operation
// ("OnPointerClick" of the first component that has one); anything else has its Button pressed.
// With TIMES and INTERVAL the tap repeats, INTERVAL s of game time apart (a dance's beat).
Action tap(Args& a) {
    std::string path = a.word("PATH");
    const bool repeated = !a.done();
    std::uint64_t times = 1;
    double interval = 0;
    if (repeated) {
        times = a.count("TIMES", 100000);
        if (times < 1) throw ArgError("TIMES must be within 1..100000");
        interval = a.seconds("INTERVAL");
    }
    return [path, times, interval, repeated](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        if (times > 1 && interval > 0 && t.timeScale == 0)
            return r.fail("tap " + path + ": the time scale is 0, so game time doesn't advance");
        for (std::uint64_t i = 0; i < times; ++i) {
            if (i > 0) {
                const double until = t.time + interval;
                const Status waited = r.advanceUntil([&] { return t.time + engine::kTimeEpsilon >= until; });
                if (waited != Status::Continue) return waited;
            }
            GameObject* o = findObject(r.engine().world(), path);
            if (!o) return r.fail("tap " + path + " refused: no object at that path");
            const std::string refused =
                repeated ? "tap " + path + " refused at tap " + std::to_string(i + 1) + ": " : "tap " + path + " refused: ";
            const engine::OpInfo* click = nullptr;
            engine::Component* clicked = nullptr;
            for (const auto& c : o->components()) {
                const engine::OpInfo* op = c->classInfo()->op("OnPointerClick");
                if (op && op->arg == engine::ArgKind::None) {
                    click = op;
                    clicked = c.get();
                    break;
                }
            }
            if (click) {
                if (!o->activeInHierarchy()) return r.fail(refused + "the object is inactive");
                if (!repeated) r.transcript().event("tap: " + path);
                click->call(*clicked, {});
                continue;
            }
            auto* button = o->getComponent<engine::Button>();
            if (!button) return r.fail(refused + "nothing on the object takes a tap");
            if (std::string why = pressRefusal(*button, button->interactable, "button"); !why.empty())
                return r.fail(refused + why);
            if (!repeated) r.transcript().event("tap: " + path);
            if (!button->press()) return r.fail(refused + "the button didn't take the press");
        }
        if (repeated)
            r.transcript().event("tap: " + path + " " + std::to_string(times) + " times, " + number(interval) + " s apart");
        return Status::Continue;
    };
}

Action call(Args& a) {
    std::string path = a.word("PATH");
    std::string target = a.word("COMPONENT.OPERATION");
    const auto [className, opName] = splitMember(target, "COMPONENT.OPERATION");

    // Class, operation and argument are checked now, so a typo fails before the first frame.
    const engine::ClassInfo* info = classFor(path, className);
    const engine::OpInfo* op = info->op(opName);
    if (!op) {
        std::string known;
        for (const auto& o : info->ops()) known += (known.empty() ? "" : ", ") + o.name;
        throw ArgError(className + " has no operation '" + opName + "' (operations: " +
                       (known.empty() ? "none" : known) + ")");
    }
    nlohmann::json literal;
    if (op->arg != engine::ArgKind::None) {
        if (a.done()) throw ArgError(target + " takes " + engine::argKindName(op->arg));
        literal = a.literal("ARG");
    } else if (!a.done()) {
        throw ArgError(target + " takes no argument");
    }
    if (op->arg == engine::ArgKind::Int && literal.is_number_integer() &&
        (literal < nlohmann::json(INT_MIN) || literal > nlohmann::json(INT_MAX)))
        throw ArgError(target + ": " + literal.dump() + " is out of the integer range");
    // A float operation takes a float: 1e39 would not convert, an infinity is no value to set.
    if (op->arg == engine::ArgKind::Float && literal.is_number() &&
        !(std::abs(literal.get<double>()) <= std::numeric_limits<float>::max()))
        throw ArgError(target + ": " + literal.dump() + " is out of the float range");
    engine::ArgValue argument;
    if (op->arg != engine::ArgKind::Object) {
        try {
            argument = engine::decodeArgument(op->arg, literal, nullptr);
        } catch (const engine::LoadError& e) {
            throw ArgError(target + ": " + e.what());
        }
    } else if (!literal.is_string() && !literal.is_null()) {
        throw ArgError(target + " takes an object path (or null)");
    }
    // Replace, not throw: quoted text from the script may hold broken UTF-8.
    const std::string shownArgument = literal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string shown = path + " " + target + (op->arg == engine::ArgKind::None ? "" : " " + shownArgument);

    return [=](ScriptRunner& r) {
        std::string why;
        engine::Object* self = resolveTarget(r.engine().world(), path, info, why);
        if (!self) return r.fail("call " + shown + " refused: " + why);
        engine::ArgValue value = argument;
        if (op->arg == engine::ArgKind::Object) {
            ScriptContext context(r.engine().world());
            try {
                value = engine::decodeArgument(op->arg, literal, &context);
            } catch (const engine::LoadError& e) {
                return r.fail("call " + shown + " refused: " + e.what());
            }
        }
        if (op->result) {
            // A getter: its value is what the call is for.
            r.transcript().event("call: " + shown + " -> " + shownJson(op->result(*self)));
            return Status::Continue;
        }
        r.transcript().event("call: " + shown);
        op->call(*self, value);
        return Status::Continue;
    };
}

Action back(Args&) {
    return [](ScriptRunner& r) {
        r.transcript().event("back: device back key pressed");
        r.engine().input().pressBack();
        return Status::Continue;
    };
}

// A keyboard letter key, down during the next frame (the aiming games' throw key is K).
char keyLetter(Args& a) {
    std::string name = a.word("KEY");
    if (name.size() != 1 || !engine::Input::isKey(name[0])) throw ArgError("KEY is one letter, A to Z: '" + name + "'");
    return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
}

Action key(Args& a) {
    const char letter = keyLetter(a);
    return [letter](ScriptRunner& r) {
        r.transcript().event(std::string("key: ") + letter + " pressed");
        r.engine().input().pressKey(letter);
        return Status::Continue;
    };
}

// A letter key held across commands (a developer tool's W A S D): down in the next frame, then
// held until `key-release`, which makes it read as up in the frame after.
Action keyHold(Args& a) {
    const char letter = keyLetter(a);
    return [letter](ScriptRunner& r) {
        r.transcript().event(std::string("key: ") + letter + " held");
        r.engine().input().holdKey(letter);
        return Status::Continue;
    };
}

Action keyRelease(Args& a) {
    const char letter = keyLetter(a);
    return [letter](ScriptRunner& r) {
        if (!r.engine().input().keyHeld(letter))
            return r.fail(std::string("key-release ") + letter + ": the key isn't held (key-hold holds it)");
        r.transcript().event(std::string("key: ") + letter + " released");
        r.engine().input().releaseKey(letter);
        return Status::Continue;
    };
}

// The scroll wheel turned by AMOUNT notches during the next frame.
Action scroll(Args& a) {
    const double amount = a.number("AMOUNT");
    if (std::abs(amount) > 100) throw ArgError("AMOUNT must be within -100..100");
    return [amount](ScriptRunner& r) {
        r.transcript().event("scroll: " + number(amount));
        r.engine().input().scroll(static_cast<float>(amount));
        return Status::Continue;
    };
}

// Turns the object at PATH (an aiming game's spawn point) so that its forward direction points at
// the object at TARGET, without roll.
Action aim(Args& a) {
    std::string path = a.word("PATH");
    std::string target = a.word("TARGET");
    return [path, target](ScriptRunner& r) {
        GameObject* o = findObject(r.engine().world(), path);
        GameObject* t = findObject(r.engine().world(), target);
        if (!o) return r.fail("aim " + path + " refused: no object at that path");
        if (!t) return r.fail("aim " + path + " refused: no object at " + target);
        const engine::Vec3 d = t->transform().position() - o->transform().position();
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        if (flat == 0 && d.y == 0) return r.fail("aim " + path + " refused: " + target + " is at the same place");
        constexpr float kDegrees = 57.29577951308232f;
        const engine::Vec3 euler{-std::atan2(d.y, flat) * kDegrees, std::atan2(d.x, d.z) * kDegrees, 0};
        o->transform().setRotation(engine::Quat::fromEuler(euler));
        r.transcript().event("aim: " + path + " at " + target);
        return Status::Continue;
    };
}

Action wait(Args& a) {
    double seconds = a.seconds("SECONDS");
    return [seconds](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        if (seconds > 0 && t.timeScale == 0)
            return r.fail("wait " + number(seconds) + ": the time scale is 0, so game time doesn't advance");
        const double until = t.time + seconds;
        return r.advanceUntil([&] { return t.time + engine::kTimeEpsilon >= until; });
    };
}

Action waitReal(Args& a) {
    double seconds = a.seconds("SECONDS");
    return [seconds](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        const double until = t.unscaledTime + seconds;
        return r.advanceUntil([&] { return t.unscaledTime + engine::kTimeEpsilon >= until; });
    };
}

Action frames(Args& a) {
    std::uint64_t n = a.count("N", kMaxFrames);
    return [n](ScriptRunner& r) {
        // Both are far below the 64-bit limit (kMaxFrames), so the sum can't wrap.
        const std::uint64_t until = r.framesRun() + n;
        return r.advanceUntil([&] { return r.framesRun() >= until; });
    };
}

Action waitScene(Args& a) {
    std::string name = a.word("NAME");
    double limit = a.done() ? 60 : a.seconds("MAX_REAL_SECONDS");
    if (limit <= 0) throw ArgError("MAX_REAL_SECONDS must be above 0");
    return [name, limit](ScriptRunner& r) {
        engine::SceneManager& scenes = r.engine().scenes();
        if (!scenes.sceneExists(name)) return r.fail("wait-scene " + name + ": there is no scene of that name");
        return r.advanceUntil([&] { return scenes.activeSceneName() == name; }, limit, [&] {
            return fmt::format("scene {} not reached within {} s of real time; the open scene is {}", name,
                               number(limit), scenes.activeSceneName());
        });
    };
}

Action stick(Args& a) {
    const double x = a.number("X"), y = a.number("Y");
    if (std::abs(x) > 1 || std::abs(y) > 1) throw ArgError("X and Y must be within -1..1");
    const double seconds = a.seconds("SECONDS");
    return [=](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        std::string shown = number(x) + " " + number(y) + " for " + number(seconds) + " s";
        if (seconds > 0 && t.timeScale == 0)
            return r.fail("stick " + shown + ": the time scale is 0, so game time doesn't advance");
        engine::PlayerMover* player = livePlayer(r.engine().world());
        const engine::Ref<engine::PlayerMover> mover = player;
        const engine::Vec3 from = player ? player->transform().position() : engine::Vec3{};
        r.transcript().event("stick: held at " + shown);
        r.engine().input().setStick({static_cast<float>(x), static_cast<float>(y)});
        const double until = t.time + seconds;
        const Status status = r.advanceUntil([&] { return t.time + engine::kTimeEpsilon >= until; });
        r.engine().input().releaseStick();
        if (status != Status::Continue) return status;
        if (mover)
            r.transcript().event("stick: released; " + mover->gameObject()->name() + " moved from " + point(from) +
                                 " to " + point(mover->transform().position()));
        else r.transcript().event("stick: released; there is no player (no live PlayerMover)");
        return Status::Continue;
    };
}

// The pointer moving DX DY a frame for SECONDS of game time: a finger on the screen (`drag`) or a
// mouse with no button down (`mouse`). The two differ only in the words and in what they tell Input.
struct PointerMotion {
    const char* command;
    const char* moving;  // "touching", "moving"
    const char* ended;   // "released", "still"
    void (engine::Input::*start)(engine::Vec2);
    void (engine::Input::*stop)();
};

Action pointerFor(Args& a, PointerMotion m) {
    const double dx = a.number("DX"), dy = a.number("DY");
    if (std::abs(dx) > 100 || std::abs(dy) > 100) throw ArgError("DX and DY must be within -100..100");
    const double seconds = a.seconds("SECONDS");
    return [=](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        std::string shown = number(dx) + " " + number(dy) + " a frame for " + number(seconds) + " s";
        if (seconds > 0 && t.timeScale == 0)
            return r.fail(std::string(m.command) + " " + shown + ": the time scale is 0, so game time doesn't advance");
        r.transcript().event(std::string(m.command) + ": " + m.moving + ", " + shown);
        (r.engine().input().*m.start)({static_cast<float>(dx), static_cast<float>(dy)});
        const double until = t.time + seconds;
        const Status status = r.advanceUntil([&] { return t.time + engine::kTimeEpsilon >= until; });
        (r.engine().input().*m.stop)();
        if (status != Status::Continue) return status;
        r.transcript().event(std::string(m.command) + ": " + m.ended);
        return Status::Continue;
    };
}

constexpr PointerMotion kDragMotion{"drag", "touching", "released", &engine::Input::setTouch,
                                    &engine::Input::releaseTouch};
constexpr PointerMotion kMouseMotion{"mouse", "moving", "still", &engine::Input::movePointer,
                                     &engine::Input::stopPointer};

Action drag(Args& a) { return pointerFor(a, kDragMotion); }
Action mouse(Args& a) { return pointerFor(a, kMouseMotion); }

// The same motions held across commands, as the window gives them: `mouse-move` / `drag-move`
// set the pointer's axes for the frames that follow (a new one replaces them), `mouse-still` /
// `drag-release` end them. A person's mouse moves differently every frame, so the window writes
// one of these whenever the frame's motion changes.
Action pointerHeld(Args& a, PointerMotion m) {
    const double dx = a.number("DX"), dy = a.number("DY");
    if (std::abs(dx) > 100 || std::abs(dy) > 100) throw ArgError("DX and DY must be within -100..100");
    return [=](ScriptRunner& r) {
        r.transcript().event(std::string(m.command) + ": " + m.moving + ", " + number(dx) + " " + number(dy) +
                             " a frame");
        (r.engine().input().*m.start)({static_cast<float>(dx), static_cast<float>(dy)});
        return Status::Continue;
    };
}

Action pointerEnded(PointerMotion m) {
    return [=](ScriptRunner& r) {
        (r.engine().input().*m.stop)();
        r.transcript().event(std::string(m.command) + ": " + m.ended);
        return Status::Continue;
    };
}

Action dragMove(Args& a) { return pointerHeld(a, kDragMotion); }
Action dragRelease(Args&) { return pointerEnded(kDragMotion); }
Action mouseMove(Args& a) { return pointerHeld(a, kMouseMotion); }
Action mouseStill(Args&) { return pointerEnded(kMouseMotion); }

// The stick held across commands, as a person holds it in the window: `stick-hold` takes it (or
// moves it), `stick-release` lets go and says where the player went. The window's recordings use
// these, so a person's play reads back as it was played.
Action stickHold(Args& a) {
    const double x = a.number("X"), y = a.number("Y");
    if (std::abs(x) > 1 || std::abs(y) > 1) throw ArgError("X and Y must be within -1..1");
    return [=](ScriptRunner& r) {
        ScriptRunner::HeldStick& held = r.heldStick;
        if (!held.held) {
            engine::PlayerMover* player = livePlayer(r.engine().world());
            held = {true, engine::Ref<engine::PlayerMover>(player),
                    player ? player->transform().position() : engine::Vec3{}};
        }
        r.transcript().event("stick: held at " + number(x) + " " + number(y));
        r.engine().input().setStick({static_cast<float>(x), static_cast<float>(y)});
        return Status::Continue;
    };
}

Action stickRelease(Args&) {
    return [](ScriptRunner& r) {
        ScriptRunner::HeldStick held = r.heldStick;
        r.heldStick = {};
        r.engine().input().releaseStick();
        if (!held.held) return r.fail("stick-release: the stick isn't held (stick-hold holds it)");
        if (engine::PlayerMover* mover = held.mover.get())
            r.transcript().event("stick: released; " + mover->gameObject()->name() + " moved from " + point(held.from) +
                                 " to " + point(mover->transform().position()));
        else r.transcript().event("stick: released; there is no player (no live PlayerMover)");
        return Status::Continue;
    };
}

Action screenshot(Args&) {
    return [](ScriptRunner& r) {
        r.screenMoment();
        return Status::Continue;
    };
}

// Parses the command a line carries inside another (`expect-refused press X`, `wait-until active X`):
// all its arguments from token `first` on; errors name it as `shown`, with `usage`.
Action parseInner(const Command& command, const std::string& text, std::vector<Args::Token> tokens, std::size_t first,
                  std::string_view shown, std::string_view usage) {
    Args inner(text, std::move(tokens), first);
    try {
        Action action = command.parse(inner);
        if (const Args::Token* extra = inner.peek())
            throw ArgError(extra->error.empty() ? "unexpected '" + extra->text + "' after the arguments" : extra->error);
        return action;
    } catch (const ArgError& e) {
        throw ArgError(std::string(shown) + ": " + e.what() + " (usage: " + std::string(usage) + ")");
    }
}

// Walks the player along the navigation mesh to `target` (named `path` in the lines), running
// frames until it arrives or `limit` seconds of game time have passed.
Status walkPlayerTo(ScriptRunner& r, GameObject* target, const std::string& path, double limit) {
    const engine::Time& t = r.engine().time();
    const std::string refused = "walk-to " + path + " refused: ";
    engine::PlayerMover* player = livePlayer(r.engine().world());
    if (!target) return r.fail(refused + "no object at that path");
    if (!player) return r.fail(refused + "there is no player (no live PlayerMover)");
    if (t.timeScale == 0) return r.fail(refused + "the time scale is 0, so the player can't move");
    const engine::Vec3 from = player->transform().position(), to = target->transform().position();
    if (!r.engine().navigation().hasMesh())
        return r.fail(refused + "the scene " + r.engine().scenes().activeSceneName() + " has no navigation mesh");
    if (!player->walkToObject(target))
        return r.fail(refused + "no path on the navigation mesh from " + point(from) + " to " + point(to));
    const std::string who = player->gameObject()->name();
    r.transcript().event(fmt::format("walk-to: {} walks to {}, {:.1f} m", who, path, player->remainingDistance()));

    const engine::Ref<engine::PlayerMover> mover = player;
    const double giveUpAt = t.time + limit;
    Status status =
        r.advanceUntil([&] { return !mover || !mover->isWalking() || t.time + engine::kTimeEpsilon >= giveUpAt; });
    if (status != Status::Continue) {
        if (mover) mover->stop();
        return status;
    }
    const std::string failed = "walk-to " + path + ": ";
    if (!mover) return r.fail(failed + who + "'s PlayerMover went away before it arrived");
    if (mover->isWalking()) {
        const float left = mover->remainingDistance();
        mover->stop();
        return r.fail(fmt::format("{}{} didn't arrive within {} s of game time; {:.1f} m were left", failed, who,
                                  number(limit), left));
    }
    if (!mover->hasArrived())
        return r.fail(failed + "the walk was broken off (the stick was held, or the mover was switched off)");
    // Arrived at the path's end, physics sees the new pose at its next step: wait for it, so
    // triggers there have fired. Arrived in the target's trigger, physics has seen it already.
    if (!mover->arrivedInTrigger()) {
        const std::uint64_t steps = r.engine().physics().stepCount();
        status = r.advanceUntil([&] { return r.engine().physics().stepCount() > steps; });
        if (status != Status::Continue) return status;
    }
    r.transcript().event("walk-to: " + who + " arrived at " + path);
    return Status::Continue;
}

// The screen changing size (a window resized, a phone turned): the game sees the new size from
// the next frame on, as the window's play does, so a recorded resize plays back the same.
Action resize(Args& a) {
    const std::string text = a.word("WxH");
    std::string why;
    const std::optional<engine::ScreenSize> size = engine::Screen::parse(text, &why);
    if (!size) throw ArgError(why);
    return [size = *size](ScriptRunner& r) {
        engine::Screen::setSize(size.width, size.height);
        r.transcript().event(fmt::format("resize: the screen is {}x{}", size.width, size.height));
        return Status::Continue;
    };
}

Action walkTo(Args& a) {
    std::string path = a.word("PATH");
    double limit = a.done() ? 60 : a.seconds("MAX_SECONDS");
    if (limit <= 0) throw ArgError("MAX_SECONDS must be above 0");
    return [path, limit](ScriptRunner& r) {
        return walkPlayerTo(r, findObject(r.engine().world(), path), path, limit);
    };
}

// The reactive waits are bounded in game time; at the pause value (0.01) game time crawls and at
// 0 it stands still, so real time bounds them too, at this many times the game-time bound.
constexpr double kRealTimeStretch = 100;

// The target the navigation line shows now: what a player following the line on screen walks to.
GameObject* lineTarget(engine::World& world) {
    for (MapLiveNavigationSystem* line : world.findObjectsOfType<MapLiveNavigationSystem>()) {
        if (!line->isActiveAndEnabled() || !line->istoShowHelp) continue;
        GameObject* target = line->target.get();
        if (target && target->activeInHierarchy() && !goingAway(*target)) return target;
    }
    return nullptr;
}

// The path of `o` from its scene's root, as scripts write it.
std::string pathOf(const GameObject& o) {
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name();
}

Action followLine(Args& a) {
    double limit = a.done() ? 300 : a.seconds("MAX_SECONDS");
    if (limit <= 0) throw ArgError("MAX_SECONDS must be above 0");
    return [limit](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        const double gameEnd = t.time + limit, realEnd = t.unscaledTime + limit * kRealTimeStretch;
        auto ended = [] { return GameController::Instance && GameController::Instance->hasLevelEnded(); };
        auto outOfTime = [&] {
            return t.time + engine::kTimeEpsilon >= gameEnd || t.unscaledTime + engine::kTimeEpsilon >= realEnd;
        };
        if (!GameController::Instance) return r.fail("follow-line: there is no level controller in the open scene");
        engine::Ref<GameObject> reached;  // the last target walked to: walked to again only once it changes
        while (!ended()) {
            GameObject* target = lineTarget(r.engine().world());
            if (target && target != reached.get()) {
                const double left = gameEnd - t.time;
                if (left <= 0) break;
                if (Status s = walkPlayerTo(r, target, pathOf(*target), left); s != Status::Continue) return s;
                reached = target;
                continue;
            }
            // No line, or still the one just reached: the next target (or the end) comes later.
            GameObject* shown = target;
            Status s = r.advanceUntil([&] { return ended() || lineTarget(r.engine().world()) != shown || outOfTime(); });
            if (s != Status::Continue) return s;
            if (!ended() && outOfTime()) break;
        }
        if (!ended()) {
            GameObject* target = lineTarget(r.engine().world());
            return r.fail(fmt::format("follow-line: the level didn't end within {} s of game time; the line {}",
                                      number(limit), target ? "shows " + pathOf(*target) : "shows no target"));
        }
        r.transcript().event("follow-line: the level ended");
        return Status::Continue;
    };
}

// Polls an expectation before every frame until it holds: `wait-until active PATH`,
// `wait-until 90 text PATH TEXT`. Any `expect` kind may be waited for.
Action waitUntil(Args& a) {
    double limit = 60;
    if (const Args::Token* first = a.peek();
        first && !first->quoted && !first->text.empty() && (std::isdigit(static_cast<unsigned char>(first->text[0])) || first->text[0] == '.')) {
        limit = a.seconds("MAX_SECONDS");
        if (limit <= 0) throw ArgError("MAX_SECONDS must be above 0");
    }
    const std::string text = a.rest("EXPECTATION");
    std::vector<Args::Token> tokens = tokenize(text);
    const std::string name = tokens.empty() || tokens[0].quoted ? "" : "expect " + tokens[0].text;
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == name) command = &c;
    if (!command)
        throw ArgError("expected an expectation (active PATH, text PATH TEXT, scene NAME, ...: an expect command "
                       "without its expect), found '" + text + "'");
    // Named without the "expect " the line leaves out.
    const Action action =
        parseInner(*command, text, std::move(tokens), 1, command->name.substr(7), command->usage.substr(7));
    return [action, text, limit](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        const double gameStart = t.time, realEnd = t.unscaledTime + limit * kRealTimeStretch;
        auto outOfTime = [&] {
            return t.time + engine::kTimeEpsilon >= gameStart + limit || t.unscaledTime + engine::kTimeEpsilon >= realEnd;
        };
        std::string why;
        bool met = r.holds(action, why);
        while (!met && !outOfTime()) {
            if (Status s = r.advanceUntil([&] { return r.holds(action, why) || outOfTime(); }); s != Status::Continue)
                return s;
            if (!r.holds(action, why)) break;
            // It came true in the frame just run: a player sees it at that frame's end and acts in
            // the next, by which time what was switched on has started (a button has its listener).
            const std::uint64_t seen = r.framesRun();
            if (Status s = r.advanceUntil([&] { return r.framesRun() > seen; }); s != Status::Continue) return s;
            met = r.holds(action, why);
        }
        if (!met)
            return r.fail(fmt::format("wait-until {}: not met within {} s of game time ({})", text, number(limit), why));
        r.transcript().event(fmt::format("wait-until: {} (after {:.2f} s)", text, t.time - gameStart));
        return Status::Continue;
    };
}

Action screen(Args&) {
    return [](ScriptRunner& r) {
        r.dumpScreen();
        return Status::Continue;
    };
}

Action expectScene(Args& a) {
    std::string name = a.word("NAME");
    return [name](ScriptRunner& r) {
        const std::string& open = r.engine().scenes().activeSceneName();
        return r.expect(open == name, "scene " + name, "scene " + open);
    };
}

Action expectText(Args& a) {
    std::string path = a.word("PATH");
    std::string text = a.word("TEXT");
    return [path, text](ScriptRunner& r) {
        std::string expected = "text " + jsonQuoted(text) + " at " + path;
        GameObject* o = findObject(r.engine().world(), path);
        auto* widget = o ? o->getComponent<engine::Text>() : nullptr;
        if (!o) return r.expect(false, expected, "no object at " + path);
        if (!widget) return r.expect(false, expected, "no Text on " + path);
        return r.expect(widget->text == text, expected, jsonQuoted(widget->text));
    };
}

Action expectPref(Args& a) {
    std::string key = a.word("KEY");
    PrefValue value = a.value("VALUE");
    return [key, value](ScriptRunner& r) {
        auto stored = readPref(r.engine().prefs(), key);
        return r.expect(stored == value, "pref " + key + " = " + describe(value),
                        stored ? describe(*stored) : "no value");
    };
}

Action expectNoPref(Args& a) {
    std::string key = a.word("KEY");
    return [key](ScriptRunner& r) {
        auto stored = readPref(r.engine().prefs(), key);
        return r.expect(!stored, "no pref " + key, stored ? key + " = " + describe(*stored) : "");
    };
}

Action expectActive(Args& a, bool active) {
    std::string path = a.word("PATH");
    return [path, active](ScriptRunner& r) {
        std::string expected = path + (active ? " active" : " inactive");
        GameObject* o = findObject(r.engine().world(), path);
        if (!o) return r.expect(false, expected, "no object at that path");
        return r.expect(o->activeInHierarchy() == active, expected, o->activeInHierarchy() ? "active" : "inactive");
    };
}

Action expectLog(Args& a) {
    std::string fragment = a.word("FRAGMENT");
    return [fragment](ScriptRunner& r) {
        const auto& lines = r.transcript().logLines();
        bool found = false;
        for (const auto& l : lines) found = found || l.find(fragment) != std::string::npos;
        return r.expect(found, "a log line containing " + jsonQuoted(fragment),
                        fmt::format("none among {} log line{}", lines.size(), lines.size() == 1 ? "" : "s"));
    };
}

// --- expect field: any value a script can read off an object, a component or an asset ---

// Reading a reference while a script is parsed: the objects don't exist yet, so such a value is
// put into its written form when the command runs instead.
struct NeedsRunTime {};
class ParseContext : public engine::LoadContext {
public:
    GameObject* resolveObject(std::string_view) override { throw NeedsRunTime{}; }
    GameObject* resolveTemplate(std::string_view) override { throw NeedsRunTime{}; }
    engine::Asset* resolveAsset(std::string_view) override { throw NeedsRunTime{}; }
};

// How one value is read: off the live target, as the field's codec writes it, and how an expected
// value (as a script gives it) is put into that same form. A null `canonical` compares the
// expected value as given.
struct FieldReader {
    std::string shown;  // "CanvasScaler.matchWidthOrHeight"
    std::function<std::optional<nlohmann::json>(engine::Object&, std::string& why)> read;
    std::function<nlohmann::json(const nlohmann::json&, engine::LoadContext&)> canonical;
};

// Numbers match within a small tolerance (floats go through decimal text and back), lists and
// objects element by element, everything else exactly.
bool sameValue(const nlohmann::json& want, const nlohmann::json& got) {
    if (want.is_number() && got.is_number()) {
        const double a = want.get<double>(), b = got.get<double>();
        return std::abs(a - b) <= 1e-4 * std::max({1.0, std::abs(a), std::abs(b)});
    }
    if (want.is_array() && got.is_array()) {
        if (want.size() != got.size()) return false;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (!sameValue(want[i], got[i])) return false;
        return true;
    }
    if (want.is_object() && got.is_object()) {
        if (want.size() != got.size()) return false;
        for (auto it = want.begin(); it != want.end(); ++it)
            if (!got.contains(it.key()) || !sameValue(it.value(), got[it.key()])) return false;
        return true;
    }
    return want == got;
}

// The object's own values, named as a scene file names them.
FieldReader objectField(const std::string& name) {
    auto with = [&](auto get, auto canonical) {
        return FieldReader{"GameObject." + name,
                           [get](engine::Object& o, std::string&) -> std::optional<nlohmann::json> {
                               return get(static_cast<GameObject&>(o));
                           },
                           canonical};
    };
    using engine::Codec;
    if (name == "name") return with([](GameObject& o) { return nlohmann::json(o.name()); }, engine::canonicalValue<std::string>);
    if (name == "tag") return with([](GameObject& o) { return nlohmann::json(o.tag()); }, engine::canonicalValue<std::string>);
    if (name == "active") return with([](GameObject& o) { return nlohmann::json(o.activeSelf()); }, engine::canonicalValue<bool>);
    if (name == "position")
        return with([](GameObject& o) { return Codec<engine::Vec3>::write(o.transform().localPosition()); },
                    engine::canonicalValue<engine::Vec3>);
    if (name == "rotation")
        return with([](GameObject& o) { return Codec<engine::Quat>::write(o.transform().localRotation()); },
                    engine::canonicalValue<engine::Vec3>);
    if (name == "scale")
        return with([](GameObject& o) { return Codec<engine::Vec3>::write(o.transform().localScale()); },
                    engine::canonicalValue<engine::Vec3>);
    throw ArgError("GameObject has no field '" + name + "' (fields: name, tag, active, position, rotation, scale)");
}

// An Animator parameter by name: a number for floats and integers, true or false for bools and
// triggers (a trigger reads true while set and not yet consumed).
FieldReader animatorParameter(const std::string& parameter) {
    if (parameter.empty()) throw ArgError("Animator.parameter: needs a parameter name (Animator.parameter:NAME)");
    return {"Animator.parameter:" + parameter,
            [parameter](engine::Object& o, std::string& why) -> std::optional<nlohmann::json> {
                auto& animator = static_cast<engine::Animator&>(o);
                const engine::AnimatorController* controller = animator.controller();
                if (!controller) {
                    why = "the Animator has no controller";
                    return std::nullopt;
                }
                for (const auto& p : controller->compiled().parameters) {
                    if (p.name != parameter) continue;
                    switch (p.type) {
                        case engine::AnimatorParameterType::Float: return engine::floatJson(animator.getFloat(parameter));
                        case engine::AnimatorParameterType::Int: return animator.getInteger(parameter);
                        default: return animator.getBool(parameter);
                    }
                }
                why = controller->label() + " has no parameter " + jsonQuoted(parameter);
                return std::nullopt;
            },
            {}};
}

FieldReader fieldReader(const engine::ClassInfo& info, const std::string& name) {
    if (&info == &engine::gameObjectClass()) return objectField(name);
    const std::string shown = info.name + "." + name;
    if (const engine::FieldEntry<engine::Object>* field = info.field(name))
        return {shown,
                [field](engine::Object& o, std::string&) -> std::optional<nlohmann::json> { return field->write(o); },
                field->canonical};
    if (const engine::OpInfo* op = info.op(name); op && op->result)
        return {shown, [op](engine::Object& o, std::string&) -> std::optional<nlohmann::json> { return op->result(o); },
                {}};
    // A component's switch is not a bound field; scene files give it as "enabled" too.
    if (name == "enabled" && info.kind == engine::ClassKind::Component)
        return {shown,
                [](engine::Object& o, std::string&) -> std::optional<nlohmann::json> {
                    return static_cast<engine::Component&>(o).enabled();
                },
                engine::canonicalValue<bool>};
    constexpr std::string_view kParameter = "parameter:";
    if (&info == engine::classInfoOf<engine::Animator>() && name.starts_with(kParameter))
        return animatorParameter(name.substr(kParameter.size()));
    std::string known;
    for (const auto& f : info.fields()) known += (known.empty() ? "" : ", ") + f.name;
    for (const auto& o : info.ops())
        if (o.result) known += (known.empty() ? "" : ", ") + o.name;
    if (info.kind == engine::ClassKind::Component) known += (known.empty() ? "" : ", ") + std::string("enabled");
    if (&info == engine::classInfoOf<engine::Animator>()) known += ", parameter:NAME";
    throw ArgError(info.name + " has no field '" + name + "' (fields: " + (known.empty() ? "none" : known) + ")");
}

// VALUE: the rest of the line as a JSON value ([0.5, 0.5], "#FF0000", true, "text"); a bare word
// that is no JSON is a string.
nlohmann::json jsonValue(Args& a, std::string_view what) {
    const std::string text = a.rest(what);
    nlohmann::json v = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!v.is_discarded()) return v;
    if (text.find_first_of(" \t\"[]{},") == std::string::npos && !text.empty() &&
        !std::isdigit(static_cast<unsigned char>(text[0])) && text[0] != '-' && text[0] != '.' && text[0] != '+')
        return text;
    throw ArgError(std::string(what) + " '" + text + "' is not a JSON value (quote text, write lists as [1, 2])");
}

Action expectField(Args& a) {
    std::string path = a.word("PATH");
    const auto [className, fieldName] = splitMember(a.word("COMPONENT.FIELD"), "COMPONENT.FIELD");
    const engine::ClassInfo* info = classFor(path, className);
    FieldReader reader = fieldReader(*info, fieldName);
    const nlohmann::json given = jsonValue(a, "VALUE");
    // Put into the written form now where no reference needs resolving, so a value of the wrong
    // type fails before the first frame.
    std::optional<nlohmann::json> expected;
    if (!reader.canonical) expected = given;
    else {
        try {
            ParseContext context;
            expected = reader.canonical(given, context);
        } catch (const NeedsRunTime&) {
        } catch (const engine::LoadError& e) {
            throw ArgError(reader.shown + ": " + e.what());
        }
    }
    return [=](ScriptRunner& r) {
        std::optional<nlohmann::json> want = expected;
        std::string what = "field " + path + " " + reader.shown + " = " + shownJson(want ? *want : given);
        std::string why;
        engine::Object* self = resolveTarget(r.engine().world(), path, info, why);
        if (!self) return r.expect(false, what, why);
        if (!want) {
            ScriptContext context(r.engine().world());
            try {
                want = reader.canonical(given, context);
            } catch (const engine::LoadError& e) {
                return r.expect(false, what, e.what());
            }
            what = "field " + path + " " + reader.shown + " = " + shownJson(*want);
        }
        std::optional<nlohmann::json> got = reader.read(*self, why);
        if (!got) return r.expect(false, what, why);
        return r.expect(sameValue(*want, *got), what, shownJson(*got));
    };
}

Action expectTimescale(Args& a) {
    const double scale = a.seconds("X");
    return [scale](ScriptRunner& r) {
        const double now = r.engine().time().timeScale;
        // The game stores its scales as floats: 0.01 reads back as 0.0099999998.
        return r.expect(std::abs(now - scale) <= 1e-6 * std::max(1.0, scale), "timescale " + number(scale),
                        "timescale " + number(now));
    };
}

Action expectNoLog(Args& a) {
    std::string fragment = a.word("FRAGMENT");
    return [fragment](ScriptRunner& r) {
        for (const auto& l : r.transcript().logLines())
            if (l.find(fragment) != std::string::npos)
                return r.expect(false, "no log line containing " + jsonQuoted(fragment), "log line " + jsonQuoted(l));
        return r.expect(true, "no log line containing " + jsonQuoted(fragment), "");
    };
}

Action expectAbsent(Args& a) {
    std::string path = a.word("PATH");
    return [path](ScriptRunner& r) {
        GameObject* o = findObject(r.engine().world(), path);
        return r.expect(!o, path + " absent",
                        o ? std::string("an object there, ") + (o->activeInHierarchy() ? "active" : "inactive") : "");
    };
}

Action expectNotInteractable(Args& a) {
    std::string path = a.word("PATH");
    return [path](ScriptRunner& r) {
        const std::string expected = path + " not interactable";
        GameObject* o = findObject(r.engine().world(), path);
        if (!o) return r.expect(false, expected, "no object at that path");
        std::string why;
        if (auto* button = o->getComponent<engine::Button>()) why = pressRefusal(*button, button->interactable, "button");
        else if (auto* toggle = o->getComponent<engine::Toggle>()) why = pressRefusal(*toggle, toggle->interactable, "toggle");
        else return r.expect(false, expected, "no Button or Toggle on " + path);
        return r.expect(!why.empty(), expected + (why.empty() ? "" : " (" + why + ")"), "it can be pressed");
    };
}

// Only the acting commands that refuse without running frames: a wait that fails at the frame
// limit is no refusal.
Action expectRefused(Args& a) {
    const std::string text = a.rest("COMMAND");
    std::vector<Args::Token> tokens = tokenize(text);
    std::string name = tokens.empty() ? "" : tokens[0].text;
    std::size_t first = 1;
    if (name == "ads" && tokens.size() > 1 && !tokens[1].quoted) {
        name += " " + tokens[1].text;
        first = 2;
    }
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == name && (name == "press" || name == "call" || name == "load" || name == "ads watch" ||
                               name == "ads close"))
            command = &c;
    if (!command || tokens[0].quoted)
        throw ArgError("only press, call, load, ads watch and ads close can be expected to be refused, found '" + name +
                       "'");
    const Action action = parseInner(*command, text, std::move(tokens), first, name, command->usage);
    return [action, text](ScriptRunner& r) { return r.expectRefused(action, text); };
}

Action setPref(Args& a) {
    std::string key = a.word("KEY");
    PrefValue value = a.value("VALUE");
    return [key, value](ScriptRunner& r) {
        if (const int* i = std::get_if<int>(&value)) r.engine().prefs().setInt(key, *i);
        else r.engine().prefs().setString(key, std::get<std::string>(value));
        return Status::Continue;
    };
}

Action deletePref(Args& a) {
    std::string key = a.word("KEY");
    return [key](ScriptRunner& r) {
        r.engine().prefs().deleteKey(key);
        return Status::Continue;
    };
}

Action deletePrefs(Args&) {
    return [](ScriptRunner& r) {
        r.engine().prefs().deleteAll();
        return Status::Continue;
    };
}

Action load(Args& a) {
    std::string name = a.word("SCENE");
    return [name](ScriptRunner& r) {
        if (!r.engine().scenes().sceneExists(name))
            return r.fail("load " + name + " refused: there is no scene of that name");
        r.engine().scenes().loadScene(name);
        return Status::Continue;
    };
}

Action date(Args& a) {
    std::string text = a.word("YYYY-MM-DD");
    if (!a.done()) text += " " + a.word("HH:MM:SS");
    auto at = engine::DateTime::parse(text);
    if (!at) throw ArgError("'" + text + "' is not a date and time YYYY-MM-DD HH:MM:SS");
    return [at = *at](ScriptRunner& r) {
        r.engine().clock().set(at);
        r.transcript().event("date: the local clock reads " + at.toString());
        return Status::Continue;
    };
}

Action timescale(Args& a) {
    double scale = a.seconds("X");
    if (scale > engine::kMaxTimeScale)
        throw ArgError(fmt::format("X must be within 0..{}, found {}", number(engine::kMaxTimeScale), number(scale)));
    return [scale](ScriptRunner& r) {
        // A change is written by the transcript's time-scale hook, as the game's own are.
        if (r.engine().time().timeScale == scale) r.transcript().event("timescale: " + number(scale) + " (unchanged)");
        r.engine().setTimeScale(scale);
        return Status::Continue;
    };
}

Action note(Args& a) {
    std::string text = a.rest("TEXT");
    return [text](ScriptRunner& r) {
        r.transcript().event("note: " + text);
        return Status::Continue;
    };
}

Action quit(Args&) {
    return [](ScriptRunner& r) {
        r.transcript().event("quit: the application quits");
        r.engine().app().quit();
        return Status::Quit;
    };
}

}  // namespace

Status pressButton(ScriptRunner& r, engine::Button& button, const std::string& shown) {
    const std::string refused = "press " + shown + " refused: ";
    if (std::string why = pressRefusal(button, button.interactable, "button"); !why.empty()) return r.fail(refused + why);
    r.transcript().event("press: " + shown);
    // The checks above mirror Button::press; a refusal they don't know of still fails the run.
    if (!button.press()) return r.fail(refused + "the button didn't take the press");
    return Status::Continue;
}

Status pressToggle(ScriptRunner& r, engine::Toggle& toggle, const std::string& shown) {
    const std::string refused = "press " + shown + " refused: ";
    if (std::string why = pressRefusal(toggle, toggle.interactable, "toggle"); !why.empty()) return r.fail(refused + why);
    r.transcript().event("press: " + shown + (toggle.isOn() ? " (toggle off)" : " (toggle on)"));
    if (!toggle.press()) return r.fail(refused + "the toggle didn't take the press");
    return Status::Continue;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"press", "press PATH", "press the Button (or flip the Toggle) at the object path", press},
        {"tap", "tap PATH [TIMES INTERVAL]",
         "tap a clickable object (its OnPointerClick) or press its Button; TIMES taps INTERVAL s of game time apart",
         tap},
        {"call", "call PATH COMPONENT.OPERATION [ARG]", "call a registered operation; ARG is a JSON literal", call},
        {"back", "back", "press the device back key (down during the next frame)", back},
        {"key", "key KEY", "press a keyboard letter key (down during the next frame; K throws in the aiming games)",
         key},
        {"key-hold", "key-hold KEY", "hold a keyboard letter key down until key-release", keyHold},
        {"key-release", "key-release KEY", "let go of a letter key held by key-hold (up during the next frame)",
         keyRelease},
        {"scroll", "scroll AMOUNT", "turn the mouse's scroll wheel by AMOUNT notches (-100..100) in the next frame",
         scroll},
        {"mouse", "mouse DX DY SECONDS",
         "move the mouse (no button), the pointer moving DX DY a frame, for SECONDS of game time", mouse},
        {"aim", "aim PATH TARGET", "turn the object at PATH so its forward direction points at TARGET", aim},
        {"wait", "wait SECONDS", "run frames until SECONDS of game time have passed", wait},
        {"wait-real", "wait-real SECONDS", "run frames until SECONDS of real time have passed", waitReal},
        {"frames", "frames N", "run N frames", frames},
        {"wait-scene", "wait-scene NAME [MAX_REAL_SECONDS]", "run frames until scene NAME is open (default 60 s)",
         waitScene},
        {"stick", "stick X Y SECONDS", "hold the stick at X Y (each -1..1) for SECONDS of game time", stick},
        {"drag", "drag DX DY SECONDS",
         "drag a finger on the screen, the pointer moving DX DY a frame, for SECONDS of game time", drag},
        {"mouse-move", "mouse-move DX DY",
         "move the mouse (no button), the pointer moving DX DY a frame from the next frame on, until mouse-still",
         mouseMove},
        {"mouse-still", "mouse-still", "stop the mouse moved by mouse-move", mouseStill},
        {"drag-move", "drag-move DX DY",
         "put a finger on the screen (or keep it there), the pointer moving DX DY a frame, until drag-release",
         dragMove},
        {"drag-release", "drag-release", "lift the finger put down by drag-move", dragRelease},
        {"stick-hold", "stick-hold X Y", "hold the stick at X Y (each -1..1) until stick-release", stickHold},
        {"stick-release", "stick-release", "let go of the stick held by stick-hold", stickRelease},
        {"walk-to", "walk-to PATH [MAX_SECONDS]",
         "walk the player along the navigation mesh to the object at PATH (default 60 s)", walkTo},
        {"follow-line", "follow-line [MAX_SECONDS]",
         "walk the player to each target the navigation line shows until the level ends (default 300 s)",
         followLine},
        {"wait-until", "wait-until [MAX_SECONDS] EXPECTATION",
         "run frames until the expectation (an expect command without its expect) holds (default 60 s of game time)",
         waitUntil},
        {"screen", "screen", "dump the screen: visible canvases, texts and buttons", screen},
        {"screenshot", "screenshot", "with --screenshots, write a picture of the screen now (else nothing)", screenshot},
        {"resize", "resize WxH", "the screen becomes W by H pixels (a window resized), each side 1..16384", resize},
        {"expect scene", "expect scene NAME", "the open scene is NAME", expectScene},
        {"expect text", "expect text PATH TEXT", "the Text at PATH reads TEXT", expectText},
        {"expect pref", "expect pref KEY VALUE", "preference KEY holds VALUE (integer or \"string\")", expectPref},
        {"expect no-pref", "expect no-pref KEY", "preference KEY is not set", expectNoPref},
        {"expect active", "expect active PATH", "the object at PATH is active in the hierarchy",
         [](Args& a) { return expectActive(a, true); }},
        {"expect inactive", "expect inactive PATH", "the object at PATH exists and is inactive",
         [](Args& a) { return expectActive(a, false); }},
        {"expect log", "expect log FRAGMENT", "some log line so far contains FRAGMENT", expectLog},
        {"expect no-log", "expect no-log FRAGMENT", "no log line so far contains FRAGMENT", expectNoLog},
        {"expect absent", "expect absent PATH", "there is no object at PATH", expectAbsent},
        {"expect not-interactable", "expect not-interactable PATH",
         "the Button or Toggle at PATH can't be pressed now", expectNotInteractable},
        {"expect field", "expect field PATH COMPONENT.FIELD VALUE",
         "a bound field (or getter) reads VALUE, a JSON value; PATH may be \"asset:NAME\"", expectField},
        {"expect timescale", "expect timescale X", "the time scale is X", expectTimescale},
        {"expect-refused", "expect-refused COMMAND",
         "the press, call or load COMMAND must be refused; going through fails the run", expectRefused},
        {"set-pref", "set-pref KEY VALUE", "write preference KEY (integer or \"string\")", setPref},
        {"delete-pref", "delete-pref KEY", "delete preference KEY", deletePref},
        {"delete-prefs", "delete-prefs", "delete every preference", deletePrefs},
        {"load", "load SCENE", "open SCENE directly (at the end of the next frame)", load},
        {"date", "date YYYY-MM-DD HH:MM:SS", "set the local clock; it then runs with real time", date},
        {"timescale", "timescale X", "set the time scale (0.01 is the pause value)", timescale},
        {"ads fill", "ads fill NETWORK KIND [AD_UNIT_ID]",
         "from now on the unit fills (NETWORK first|second; KIND banner, mrec, interstitial, rewarded, "
         "rewarded-interstitial, app-open; with AD_UNIT_ID only that id)",
         [](Args& a) { return adsFill(a, true); }},
        {"ads no-fill", "ads no-fill NETWORK KIND [AD_UNIT_ID]", "from now on the unit answers no fill",
         [](Args& a) { return adsFill(a, false); }},
        {"ads latency", "ads latency NETWORK KIND SECONDS [AD_UNIT_ID]",
         "from now on the unit answers after SECONDS of real time", adsLatency},
        {"ads fail-open", "ads fail-open NETWORK KIND [AD_UNIT_ID]", "from now on the unit's ads fail to open",
         [](Args& a) { return adsFailOpen(a, true); }},
        {"ads opens", "ads opens NETWORK KIND [AD_UNIT_ID]", "from now on the unit's ads open again",
         [](Args& a) { return adsFailOpen(a, false); }},
        {"ads player", "ads player NETWORK KIND watch|close-early|wait [AD_UNIT_ID]",
         "from now on the player watches the unit's ads to the end, closes them early, or waits for ads watch/close",
         adsPlayer},
        {"ads expire", "ads expire NETWORK KIND [AD_UNIT_ID]", "the unit's filled ads expire now", adsExpire},
        {"ads watch", "ads watch", "the player watches the ad on screen to its end (rewarded kinds reward)",
         [](Args& a) { return adsFinish(a, true); }},
        {"ads close", "ads close", "the player closes the ad on screen early (no reward)",
         [](Args& a) { return adsFinish(a, false); }},
        {"consent region", "consent region eea|other", "where the consent service places the player", consentRegion},
        {"consent form", "consent form required|not-required", "whether the EEA needs the consent form", consentForm},
        {"consent answer", "consent answer consent|decline|form-error", "what happens at the consent form",
         consentAnswer},
        {"consent update", "consent update succeeds|fails", "whether consent information updates succeed",
         consentUpdate},
        {"network", "network none|mobile|wifi|os",
         "fix the device's reachability (no connection, mobile data, a local network), or give it back to the system",
         network},
        {"app background", "app background", "the application goes to the background (pause notification)",
         [](Args& a) { return appState(a, true); }},
        {"app foreground", "app foreground", "the application comes back to the foreground",
         [](Args& a) { return appState(a, false); }},
        {"expect ad-on-screen", "expect ad-on-screen NETWORK KIND", "a full-screen ad of that unit kind is on screen",
         expectAdOnScreen},
        {"expect no-ad-on-screen", "expect no-ad-on-screen", "no full-screen ad is on screen", expectNoAdOnScreen},
        {"note", "note TEXT", "write TEXT into the transcript", note},
        {"quit", "quit", "quit the application; the run ends cleanly", quit},
    };
    return table;
}

}  // namespace app
