// Tweens: eases, game time against real time, a zero duration, and an object destroyed midway.
#include <gtest/gtest.h>

#include "platform/core/Tween.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

TEST(Tween, EasesStartAtZeroEndAtOneAndBendAsNamed) {
    struct Case {
        Ease e;
        float half;
    };
    for (const Case c : {Case{Ease::Linear, 0.5f}, Case{Ease::InQuad, 0.25f}, Case{Ease::OutQuad, 0.75f},
                         Case{Ease::InOutQuad, 0.5f}}) {
        EXPECT_FLOAT_EQ(ease(c.e, 0), 0);
        EXPECT_FLOAT_EQ(ease(c.e, 1), 1);
        EXPECT_FLOAT_EQ(ease(c.e, 0.5f), c.half);
        EXPECT_FLOAT_EQ(ease(c.e, 7), 1);  // progress past the end is the end
    }
    EXPECT_FLOAT_EQ(ease(Ease::InOutQuad, 0.25f), 0.125f);
}

TEST(Tween, GameTimeStretchesWhilePausedRealTimeDoesNotAndAGoneObjectEndsIt) {
    TestEngine t{platformFixtures(), "tween"};
    GameObject* host = t.engine().world().createObject("Host");
    auto* c = host->addComponent<Text>();
    GameObject* a = t.engine().world().createObject("A");
    GameObject* b = t.engine().world().createObject("B");
    GameObject* gone = t.engine().world().createObject("Gone");
    t.engine().setTimeScale(0.01);
    c->startRoutine(moveTo(a, {10, 0, 0}, 1.0));                                   // game time
    c->startRoutine(moveTo(b, {10, 0, 0}, 1.0, Ease::Linear, TimeBase::Real));     // real time
    c->startRoutine(scaleTo(gone, {2, 2, 2}, 1.0, Ease::Linear, TimeBase::Real));
    float last = -1;
    c->startRoutine(tween(0, Ease::Linear, TimeBase::Game, [&](float k) { last = k; }));
    t.driver().step();
    EXPECT_EQ(last, 1);  // a zero duration applies the end at once
    t.engine().world().destroy(gone);
    t.driver().stepUntil([] { return false; }, 30);  // half a second of real time
    EXPECT_NEAR(b->transform().position().x, 5, 0.2f);
    EXPECT_LT(a->transform().position().x, 0.1f);
    t.driver().stepUntil([] { return false; }, 40);
    EXPECT_FLOAT_EQ(b->transform().position().x, 10);  // ends exactly at the end
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
