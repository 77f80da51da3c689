#include "app/ScreenDump.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Joystick.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/core/World.h"

namespace app {

std::string jsonQuoted(const std::string& text) {
    // Replace, not throw: a text with broken UTF-8 is still dumped.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

using engine::GameObject;

std::string number(float v) { return fmt::format("{:g}", v); }

class Dumper {
public:
    std::vector<std::string> lines;
    std::vector<engine::Ref<engine::Button>> buttons;
    bool actionable = false;

    void object(const GameObject& o, int depth) {
        if (!o.activeInHierarchy() || o.isDestroying()) return;
        const std::size_t at = lines.size();
        // Described before the children, so buttons are numbered top-down.
        std::string shows = widgets(o);
        lines.emplace_back();
        for (const GameObject* child : o.children()) object(*child, depth + 1);
        if (shows.empty() && lines.size() == at + 1) {
            lines.pop_back();  // nothing shown here or below: an empty canvas is no sight either
            return;
        }
        const std::string canvas = canvasLabel(o);
        if (!canvas.empty()) shows = shows.empty() ? canvas : canvas + ", " + shows;
        lines[at] = std::string(static_cast<std::size_t>(depth) * 2, ' ') + o.name() + (shows.empty() ? "" : ": " + shows);
    }

private:
    static std::string canvasLabel(const GameObject& o) {
        const auto* canvas = o.getComponent<engine::Canvas>();
        if (!canvas || !canvas->enabled()) return {};
        return canvas->sortingOrder ? fmt::format("canvas order {}", canvas->sortingOrder) : "canvas";
    }

    std::string widgets(const GameObject& o) {
        std::string out;
        auto add = [&](const std::string& what) { out += (out.empty() ? "" : ", ") + what; };
        for (const auto& c : o.components()) {
            engine::Component* w = c.get();
            if (!engine::isShownOnScreen(*w)) continue;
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
        for (const GameObject* root : scene->roots()) d.object(*root, 0);
    return {std::move(d.lines), std::move(d.buttons), d.actionable};
}

std::vector<std::string> screenLines(engine::World& world) { return shootScreen(world).lines; }

}  // namespace app
