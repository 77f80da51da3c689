// Interface widgets: what counts as on screen, clamped values, toggle notifications, refused
// presses, anchored rectangles and line points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LineRenderer.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "support/TestEngine.h"

namespace engine {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stand in the
// namespace of the types they print. With them a failed comparison shows the numbers instead of
// raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
void PrintTo(const Vec2& v, std::ostream* os) { *os << "[" << v.x << ", " << v.y << "]"; }
void PrintTo(const Vec3& v, std::ostream* os) { *os << "[" << v.x << ", " << v.y << ", " << v.z << "]"; }
}  // namespace engine

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

class WidgetProbe : public Component {
    TRELLIS_CLASS(WidgetProbe)
public:
    // Goes up by one for every run of an action list made by countAction(). Tests compare it with
    // a running total or set it back to 0 themselves.
    int count = 0;
    void Count() { ++count; }
};

}  // namespace

TRELLIS_REGISTER(WidgetProbe)
void WidgetProbe::bind(ClassBuilder<WidgetProbe>& b) { b.op("Count", &WidgetProbe::Count); }

namespace {

// The members build on each other in the order declared: the world needs the engine, Panel needs
// root and Leaf needs panel. Moving one above what it uses would read an uninitialised member.
struct Widgets : ::testing::Test {
    TestEngine t{platformFixtures(), "widgets"};
    World& w = t.engine().world();

    // Root (Canvas) / Panel / Leaf, every part on.
    GameObject* root = w.createObject("Root");
    Canvas* rootCanvas = root->addComponent<Canvas>();
    GameObject* panel = w.createObject("Panel", root);
    GameObject* leaf = w.createObject("Leaf", panel);
    WidgetProbe* probe = w.createObject("Probe")->addComponent<WidgetProbe>();

    ActionList countAction() {
        SceneAction a;
        a.target = probe;
        // The operation is looked up by the name given in bind(), so the two strings must stay
        // equal.
        a.op = classInfoOf<WidgetProbe>()->op("Count");
        return {{a}};
    }
};

TEST_F(Widgets, SceneFieldsLoadAndOutOfRangeValuesReadClamped) {
    ASSERT_TRUE(t.engine().scenes().openNow("Widgets")) << (t.errors.empty() ? "" : t.errors.front());
    auto* image = w.find("Hud/Health")->getComponent<Image>();
    // An ASSERT, because the next lines dereference the sprite.
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->name(), "Heart");
    EXPECT_EQ(image->sprite->size, (Vec2{64, 48}));
    EXPECT_NEAR(image->color.a, 128 / 255.0, 1e-6);
    EXPECT_EQ(image->fillAmount(), 1.0f) << "1.7 in the file reads as full";
    EXPECT_EQ(w.find("Hud/Volume")->getComponent<Slider>()->value(), 10.0f) << "25 in the file reads as the maximum";
    EXPECT_TRUE(w.find("Hud/Sound")->getComponent<Toggle>()->isOn());
    auto* line = w.find("Hud/Route")->getComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->getPosition(1), (Vec3{4, 0, 3}));
    EXPECT_EQ(w.find("Hud")->getComponent<Canvas>()->sortingOrder, 2);
    EXPECT_EQ(w.find("Hud")->getComponent<RectTransform>()->size(), (Vec2{1080, 1920}));
}

TEST_F(Widgets, ShownOnlyWhenActiveEnabledAndUnderAnEnabledNearestCanvas) {
    struct Case {
        const char* what;
        std::function<void(Widgets&, Text&)> arrange;
        // The object check leaves out the widget's own enabled flag, which is why "widget
        // disabled" is the one row where the two answers differ.
        bool objectShown;  // isShownOnScreen(GameObject)
        bool widgetShown;  // isShownOnScreen(Component)
    };
    // Only the nearest canvas above the object counts: an enabled one on Panel outweighs a
    // disabled one on Root, and a disabled one hides Leaf under an enabled Root. With no canvas
    // above it at all, the object counts as shown.
    const Case cases[] = {
        {"everything on", [](Widgets&, Text&) {}, true, true},
        {"parent inactive", [](Widgets& f, Text&) { f.panel->setActive(false); }, false, false},
        {"object inactive", [](Widgets& f, Text&) { f.leaf->setActive(false); }, false, false},
        {"root canvas disabled", [](Widgets& f, Text&) { f.rootCanvas->setEnabled(false); }, false, false},
        {"widget disabled", [](Widgets&, Text& text) { text.setEnabled(false); }, true, false},
        {"enabled nested canvas under a disabled root",
         [](Widgets& f, Text&) {
             f.panel->addComponent<Canvas>();
             f.rootCanvas->setEnabled(false);
         },
         true, true},
        {"disabled nested canvas under an enabled root",
         [](Widgets& f, Text&) { f.panel->addComponent<Canvas>()->setEnabled(false); }, false, false},
        {"no canvas at all", [](Widgets& f, Text&) { f.leaf->setParent(nullptr); }, true, true},
    };
    for (const Case& c : cases) {
        // Each case on a hierarchy of its own, so one arrangement can't leak into the next.
        root = w.createObject("Root");
        rootCanvas = root->addComponent<Canvas>();
        panel = w.createObject("Panel", root);
        leaf = w.createObject("Leaf", panel);
        Text* text = leaf->addComponent<Text>();
        // Runs after Text is added, so a case can change the hierarchy or the widget itself.
        c.arrange(*this, *text);
        EXPECT_EQ(isShownOnScreen(*leaf), c.objectShown) << c.what;
        EXPECT_EQ(isShownOnScreen(*text), c.widgetShown) << c.what;
    }
}

TEST_F(Widgets, FillAmountAndSliderValueStayInRange) {
    auto* image = leaf->addComponent<Image>();
    // NaN has to read as 0. Clamping by comparisons alone could let it through, since they are all
    // false for NaN.
    const std::pair<float, float> fills[] = {{-0.5f, 0}, {0.25f, 0.25f}, {3, 1}, {std::nanf(""), 0}};
    for (auto [in, out] : fills) {
        image->setFillAmount(in);
        EXPECT_EQ(image->fillAmount(), out) << in;
    }

    auto* slider = leaf->addComponent<Slider>();
    struct Case {
        float min, max, set, expected;
    };
    // The last two rows have the ends reversed. The value is still held between the smaller and
    // the larger, so with 4..2 a 5 reads as 4 and a 1 as 2.
    const Case cases[] = {{2, 4, 1, 2}, {2, 4, 5, 4}, {2, 4, 3, 3}, {4, 2, 5, 4}, {4, 2, 1, 2}};
    for (const Case& c : cases) {
        // One slider serves every row, so both ends are set before the value. Otherwise setValue
        // would meet the range of the row before.
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->setValue(c.set);
        EXPECT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    }
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->setValue(8);
    // No setValue follows, so the stored 8 must be bounded by the new range when it is read. It
    // then stands at the top of 0..5, which makes the normalized value 1.
    slider->maxValue = 5;
    EXPECT_EQ(slider->value(), 5) << "a narrowed range still bounds the value";
    EXPECT_EQ(slider->normalizedValue(), 1);
}

TEST_F(Widgets, ToggleNotifiesOncePerChangeAndNeverWithoutNotify) {
    auto* toggle = leaf->addComponent<Toggle>();
    // The two ways of hearing a change are watched side by side: the action list through the
    // probe's count, the listener through the values in heard.
    toggle->onValueChanged = countAction();
    std::vector<bool> heard;
    toggle->addListener([&](bool on) { heard.push_back(on); });

    toggle->setIsOn(true);
    toggle->setIsOn(true);  // no change
    EXPECT_EQ(probe->count, 1);
    // Turns the toggle off in silence. Had it stayed on inside, the setIsOn(false) below would be
    // a real change and raise the count to 2.
    toggle->setIsOnWithoutNotify(false);
    EXPECT_FALSE(toggle->isOn());
    toggle->setIsOn(false);  // already false: nothing to tell
    EXPECT_EQ(probe->count, 1);
    // A press flips the toggle from off to on and notifies like setIsOn. Both entries in heard are
    // therefore true, as each change to off so far was a silent one.
    EXPECT_TRUE(toggle->press());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(probe->count, 2);
    EXPECT_EQ(heard, (std::vector<bool>{true, true}));

    toggle->interactable = false;
    EXPECT_FALSE(toggle->press());
    EXPECT_TRUE(toggle->isOn()) << "a refused tap changes nothing";
    EXPECT_EQ(probe->count, 2);
}

TEST_F(Widgets, PressIsRefusedUnlessTheButtonIsInteractableAndOnScreen) {
    struct Case {
        const char* what;
        std::function<void(Widgets&, Button&)> arrange;
        bool taken;
    };
    const Case cases[] = {
        {"on screen and interactable", [](Widgets&, Button&) {}, true},
        {"not interactable", [](Widgets&, Button& b) { b.interactable = false; }, false},
        {"component disabled", [](Widgets&, Button& b) { b.setEnabled(false); }, false},
        {"parent inactive", [](Widgets& f, Button&) { f.panel->setActive(false); }, false},
        {"canvas disabled", [](Widgets& f, Button&) { f.rootCanvas->setEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        // Every case gets a button of its own, so an interactable or enabled flag turned off stays
        // with that button. Panel and the root canvas are shared.
        GameObject* o = w.createObject(c.what, panel);
        auto* button = o->addComponent<Button>();
        button->onClick = countAction();
        c.arrange(*this, *button);
        // Set to 0 after the arrangement, so that the count holds only what the press below does.
        probe->count = 0;
        EXPECT_EQ(button->press(), c.taken) << c.what;
        EXPECT_EQ(probe->count, c.taken ? 1 : 0) << c.what;
        // Undoes what a case may have done to the shared parents. Without it, every case after
        // "parent inactive" would be refused for the wrong reason.
        panel->setActive(true);
        rootCanvas->setEnabled(true);
        o->setActive(false);
    }
}

TEST_F(Widgets, RectanglesFollowAnchorsPivotAndParent) {
    const Rect parent{0, 0, 200, 100};
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        Rect expected;
    };
    // The size is the span between the anchors plus sizeDelta, and the pivot point of the
    // rectangle lands on the anchor point plus anchoredPosition. With margins: 200 - 20 = 180
    // wide, and the centre at 100 puts the left edge at 100 - 90 = 10. For the moved one: 100 + 30
    // - 10 = 120 and 50 - 5 - 5 = 40. A rectangle isn't clipped to its parent, as the one at the
    // top-right lies wholly outside.
    const Case cases[] = {
        {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 10}, {0.5f, 0.5f}, {90, 45, 20, 10}},
        {"moved from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -5}, {20, 10}, {0.5f, 0.5f}, {120, 40, 20, 10}},
        {"stretched with margins", {0, 0}, {1, 1}, {0, 0}, {-20, -10}, {0.5f, 0.5f}, {10, 5, 180, 90}},
        {"bottom-left pivot at the top-right", {1, 1}, {1, 1}, {0, 0}, {40, 20}, {0, 0}, {200, 100, 40, 20}},
        {"bar along the bottom", {0, 0}, {1, 0}, {0, 8}, {0, 16}, {0.5f, 0}, {0, 8, 200, 16}},
    };
    for (const Case& c : cases) {
        // Stands alone without an object, since rectIn() gets the parent's rectangle as its
        // argument.
        RectTransform r;
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.anchoredPosition = c.anchoredPosition;
        r.sizeDelta = c.sizeDelta;
        r.pivot = c.pivot;
        EXPECT_EQ(r.rectIn(parent), c.expected) << c.what;
    }

    // Through the hierarchy: a stretched child of a 1080 x 1920 root is laid out in the root's
    // own coordinates, whose origin is the root's pivot (its centre).
    auto* screen = root->addComponent<RectTransform>();
    screen->sizeDelta = {1080, 1920};
    auto* bar = panel->addComponent<RectTransform>();
    bar->anchorMin = {0, 1};
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    bar->sizeDelta = {-40, 100};
    // With its pivot in the centre, the root spans -540..540 by -960..960. The bar is 1080 - 40 =
    // 1040 wide, so it starts at -520, and its top edge lies on 960, so it starts at 960 - 100 =
    // 860.
    EXPECT_EQ(bar->rectInParent(), (Rect{-520, 860, 1040, 100}));
    // Default: 100 x 100 at the centre of the bar, whose origin is its top-centre pivot.
    auto* icon = leaf->addComponent<RectTransform>();
    // In the bar's own coordinates the bar spans -520..520 by -100..0, so its centre is (0, -50).
    // Taking half of 100 off each way gives (-50, -100).
    EXPECT_EQ(icon->rectInParent(), (Rect{-50, -100, 100, 100}));
    EXPECT_EQ(icon->size(), (Vec2{100, 100}));
}

TEST_F(Widgets, LinePointsResizeKeepingThePrefixAndRefuseBadIndices) {
    auto* line = leaf->addComponent<LineRenderer>();
    line->setPositionCount(2);
    line->setPosition(0, {1, 0, 0});
    line->setPosition(1, {2, 0, 0});
    // Growing keeps the first points and fills the new places with zeros, while shrinking drops
    // points from the end.
    line->setPositionCount(3);
    EXPECT_EQ(line->positions, (std::vector<Vec3>{{1, 0, 0}, {2, 0, 0}, {0, 0, 0}}));
    line->setPositionCount(1);
    EXPECT_EQ(line->positions, (std::vector<Vec3>{{1, 0, 0}}));

    // One point is left, so 0 is the only valid index. Both calls are logged and neither makes the
    // list longer.
    line->setPosition(5, {9, 9, 9});
    line->setPosition(-1, {9, 9, 9});
    EXPECT_EQ(line->positions, (std::vector<Vec3>{{1, 0, 0}}));
    ASSERT_EQ(t.errors.size(), 2u);
    // The message names the object by its full path, so a line can be found among others of the
    // same name.
    EXPECT_NE(t.errors[0].find("Root/Panel/Leaf"), std::string::npos) << t.errors[0];
    EXPECT_NE(t.errors[0].find("index 5 is outside 0..0"), std::string::npos) << t.errors[0];
    // A negative count means an empty line. Passed on as an unsigned size, -3 would become a huge
    // number.
    line->setPositionCount(-3);
    EXPECT_EQ(line->positionCount(), 0);
}

}  // namespace
