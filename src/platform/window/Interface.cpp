// The interface: every enabled canvas, lowest sorting order first, laid out at the frame's size;
// widgets outside any canvas where their rectangles put them, else as captions at the bottom; the
// simulated ads over everything.
//
// A widget with a RectTransform goes where its anchors put it inside its parent's rectangle, in
// canvas units (a CanvasScaler's factor, else the frame's height over 1080). Most shipped screens
// carry no rectangles (the dialogs, the gameplay HUD and the loading screen do), so everything
// else is laid out by what it is: a control's children fill
// the control (its label), an object with children is a panel filling its parent, loose widgets
// stack in a column (in columns when one doesn't fit), colour tiles in a row, the stick at the
// bottom left.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/device/Input.h"
#include "platform/sims/AdSimulation.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasScaler.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Joystick.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "platform/window/Render.h"

namespace engine {

namespace {

constexpr Color kButton{0.18f, 0.45f, 0.86f, 0.95f};
constexpr Color kButtonPressed{0.1f, 0.28f, 0.6f, 1};
constexpr Color kButtonOff{0.45f, 0.47f, 0.5f, 0.9f};
constexpr Color kPanel{0.05f, 0.07f, 0.12f, 0.78f};
constexpr Color kEdge{1, 1, 1, 0.55f};

template <class T>
T* shownWidget(const GameObject& o) {
    T* w = o.getComponent<T>();
    return w && w->enabled() ? w : nullptr;
}

bool hasControl(const GameObject& o) { return shownWidget<Button>(o) || shownWidget<Toggle>(o); }

bool hasWidget(const GameObject& o) {
    return shownWidget<Text>(o) || shownWidget<Image>(o) || hasControl(o) || shownWidget<Slider>(o) ||
           shownWidget<Joystick>(o);
}

bool live(const GameObject& o) { return o.activeInHierarchy() && !o.isDestroying(); }

// Bounded by the depth of the tree, which the loaders keep shallow for interfaces.
bool showsSomething(const GameObject& o) {
    if (!live(o)) return false;
    if (const Canvas* c = o.getComponent<Canvas>(); c && !c->enabled()) return false;
    if (hasWidget(o)) return true;
    for (const GameObject* k : o.children())
        if (showsSomething(*k)) return true;
    return false;
}

std::vector<GameObject*> shownChildren(const GameObject& o) {
    std::vector<GameObject*> out;
    for (GameObject* k : o.children())
        if (!k->getComponent<Canvas>() && showsSomething(*k)) out.push_back(k);
    return out;
}

Rect inset(Rect r, float fraction) {
    const float dx = r.width * fraction, dy = r.height * fraction;
    return {r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
}

class Painter {
public:
    Painter(UiRenderer& ui, PictureCache& pictures, ScreenSize size, const Component* pressed,
            std::vector<DrawnControl>& controls, std::vector<DrawnText>& texts)
        : ui_(ui), pictures_(pictures), width_(static_cast<float>(size.width)), height_(static_cast<float>(size.height)),
          pressed_(pressed), controls_(controls), texts_(texts) {}

    void canvas(GameObject& root) {
        const CanvasScaler* scaler = root.getComponent<CanvasScaler>();
        scale_ = scaler ? scaler->scaleFactor() : height_ / 1080.0f;
        if (!(scale_ > 0) || !std::isfinite(scale_)) scale_ = 1;
        const Rect full{0, 0, width_ / scale_, height_ / scale_};
        node(root, full, true);
    }

    // Widgets under no canvas: those with a rectangle where it puts them on the screen (the
    // loading screen), the others as a column of captions over the bottom edge.
    void captions(const std::vector<GameObject*>& loose) {
        if (loose.empty()) return;
        scale_ = height_ / 1080.0f;
        const float units = width_ / scale_;
        std::vector<GameObject*> rest;
        for (GameObject* o : loose) {
            if (const auto* rt = o->getComponent<RectTransform>()) node(*o, rt->rectIn({0, 0, units, 1080}), false);
            else rest.push_back(o);
        }
        if (rest.empty()) return;
        Rect r{units * 0.1f, 40, units * 0.8f, 90.0f * static_cast<float>(rest.size())};
        ui_.rect(pixels(r), kPanel);
        column(rest, r, false);
    }

    void ads() {
        if (!Context::current()) return;
        AdSimulation& ads = adSimulation();
        scale_ = height_ / 1080.0f;
        const Rect whole{0, 0, width_, height_};
        for (const BannerOnScreen& b : ads.bannersOnScreen()) banner(b);
        if (auto ad = ads.adOnScreen()) {
            ui_.rect(whole, {0.02f, 0.02f, 0.03f, 0.96f});
            ui_.text("AD", {0, height_ * 0.2f, width_, height_ * 0.25f}, 140 * scale_, {1, 0.8f, 0.2f, 1}, 1, true);
            ui_.text(fmt::format("{} ({} network)", toString(ad->kind), ad->network == AdNetwork::First ? "first" : "second"),
                     {0, height_ * 0.48f, width_, height_ * 0.1f}, 56 * scale_, {1, 1, 1, 1}, 1, false);
            ui_.text(ad->adUnitId, {0, height_ * 0.6f, width_, height_ * 0.08f}, 36 * scale_, {0.7f, 0.7f, 0.75f, 1}, 1,
                     false);
        }
        if (ads.consentFormOnScreen()) {
            const Rect box = inset(whole, 0.18f);
            ui_.rect(whole, {0, 0, 0, 0.5f});
            ui_.rect(box, {0.96f, 0.96f, 0.97f, 1});
            ui_.text("Consent form", {box.x, box.y, box.width, box.height * 0.4f}, 64 * scale_, {0.1f, 0.1f, 0.15f, 1}, 1,
                     true);
            ui_.text("The ad network asks for consent to personalised ads.",
                     {box.x, box.y + box.height * 0.4f, box.width, box.height * 0.3f}, 40 * scale_, {0.2f, 0.2f, 0.25f, 1},
                     1, false);
        }
    }

private:
    // Canvas units (y up, origin bottom left) to frame pixels (y down, origin top left).
    Rect pixels(Rect r) const {
        return {r.x * scale_, height_ - (r.y + r.height) * scale_, r.width * scale_, r.height * scale_};
    }

    void node(GameObject& o, Rect r, bool root) {
        // A pop-up grows from its centre: the object's own scale shrinks its rectangle.
        const Vec3 s = o.transform().localScale();
        if (!root && (s.x != 1 || s.y != 1) && std::isfinite(s.x) && std::isfinite(s.y)) {
            const float w = r.width * std::max(0.0f, s.x), h = r.height * std::max(0.0f, s.y);
            r = {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
        }
        widgets(o, r);
        children(o, r, root);
    }

    void children(GameObject& o, Rect r, bool root) {
        // A joystick's children are its pictures, drawn as the stick itself (see widgets).
        if (shownWidget<Joystick>(o)) return;
        const bool control = hasControl(o);
        std::vector<GameObject*> stack;
        for (GameObject* k : shownChildren(o)) {
            if (const auto* rt = k->getComponent<RectTransform>()) {
                // A dialog placed by its rectangle keeps the backdrop a laid-out panel has.
                const Rect at = rt->rectIn(r);
                if (isPanel(*k) && !shownWidget<Image>(*k)) ui_.rect(pixels(at), kPanel);
                if (root) reserveTop(at, r);
                node(*k, at, false);
            } else if (shownWidget<Joystick>(*k)) {
                node(*k, {60, 60, 300, 300}, false);
            } else if (control || (shownWidget<Image>(o) && !hasControl(*k) && !shownWidget<Text>(*k))) {
                // A control's label and badges, a tile's highlight: on the parent itself.
                if (shownWidget<Image>(*k) && !shownWidget<Text>(*k) && k->children().empty()) overlayImage(*k, r);
                else node(*k, r, false);
            } else if (isPanel(*k)) {
                // A panel: fills the parent, with a backdrop unless it brings its own picture.
                const Rect panel = root ? inset(r, 0.06f) : r;
                if (!shownWidget<Image>(*k)) ui_.rect(pixels(panel), kPanel);
                node(*k, panel, false);
            } else {
                stack.push_back(k);
            }
        }
        // A canvas of one control (a pause or a skip button over the game) keeps to the top right
        // corner, off the view and off the other canvases' columns.
        if (root && stack.size() == 1 && hasControl(*stack.front())) {
            const Slot s = slotOf(*stack.front(), r);
            const float w = std::min(s.width, 360.0f), h = s.height;
            return node(*stack.front(), {r.x + r.width - w - 30, r.y + r.height - h - 30, w, h}, false);
        }
        column(stack, r, root);
    }

    // A small anchored widget at the top of a canvas (a HUD row) holds that band: the laid-out
    // columns of the canvases drawn after it begin below it, so they don't write over it.
    void reserveTop(Rect at, Rect canvas) {
        const float fromTop = canvas.y + canvas.height - (at.y + at.height);
        if (at.height >= canvas.height * 0.2f || fromTop >= canvas.height * 0.2f) return;
        reservedTopPx_ = std::max(reservedTopPx_, (fromTop + at.height) * scale_);
    }

    // A panel (a dialog, a screen) holds texts of its own; a group of controls without any
    // (a row of buttons, colour swatches) is laid out as one row of the column.
    static bool isPanel(const GameObject& o) {
        if (hasControl(o)) return false;
        const std::vector<GameObject*> kids = shownChildren(o);
        if (kids.empty()) return false;
        for (const GameObject* k : kids)
            if (shownWidget<Text>(*k) && !hasControl(*k)) return true;
        return false;
    }
    static bool isGroup(const GameObject& o) { return !hasWidget(o) && !shownChildren(o).empty(); }

    struct Slot {
        GameObject* object;
        float width, height;
        bool tile;
        bool group = false;
    };

    Slot slotOf(GameObject& o, Rect r) {
        if (isGroup(o)) {
            float h = 0;
            for (GameObject* k : shownChildren(o)) h = std::max(h, slotOf(*k, r).height);
            return {&o, r.width * 0.95f, h, false, true};
        }
        if (shownWidget<Image>(o) && shownWidget<Button>(o) && !shownWidget<Text>(o)) return {&o, 130, 130, true};
        if (shownWidget<Button>(o) || shownWidget<Toggle>(o))
            return {&o, std::min(560.0f, r.width * 0.8f), shownWidget<Toggle>(o) ? 80.0f : 110.0f, false};
        if (shownWidget<Slider>(o)) return {&o, std::min(720.0f, r.width * 0.8f), 56, false};
        if (const Text* t = shownWidget<Text>(o)) {
            const float size = fontSize(*t, o);
            return {&o, r.width * 0.92f, size * 1.5f, false};
        }
        // A colour swatch, or a picture as wide as its sprite says (a level's picture is 16:9).
        if (const Image* image = shownWidget<Image>(o); image && image->sprite && image->sprite->size.x > 0 &&
                                                        image->sprite->size.y > 0) {
            const float aspect = std::clamp(image->sprite->size.x / image->sprite->size.y, 0.25f, 4.0f);
            const float h = aspect > 1 ? 180.0f : 110.0f;
            return {&o, std::min(h * aspect, r.width * 0.9f), h, true};
        }
        return {&o, 110, 110, true};
    }

    // Stacked top-down from the top of a canvas, centred inside a panel; in several columns when
    // one doesn't fit; tiles side by side.
    void column(const std::vector<GameObject*>& items, Rect r, bool fromTop) {
        if (items.empty()) return;
        constexpr float kGap = 18;
        std::vector<std::vector<Slot>> rows;
        for (GameObject* o : items) {
            Slot s = slotOf(*o, r);
            if (s.tile && !rows.empty() && rows.back().front().tile) rows.back().push_back(s);
            else rows.push_back({s});
        }
        auto rowHeight = [](const std::vector<Slot>& row) {
            float h = 0;
            for (const Slot& s : row) h = std::max(h, s.height);
            return h;
        };
        float total = 0;
        for (const auto& row : rows) total += rowHeight(row) + kGap;
        // From the top of a canvas: below the band anchored widgets hold there.
        const float topGap = fromTop ? std::max(40.0f, reservedTopPx_ / scale_ + kGap) : 0;
        const float room = r.height - (fromTop ? topGap + 20 : 20);
        const int columns = std::clamp(static_cast<int>(std::ceil(total / std::max(room, 1.0f))), 1, 4);
        const std::size_t perColumn = (rows.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
        const float columnWidth = r.width / static_cast<float>(columns);
        for (int c = 0; c < columns; ++c) {
            const std::size_t first = static_cast<std::size_t>(c) * perColumn;
            const std::size_t last = std::min(rows.size(), first + perColumn);
            float height = 0;
            for (std::size_t i = first; i < last; ++i) height += rowHeight(rows[i]) + kGap;
            float top = fromTop ? r.y + r.height - topGap : r.y + (r.height + height) / 2;
            const float centreX = r.x + columnWidth * (static_cast<float>(c) + 0.5f);
            for (std::size_t i = first; i < last; ++i) {
                const float h = rowHeight(rows[i]);
                float rowWidth = -kGap;
                for (const Slot& s : rows[i]) rowWidth += std::min(s.width, columnWidth * 0.95f) + kGap;
                float x = centreX - rowWidth / 2;
                for (const Slot& s : rows[i]) {
                    const float w = std::min(s.width, columnWidth * 0.95f);
                    const Rect at{x, top - h + (h - s.height) / 2, w, s.height};
                    if (s.group) row(*s.object, at);
                    else node(*s.object, at, false);
                    x += w + kGap;
                }
                top -= h + kGap;
            }
        }
    }

    // A group's members side by side, each as wide as its slot allows.
    void row(GameObject& group, Rect r) {
        constexpr float kGap = 18;
        const std::vector<GameObject*> kids = shownChildren(group);
        const float share = (r.width - kGap * static_cast<float>(kids.size() - 1)) / static_cast<float>(kids.size());
        std::vector<Slot> slots;
        float total = -kGap;
        for (GameObject* k : kids) {
            Slot s = slotOf(*k, r);
            s.width = std::min(s.width, share);
            total += s.width + kGap;
            slots.push_back(s);
        }
        float x = r.x + (r.width - total) / 2;
        for (const Slot& s : slots) {
            const float h = std::min(s.height, r.height);
            node(*s.object, {x, r.y + (r.height - h) / 2, s.width, h}, false);
            x += s.width + kGap;
        }
    }

    float fontSize(const Text& t, const GameObject& o) const {
        if (t.fontSize > 0) return t.fontSize;
        if (o.parent() && hasControl(*o.parent())) return 44;
        if (o.name().find("Title") != std::string::npos) return 76;
        return 50;
    }

    void widgets(GameObject& o, Rect r) {
        const Rect px = pixels(r);
        if (const Image* image = shownWidget<Image>(o)) {
            // A sprite with a picture shows it tinted by the colour; one without, the colour alone.
            if (const GLuint picture = image->sprite ? pictures_.sprite(*image->sprite) : 0) {
                ui_.picture(px, picture, image->color, image->fillAmount());
            } else {
                Rect filled = px;
                filled.width *= image->fillAmount();
                ui_.rect(filled, image->color);
            }
        }
        if (Button* b = shownWidget<Button>(o)) {
            // A button with a picture of its own (a swatch) keeps it and only darkens when pressed.
            const bool pictured = shownWidget<Image>(o) != nullptr;
            const Color fill = !b->interactable ? kButtonOff : pressed_ == b ? kButtonPressed : kButton;
            if (!pictured) ui_.rect(px, fill);
            else if (pressed_ == b || !b->interactable) ui_.rect(px, {0, 0, 0, 0.35f});
            ui_.frame(px, kEdge, std::max(1.0f, 3 * scale_));
            controls_.push_back({DrawnControl::Kind::Button, px, Ref<Component>(b)});
        }
        if (Toggle* t = shownWidget<Toggle>(o)) {
            const float side = px.height;
            const Rect box{px.x, px.y, side, side};
            ui_.rect(box, t->interactable ? Color{0.95f, 0.95f, 0.97f, 1} : kButtonOff);
            if (t->isOn()) ui_.rect(inset(box, 0.22f), {0.15f, 0.65f, 0.3f, 1});
            ui_.frame(box, {0.1f, 0.1f, 0.1f, 0.8f}, std::max(1.0f, 3 * scale_));
            if (!o.getComponentInChildren<Text>())
                ui_.text(o.name(), {px.x + side * 1.3f, px.y, px.width - side * 1.3f, px.height}, 40 * scale_,
                         {1, 1, 1, 1}, 0, false);
            controls_.push_back({DrawnControl::Kind::Toggle, px, Ref<Component>(t)});
        }
        if (Slider* s = shownWidget<Slider>(o); s && !s->interactable) {
            // A bar (loading, health): its fill, and a progress's percentage on it; no drag.
            ui_.rect(px, {0.1f, 0.1f, 0.14f, 0.85f});
            const float edge = std::max(1.0f, 3 * scale_);
            ui_.rect({px.x + edge, px.y + edge, (px.width - 2 * edge) * s->normalizedValue(), px.height - 2 * edge},
                     {0.2f, 0.75f, 0.35f, 1});
            ui_.frame(px, kEdge, edge);
            if (s->minValue == 0 && s->maxValue == 1)
                ui_.text(fmt::format("{}%", static_cast<int>(std::floor(s->normalizedValue() * 100 + 0.5f))), px,
                         std::min(px.height * 0.7f, 40 * scale_), {1, 1, 1, 1}, 1, true);
        } else if (s) {
            const Rect track{px.x, px.y + px.height * 0.35f, px.width, px.height * 0.3f};
            ui_.rect(track, {0.15f, 0.15f, 0.2f, 0.85f});
            ui_.rect({track.x, track.y, track.width * s->normalizedValue(), track.height}, {0.2f, 0.75f, 0.35f, 1});
            ui_.circle(track.x + track.width * s->normalizedValue(), px.y + px.height / 2, px.height * 0.45f,
                       {0.97f, 0.97f, 0.97f, 1});
            controls_.push_back({DrawnControl::Kind::Slider, px, Ref<Component>(s)});
        }
        if (Joystick* j = shownWidget<Joystick>(o)) {
            if (stickPicturesShown(o)) {
                const float radius = px.width / 2;
                const float cx = px.x + radius, cy = px.y + radius;
                ui_.circle(cx, cy, radius, {0.1f, 0.1f, 0.12f, 0.45f});
                const Vec2 d = j->direction();
                ui_.circle(cx + d.x * radius * 0.6f, cy - d.y * radius * 0.6f, radius * 0.42f, {0.95f, 0.95f, 0.95f, 0.8f});
            }
            controls_.push_back({DrawnControl::Kind::Joystick, px, Ref<Component>(j)});
        }
        if (Text* t = shownWidget<Text>(o)) {
            const float size = fontSize(*t, o) * scale_;
            const int align = static_cast<int>(t->alignment);
            const bool title = o.name().find("Title") != std::string::npos;
            const float shadow = std::max(1.0f, 2.5f * scale_);
            Color shade{0, 0, 0, 0.6f * t->color.a};
            ui_.text(t->text, {px.x + shadow, px.y + shadow, px.width, px.height}, size, shade, align, title);
            const bool dim = o.parent() && shownWidget<Button>(*o.parent()) && !shownWidget<Button>(*o.parent())->interactable;
            Color c = t->color;
            if (dim) c.a *= 0.6f;
            ui_.text(t->text, px, size, c, align, title);
            if (!t->text.empty()) texts_.push_back({px, Ref<Component>(t)});
        }
    }

    // A joystick with pictures of its own is drawn while one of them is shown (cut-scenes hide
    // them); one without any is always drawn. Hidden, it still takes the drag.
    static bool stickPicturesShown(const GameObject& o) {
        bool any = false;
        for (const GameObject* k : o.children()) {
            const Image* image = k->getComponent<Image>();
            if (!image) continue;
            any = true;
            if (image->enabled() && live(*k)) return true;
        }
        return !any;
    }

    // A picture on a control (a lock) as a badge at its right end; a plain image there (a glow, a
    // selection mark) as a highlight around it.
    void overlayImage(const GameObject& o, Rect r) {
        const Image* image = shownWidget<Image>(o);
        const Rect px = pixels(r);
        if (image->sprite) {
            const float side = px.height * 0.7f;
            const Rect badge{px.x + px.width - side * 1.2f, px.y + (px.height - side) / 2, side, side};
            if (const GLuint picture = pictures_.sprite(*image->sprite)) {
                ui_.picture(badge, picture, image->color);
                return;
            }
            ui_.rect(badge, {0.1f, 0.1f, 0.12f, 0.85f * image->color.a});
            ui_.frame(badge, {1, 0.85f, 0.3f, image->color.a}, std::max(1.0f, 2 * scale_));
        } else {
            ui_.frame(px, {1, 0.9f, 0.3f, image->color.a}, std::max(2.0f, 6 * scale_));
        }
    }

    void banner(const BannerOnScreen& b) {
        float w = 320, h = 50;
        if (std::sscanf(b.size.c_str(), "%fx%f", &w, &h) != 2) {
            w = 320;
            h = 50;
        }
        // Density-independent pixels of a phone: the frame's height is about 400 of them.
        const float dp = height_ / 400.0f;
        w *= dp;
        h *= dp;
        if (b.size == "smart" || b.size == "adaptive") w = width_;
        float x = (width_ - w) / 2;
        float y = b.position.find("top") != std::string::npos ? 0 : height_ - h;
        if (b.position.find("left") != std::string::npos) x = 0;
        if (b.position.find("right") != std::string::npos) x = width_ - w;
        if (b.position.find("centre") != std::string::npos && b.position.find("top") == std::string::npos &&
            b.position.find("bottom") == std::string::npos)
            y = (height_ - h) / 2;
        const Rect r{x, y, w, h};
        ui_.rect(r, b.hasAd ? Color{0.98f, 0.98f, 0.9f, 1} : Color{0.3f, 0.3f, 0.3f, 0.22f});  // an empty strip is only its place
        ui_.frame(r, {0.2f, 0.2f, 0.2f, b.hasAd ? 1.0f : 0.5f}, 2);
        ui_.text(b.hasAd ? fmt::format("Ad {} ({} network)", b.size, toString(b.network)) : "banner (no ad yet)", r,
                 std::min(h * 0.45f, 40 * scale_), {0.1f, 0.1f, 0.1f, 1}, 1, false);
    }

    UiRenderer& ui_;
    PictureCache& pictures_;
    float width_, height_;
    const Component* pressed_;
    std::vector<DrawnControl>& controls_;
    std::vector<DrawnText>& texts_;
    float scale_ = 1;
    float reservedTopPx_ = 0;  // frame pixels from the top held by anchored widgets
};

// The enabled canvases in scene order and the widgets under none.
void collect(GameObject& o, std::vector<GameObject*>& canvases, std::vector<GameObject*>& loose) {
    std::vector<GameObject*> todo{&o};
    while (!todo.empty()) {
        GameObject* x = todo.back();
        todo.pop_back();
        if (!live(*x)) continue;
        if (const Canvas* c = x->getComponent<Canvas>()) {
            if (c->enabled()) canvases.push_back(x);
            continue;  // what is below belongs to the canvas (nested canvases are drawn with it)
        }
        if (hasWidget(*x)) {
            loose.push_back(x);
            continue;
        }
        todo.insert(todo.end(), x->children().rbegin(), x->children().rend());
    }
}

}  // namespace

void drawInterface(World& world, UiRenderer& ui, PictureCache& pictures, ScreenSize size, const Component* pressed,
                   std::vector<DrawnControl>& controls, std::vector<DrawnText>& texts) {
    controls.clear();
    texts.clear();
    std::vector<GameObject*> canvases, loose;
    for (Scene* scene : {&world.activeScene(), &world.keptScene()})
        for (GameObject* root : scene->roots()) collect(*root, canvases, loose);
    std::stable_sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
        return a->getComponent<Canvas>()->sortingOrder < b->getComponent<Canvas>()->sortingOrder;
    });
    Painter painter(ui, pictures, size, pressed, controls, texts);
    for (GameObject* c : canvases) painter.canvas(*c);
    painter.captions(loose);
    painter.ads();
}

}  // namespace engine
