// The script commands, one table entry each: name, usage, a line for --help, and a parse function
// that reads the arguments and returns the action. Adding a command is adding an entry here (and
// a paragraph in docs/input-scripts.md).
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/ScreenDump.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/PlayerMover.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace app {

namespace {

using engine::GameObject;

// By path ("Canvas/Panel/Title") or name, in the open scene and then among kept objects; inactive
// objects too, since scripts check and switch them.
GameObject* findObject(engine::World& world, std::string_view path) {
    for (engine::Scene* scene : {&world.activeScene(), &world.keptScene()}) {
        if (path.find('/') != std::string_view::npos) {
            if (GameObject* o = scene->findByPath(path)) return o;
            continue;
        }
        for (const auto& o : scene->objects())
            if (o->name() == path && !o->isDestroying()) return o.get();
    }
    return nullptr;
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
        if (!button) return r.fail("press " + path + " refused: the object has no Button");
        return pressButton(r, *button, path);
    };
}

Action call(Args& a) {
    std::string path = a.word("PATH");
    std::string target = a.word("COMPONENT.OPERATION");
    std::size_t dot = target.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
        throw ArgError("expected COMPONENT.OPERATION, found '" + target + "'");
    std::string className = target.substr(0, dot), opName = target.substr(dot + 1);

    // Class, operation and argument are checked now, so a typo fails before the first frame.
    const bool onObject = className == "GameObject";
    const engine::ClassInfo* info =
        onObject ? &engine::gameObjectClass() : engine::Registry::instance().find(className);
    if (!info) throw ArgError("unknown component '" + className + "'");
    if (info->kind != engine::ClassKind::Component && !onObject)
        throw ArgError("'" + className + "' is an asset class, not a component");
    const engine::OpInfo* op = info->op(opName);
    if (!op) {
        std::string known;
        for (const auto& o : info->ops) known += (known.empty() ? "" : ", ") + o.name;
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
        GameObject* o = findObject(r.engine().world(), path);
        if (!o) return r.fail("call " + shown + " refused: no object at " + path);
        engine::Object* self = o;
        if (!onObject) {
            self = nullptr;
            for (const auto& c : o->components())
                if (c->classInfo() == info) {
                    self = c.get();
                    break;
                }
            if (!self) return r.fail("call " + shown + " refused: " + path + " has no " + className + " component");
        }
        engine::ArgValue value = argument;
        if (op->arg == engine::ArgKind::Object) {
            ScriptContext context(r.engine().world());
            try {
                value = engine::decodeArgument(op->arg, literal, &context);
            } catch (const engine::LoadError& e) {
                return r.fail("call " + shown + " refused: " + e.what());
            }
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
    std::uint64_t n = a.count("N");
    return [n](ScriptRunner& r) {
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

Action walkTo(Args& a) {
    std::string path = a.word("PATH");
    double limit = a.done() ? 60 : a.seconds("MAX_SECONDS");
    if (limit <= 0) throw ArgError("MAX_SECONDS must be above 0");
    return [path, limit](ScriptRunner& r) {
        const engine::Time& t = r.engine().time();
        const std::string refused = "walk-to " + path + " refused: ";
        GameObject* target = findObject(r.engine().world(), path);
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
        Status status = r.advanceUntil(
            [&] { return !mover || !mover->isWalking() || t.time + engine::kTimeEpsilon >= giveUpAt; });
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
    return [scale](ScriptRunner& r) {
        r.engine().setTimeScale(scale);
        r.transcript().event("timescale: " + number(scale));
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
    if (!button.gameObject()->activeInHierarchy()) return r.fail(refused + "the button is inactive");
    if (!button.enabled()) return r.fail(refused + "its Button component is disabled");
    if (!button.interactable) return r.fail(refused + "the button is not interactable");
    if (!engine::isShownOnScreen(button)) return r.fail(refused + "the button's canvas is disabled");
    r.transcript().event("press: " + shown);
    // The checks above mirror Button::press; a refusal they don't know of still fails the run.
    if (!button.press()) return r.fail(refused + "the button didn't take the press");
    return Status::Continue;
}

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"press", "press PATH", "press the Button at the object path", press},
        {"call", "call PATH COMPONENT.OPERATION [ARG]", "call a registered operation; ARG is a JSON literal", call},
        {"back", "back", "press the device back key (down during the next frame)", back},
        {"wait", "wait SECONDS", "run frames until SECONDS of game time have passed", wait},
        {"wait-real", "wait-real SECONDS", "run frames until SECONDS of real time have passed", waitReal},
        {"frames", "frames N", "run N frames", frames},
        {"wait-scene", "wait-scene NAME [MAX_REAL_SECONDS]", "run frames until scene NAME is open (default 60 s)",
         waitScene},
        {"stick", "stick X Y SECONDS", "hold the stick at X Y (each -1..1) for SECONDS of game time", stick},
        {"walk-to", "walk-to PATH [MAX_SECONDS]",
         "walk the player along the navigation mesh to the object at PATH (default 60 s)", walkTo},
        {"screen", "screen", "dump the screen: visible canvases, texts and buttons", screen},
        {"expect scene", "expect scene NAME", "the open scene is NAME", expectScene},
        {"expect text", "expect text PATH TEXT", "the Text at PATH reads TEXT", expectText},
        {"expect pref", "expect pref KEY VALUE", "preference KEY holds VALUE (integer or \"string\")", expectPref},
        {"expect no-pref", "expect no-pref KEY", "preference KEY is not set", expectNoPref},
        {"expect active", "expect active PATH", "the object at PATH is active in the hierarchy",
         [](Args& a) { return expectActive(a, true); }},
        {"expect inactive", "expect inactive PATH", "the object at PATH exists and is inactive",
         [](Args& a) { return expectActive(a, false); }},
        {"expect log", "expect log FRAGMENT", "some log line so far contains FRAGMENT", expectLog},
        {"set-pref", "set-pref KEY VALUE", "write preference KEY (integer or \"string\")", setPref},
        {"delete-pref", "delete-pref KEY", "delete preference KEY", deletePref},
        {"delete-prefs", "delete-prefs", "delete every preference", deletePrefs},
        {"load", "load SCENE", "open SCENE directly (at the end of the next frame)", load},
        {"date", "date YYYY-MM-DD HH:MM:SS", "set the local clock; it then runs with real time", date},
        {"timescale", "timescale X", "set the time scale (0.01 is the pause value)", timescale},
        {"note", "note TEXT", "write TEXT into the transcript", note},
        {"quit", "quit", "quit the application; the run ends cleanly", quit},
    };
    return table;
}

}  // namespace app
