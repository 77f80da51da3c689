// The navigation line on a floor of the navigation mesh: when it shows, where it runs, how often
// it is recomputed.
#include <gtest/gtest.h>

#include "levelplay/GameController.h"
#include "levelplay/MapLiveNavigationSystem.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Each test starts from the Navigation scene with one frame already run, and the system is read
// from the controller's instance only after that frame. The pointers stay owned by the scene.
struct Line : ::testing::Test {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures", "navline"};
    HeadlessDriver& d = t.driver();
    MapLiveNavigationSystem* nav = nullptr;
    LineRenderer* lr = nullptr;
    GameObject* target = nullptr;

    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Navigation"));
        ASSERT_TRUE(t.engine().navigation().hasMesh());
        d.step();
        nav = GameController::Instance->navigationSystem.get();
        lr = nav->lr.get();
        target = t.engine().world().find("Level/Target");
        ASSERT_TRUE(nav && lr && target);
    }
    void placeTarget(float x) { target->transform().setPosition({x, 0, 0}); }
};

TEST_F(Line, HiddenWithinTheHideDistanceAndShownJustBeyondIt) {
    // The limit itself still counts as in range: 10 hides the line and 10.01 shows it. Hidden and
    // shown alternate, so a state left over from the previous case fails the next one.
    const std::pair<float, bool> cases[] = {{10.0f, false}, {10.01f, true}, {5, false}, {30, true}};
    for (auto [distance, shown] : cases) {
        placeTarget(distance);
        d.step(61);  // long enough for a recomputation
        EXPECT_EQ(lr->enabled(), shown) << distance;
        EXPECT_EQ(nav->isInRange, !shown) << distance;
    }
}

TEST_F(Line, RunsAlongThePathAtThePlayersHeightButTheLastCorner) {
    d.step();
    ASSERT_TRUE(lr->enabled());
    ASSERT_GE(lr->positionCount(), 2);
    for (int i = 0; i + 1 < lr->positionCount(); ++i) EXPECT_FLOAT_EQ(lr->getPosition(i).y, 0.08f);
    Vec3 end = lr->getPosition(lr->positionCount() - 1);
    EXPECT_NEAR(end.x, 20, 0.3);
    EXPECT_NEAR(end.z, 0, 0.3);
}

TEST_F(Line, AnInactiveTargetFreezesTheLineAsItWas) {
    d.step();
    // A copy, so the later comparison is with the old corners and not with the live list.
    const std::vector<Vec3> before = lr->positions;
    ASSERT_FALSE(before.empty());
    target->setActive(false);
    // Moving the player would bend any recomputed path, and 120 frames leave room for two
    // recomputations.
    nav->player->transform().setPosition({-20, 0, -20});
    d.step(120);
    EXPECT_TRUE(lr->enabled());
    EXPECT_EQ(lr->positions, before);
}

TEST_F(Line, ANewTargetIsFollowedWithinOneSecondAndNotRecomputedMoreOften) {
    d.step();
    GameController::Instance->reachedCurrentTarget();  // on to Level/Other at (0, 0, -25)
    EXPECT_EQ(nav->target.get(), t.engine().world().find("Level/Other"));
    int frames = 0;
    // The count is checked first, because an empty line would otherwise be read at index -1.
    auto endsAtOther = [&] {
        return lr->positionCount() > 0 && std::abs(lr->getPosition(lr->positionCount() - 1).z + 25) < 0.3f;
    };
    while (!endsAtOther() && frames < 120) d.step(), ++frames;
    // One second is 60 frames, with one more for the frame on which the recomputation lands.
    EXPECT_LE(frames, 61);

    // Moving the target now changes nothing until the next recomputation, a second later.
    GameObject* other = t.engine().world().find("Level/Other");
    other->transform().setPosition({25, 0, 25});
    // The loop above stopped just after a recomputation, so 30 frames are half a period; the 31
    // that follow bring it to 61 and past the next one.
    d.step(30);
    EXPECT_TRUE(endsAtOther());
    d.step(31);
    EXPECT_FALSE(endsAtOther());
}

TEST_F(Line, NotWantedMeansHidden) {
    d.step();
    ASSERT_TRUE(lr->enabled());
    // The flag takes effect on the next frame, without waiting for a recomputation.
    nav->istoShowHelp = false;
    d.step();
    EXPECT_FALSE(lr->enabled());
}

}  // namespace
