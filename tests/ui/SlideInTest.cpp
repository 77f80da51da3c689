// Dialog slide-in and the anchor mover: real-time steps while paused, the show-animation switch.
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"
#include "support/TestEngine.h"
#include "ui/animators/EffectControl.h"
#include "ui/animators/UiAnimationHandler.h"
#include "ui/UiFixtures.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::GameSettings;
using Trellis::Utilities::AnimationStyle;
using Trellis::Utilities::UiAnimationHandler;

namespace {

// At 50 frames per second a frame is 0.02 s of real time: one paused step of the mover.
struct Slide : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-slide"};
    HeadlessDriver d{t.engine(), 50};
    const Vec2 home{10, 20};  // the dialog's authored anchored position

    void open(bool animate) {
        GameSettings::setShowUIAnimation(animate);
        ASSERT_TRUE(t.engine().scenes().openNow("Dialog"));
    }
    GameObject* dialog() { return t.engine().world().find("Canvas")->findChild("Dialog"); }
    RectTransform* rect() { return dialog()->getComponent<RectTransform>(); }
    UiAnimationHandler* handler() { return dialog()->getComponent<UiAnimationHandler>(); }
    Vec2 at() { return rect()->anchoredPosition; }
};

void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST(SlideStart, EachStyleStartsTheDistanceAwayInItsDirection) {
    struct Case {
        AnimationStyle style;
        Vec2 start;
    };
    const Vec2 at{10, 20};
    const Case cases[] = {
        {AnimationStyle::FromLeft, {-290, 20}},       {AnimationStyle::FromRight, {310, 20}},
        {AnimationStyle::FromTop, {10, 320}},         {AnimationStyle::FromBottom, {10, -280}},
        {AnimationStyle::FromTopLeft, {-290, 320}},   {AnimationStyle::FromTopRight, {310, 320}},
        {AnimationStyle::FromBottomLeft, {-290, -280}}, {AnimationStyle::FromBottomRight, {310, -280}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        EXPECT_EQ(Trellis::Utilities::slideStart(c.style, at, 300), c.start);
    }
}

TEST_F(Slide, TakesDurationAndDistanceFromTheSettingsAtCreation) {
    open(false);
    dialog()->setActive(true);  // created (awoken) when first active
    EXPECT_FLOAT_EQ(handler()->animationDuration, 0.2f);
    EXPECT_EQ(handler()->animationDistance, 300);
    expectNear(handler()->requiredPosition, home, "required");
}

TEST_F(Slide, CompletesInRealTimeWhilePausedAtOneHundredth) {
    open(true);
    t.engine().setTimeScale(GameSettings::getPausedTimeScale());
    const double gameStart = t.engine().time().time;
    dialog()->setActive(true);
    // From (-290, 320) to (10, 20) in ten steps of 0.02 s; the first step is taken at once.
    const Vec2 from{-290, 320};
    for (int frame = 0; frame <= 9; ++frame) {
        if (frame > 0) d.step();
        const float f = std::min(1.f, 0.1f * static_cast<float>(frame + 1));
        expectNear(at(), {from.x + (home.x - from.x) * f, from.y + (home.y - from.y) * f},
                   ("frame " + std::to_string(frame)).c_str());
    }
    EXPECT_LT(t.engine().time().time - gameStart, 0.002 + 1e-9);  // 0.18 s real at 0.01
    d.step();  // the elapsed sum may fall a hair short of the duration: one more step ends exactly
    EXPECT_EQ(at(), home);
    d.step(20);
    EXPECT_EQ(at(), home);
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Slide, InPlayItFollowsGameTime) {
    struct Case {
        double timeScale;
        int framesToArrive;  // game time per frame 0.02 × scale; 0.2 s to cover
    };
    for (Case c : {Case{1.0, 10}, Case{0.5, 20}}) {
        SCOPED_TRACE(c.timeScale);
        open(true);
        t.engine().setTimeScale(c.timeScale);
        d.step();  // a frame of play, so the frame time is the scale's
        dialog()->setActive(true);
        int frames = 0;
        while (!(at() == home) && frames < 100) {
            d.step();
            ++frames;
        }
        // The first step ran on enabling; the summed steps may fall a hair short and take one more.
        EXPECT_NEAR(frames, c.framesToArrive - 1, 1);
    }
}

TEST_F(Slide, WithTheSwitchOffThePanelShowsInPlace) {
    open(false);
    dialog()->setActive(true);
    EXPECT_EQ(at(), home);
    d.step(5);
    EXPECT_EQ(at(), home);
}

TEST_F(Slide, ARandomStyleIsOneOfTheEightDirections) {
    open(true);
    t.engine().setTimeScale(0.01);
    handler()->animationStyle = AnimationStyle::Random;
    for (int i = 0; i < 20; ++i) {
        dialog()->setActive(true);
        // One step of ten is taken: 0.9 of the distance is left on each moved axis.
        const float dx = at().x - home.x, dy = at().y - home.y;
        for (float v : {dx, dy}) EXPECT_TRUE(std::abs(v) < 1e-3 || std::abs(std::abs(v) - 270) < 1e-3) << v;
        EXPECT_FALSE(std::abs(dx) < 1e-3 && std::abs(dy) < 1e-3);
        dialog()->setActive(false);
    }
}

TEST_F(Slide, ADialogClosedMidSlideReopensInItsPlace) {
    open(true);
    t.engine().setTimeScale(0.01);
    dialog()->setActive(true);
    d.step(3);
    dialog()->setActive(false);
    EXPECT_EQ(at(), home);
    GameSettings::setShowUIAnimation(false);
    dialog()->setActive(true);
    EXPECT_EQ(at(), home);
    // With the switch on, a reopened dialog slides the whole distance again.
    dialog()->setActive(false);
    GameSettings::setShowUIAnimation(true);
    dialog()->setActive(true);
    expectNear(at(), {-260, 290}, "first step of a full slide");
}

TEST_F(Slide, APanelWithoutRectangleIsReportedAndShownAsIs) {
    GameSettings::setShowUIAnimation(true);
    GameObject* o = t.engine().world().createObject("Bare");
    o->addComponent<UiAnimationHandler>();
    EXPECT_TRUE(t.logged("no RectTransform on the object"));
    o->setActive(false);
    o->setActive(true);
    d.step(3);
}

// --- EffectControl ---

struct Mover : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-mover"};
    HeadlessDriver d{t.engine(), 50};
    GameObject* o = t.engine().world().createObject("Panel");
    RectTransform* rect = o->addComponent<RectTransform>();
};

TEST_F(Mover, TheStepIsTwoHundredthsBelowHalfSpeedAndTheFrameTimeFromThereOn) {
    struct Case {
        double timeScale;
        double step;
    };
    for (Case c : {Case{0.01, 0.02}, Case{0.49, 0.02}, Case{0.5, 0.01}, Case{1.0, 0.02}}) {
        SCOPED_TRACE(c.timeScale);
        t.engine().setTimeScale(c.timeScale);
        d.step();
        EXPECT_NEAR(EffectControl::getElapsedTime(), c.step, 1e-9);
    }
}

TEST_F(Mover, ADurationOfZeroOrLessPlacesThePanelAtOnce) {
    for (float duration : {0.f, -1.f}) {
        rect->anchoredPosition = {0, 0};
        rect->startRoutine(EffectControl::MoveAnchor(rect, {40, -40}, duration));
        EXPECT_EQ(rect->anchoredPosition, (Vec2{40, -40})) << duration;
    }
}

TEST_F(Mover, APanelDestroyedMidSlideEndsTheRoutineQuietly) {
    GameObject* runner = t.engine().world().createObject("Runner");
    auto* host = runner->addComponent<RectTransform>();
    t.engine().setTimeScale(0.01);
    host->startRoutine(EffectControl::MoveAnchor(rect, {100, 0}, 0.2f));
    d.step(2);
    t.engine().world().destroy(o);
    d.step(20);
    EXPECT_TRUE(t.errors.empty());
}

}  // namespace
