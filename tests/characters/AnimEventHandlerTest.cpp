// Animation events at clip times, looping with the clip's length, turned into delayed scene
// events; a layer's weight switched by the weight handler.
#include <gtest/gtest.h>

#include "characters/AvatirWeightHandler.h"
#include "platform/animation/Animator.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

TEST(AnimEvents, AClipEventRunsItsDelayedSceneEventEachLoopAndAnUnknownOneIsToldOnce) {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures", "anim-events"};
    ASSERT_TRUE(t.engine().scenes().openNow("Cheer"));
    auto active = [&] { return t.engine().world().activeScene().findByPath("Mark")->activeSelf(); };
    auto runTo = [&](double seconds) {
        t.driver().stepUntil([&] { return t.engine().time().time >= seconds - 1e-9; }, 100000);
    };
    runTo(0.33);  // the clip's event at 0.25 s, its scene event 0.1 s later
    EXPECT_FALSE(active());
    runTo(0.37);
    EXPECT_TRUE(active());
    t.engine().world().activeScene().findByPath("Mark")->setActive(false);
    runTo(1.3);
    EXPECT_FALSE(active());
    runTo(1.4);  // the loop's second pass
    EXPECT_TRUE(active());
    int told = 0;
    for (const std::string& e : t.errors) told += e.find("no component takes the animation event 'Nope'") != std::string::npos;
    EXPECT_EQ(told, 1);

    Animator* animator = t.engine().world().find("Dancer")->getComponent<Animator>();
    auto* weight = t.engine().world().find("Dancer")->getComponent<AvatirWeightHandler>();
    EXPECT_EQ(animator->layerWeight(1), 0);
    weight->setWeight();
    EXPECT_EQ(animator->layerWeight(1), 1);
    weight->ReverseWeight();
    EXPECT_EQ(animator->layerWeight(1), 0);
}
