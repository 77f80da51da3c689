#include "app/ScreenDump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Joystick.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/core/Context.h"
#include "platform/sims/AdSimulation.h"

namespace app {

std::string jsonQuoted(const std::string& text) {
    // Replace, not throw: a text with broken UTF-8 is still dumped.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

using engine::GameObject;

std::string number(float v) { return fmt::format("{:g}", v); }

// Walks each root's tree depth first with a list instead of recursion (a tree made at run time
// may be deeper than the stack). Every object is visited once and each of its components looked
// at once: whether widgets are on screen follows from the nearest canvas, which is carried down
// the walk instead of being searched for per widget, so a dump is linear in objects + components.
class Dumper {
public:
    std::vector<std::string> lines;
    std::vector<engine::Ref<engine::Button>> buttons;
    bool actionable = false;

    void tree(const GameObject& root) {
        std::vector<Visit> todo;
        enter(root, 0, true, todo);
        while (!todo.empty()) {
            Visit& top = todo.back();
            const auto& kids = top.object->children();
            if (top.nextChild < kids.size()) {
                const GameObject* child = kids[top.nextChild++];
                const bool shown = top.canvasShows;
                const int depth = top.depth + 1;
                enter(*child, depth, shown, todo);  // may grow todo: `top` is not used after this
                continue;
            }
            leave(top);
            todo.pop_back();
        }
    }

private:
    struct Visit {
        const GameObject* object;
        int depth;
        bool canvasShows;      // the nearest canvas (the object's own or above) is enabled, or none
        std::size_t line;      // index of the object's line, written when it is left
        std::string shows;     // its widgets, described before its children are visited
        std::string canvas;    // "canvas order 5" when the object has an enabled canvas
        std::size_t nextChild = 0;
    };

    void enter(const GameObject& o, int depth, bool parentCanvasShows, std::vector<Visit>& todo) {
        if (!o.activeInHierarchy() || o.isDestroying()) return;
        Visit v{&o, depth, parentCanvasShows, lines.size(), {}, {}};
        const engine::Canvas* canvas = o.getComponent<engine::Canvas>();
        if (canvas) {
            v.canvasShows = canvas->enabled();
            if (v.canvasShows)
                v.canvas = canvas->sortingOrder ? fmt::format("canvas order {}", canvas->sortingOrder) : "canvas";
        }
        // Described before the children, so buttons are numbered top-down.
        if (v.canvasShows) v.shows = widgets(o);
        lines.emplace_back();
        todo.push_back(std::move(v));
    }

    void leave(Visit& v) {
        if (v.shows.empty() && lines.size() == v.line + 1) {
            lines.pop_back();  // nothing shown here or below: an empty canvas is no sight either
            return;
        }
        std::string shows = v.shows;
        if (!v.canvas.empty()) shows = shows.empty() ? v.canvas : v.canvas + ", " + shows;
        lines[v.line] = std::string(static_cast<std::size_t>(v.depth) * 2, ' ') + v.object->name() +
                        (shows.empty() ? "" : ": " + shows);
    }

    // The widgets of an object whose canvas shows: each enabled one, in component order.
    std::string widgets(const GameObject& o) {
        std::string out;
        auto add = [&](const std::string& what) {
            if (!out.empty()) out += ", ";
            out += what;
        };
        for (const auto& c : o.components()) {
            engine::Component* w = c.get();
            if (!w->enabled()) continue;
            if (auto* text = dynamic_cast<const engine::Text*>(w)) {
                add("text " + jsonQuoted(text->text));
            } else if (auto* button = dynamic_cast<engine::Button*>(w)) {
                buttons.emplace_back(button);
                actionable = actionable || button->interactable;
                add(fmt::format("button {}{}", buttons.size(), button->interactable ? "" : " (not interactable)"));
            } else if (auto* toggle = dynamic_cast<const engine::Toggle*>(w)) {
                add(fmt::format("toggle {}{}", toggle->isOn() ? "on" : "off",
                                toggle->interactable ? "" : " (not interactable)"));
            } else if (auto* slider = dynamic_cast<const engine::Slider*>(w)) {
                add(fmt::format("slider {} of {}..{}", number(slider->value()), number(slider->minValue),
                                number(slider->maxValue)));
            } else if (auto* image = dynamic_cast<const engine::Image*>(w)) {
                add(image->fillAmount() < 1 ? "image fill " + number(image->fillAmount()) : "image");
            } else if (auto* stick = dynamic_cast<const engine::Joystick*>(w)) {
                actionable = true;
                const engine::Vec2 d = stick->direction();
                add(d == engine::Vec2{} ? "joystick" : fmt::format("joystick held {} {}", number(d.x), number(d.y)));
            }
        }
        return out;
    }
};

}  // namespace

ScreenShot shootScreen(engine::World& world) {
    Dumper d;
    for (engine::Scene* scene : {&world.activeScene(), &world.keptScene()})
        for (const GameObject* root : scene->roots()) d.tree(*root);
    // Over the scene: the consent form, a full-screen ad and the banners the networks show.
    if (engine::Context::current())
        for (std::string& line : engine::adSimulation().screenLines()) d.lines.push_back(std::move(line));
    return {std::move(d.lines), std::move(d.buttons), d.actionable};
}

std::vector<std::string> screenLines(engine::World& world) { return shootScreen(world).lines; }

engine::ScreenCapture::Capturer screenDumpCapturer() {
    engine::ScreenCapture::Capturer c;
    c.extension = ".txt";
    c.write = [](const std::filesystem::path& file, int) {
        engine::CaptureResult r;
        r.file = file;
        // "x": created here or not at all, so a file that appeared meanwhile is never replaced.
        std::FILE* out = std::fopen(file.c_str(), "wx");
        if (!out) {
            r.note = "cannot create " + file.string() + ": " + std::strerror(errno);
            return r;
        }
        engine::World& world = engine::world();
        const std::string& scene = world.activeScene().name();
        std::string text = "screen: " + scene + "\n";
        for (const std::string& line : screenLines(world)) text += line + "\n";
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        if (std::fclose(out) != 0 || !written) {
            r.note = "cannot write " + file.string();
            return r;
        }
        r.ok = true;
        r.note = "Headless: no picture to take, so the screen dump was written to " + file.string();
        return r;
    };
    return c;
}

}  // namespace app
