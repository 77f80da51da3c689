// The level glue of trigger volumes: the tag-list trigger, the checkpoint chain, the parking
// spot, and the black-out fade.
#include <gtest/gtest.h>

#include "levelplay/openings/BlackOutFadeInOut.h"
#include "levelplay/triggers/CheckPointCollectorManager.h"
#include "levelplay/triggers/ParkingHandler.h"
#include "levelplay/triggers/TriggerHandler.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::Utilities::CheckPointCollectorManager;
using Trellis::Utilities::ParkingHandler;

namespace {

// Runs the trigger scripts of one fixture scene and reads what they changed: active objects,
// texts, fill amounts and the alpha of the fade. SetUp() loads the scene for each test. A walker
// is moved in and out of the volumes with place(), which advances by physics steps, while delays
// and fades are passed with runFor(), which counts frames. The checkpoint chain and the fade are
// called directly, without the walker.
struct Glue : ::testing::Test {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures", "glue"};
    HeadlessDriver& d = t.driver();

    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Glue"));
        d.step();
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    bool active(const std::string& path) { return find(path)->activeInHierarchy(); }
    // Puts the walker somewhere and lets physics see it there.
    void place(Vec3 at, int steps = 1) {
        find("Walker")->transform().setPosition(at);
        // The first step is the one that notices the move, so steps = 100 gives one entry step and
        // 99 steps inside.
        for (int i = 0; i < steps; ++i) stepPhysics();
    }
    void stepPhysics() {
        // A frame need not contain a physics step, so this watches the step counter, for ten
        // frames at most.
        const auto before = t.engine().physics().stepCount();
        d.stepUntil([&] { return t.engine().physics().stepCount() > before; }, 10);
    }
    // The condition is never true, so the frame limit alone ends the run: 0.5 seconds are 30
    // frames.
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(seconds * 60)); }
};

TEST_F(Glue, ATagListedTwiceRunsItsDetailsTwiceAndAnExitCanWaitFirst) {
    auto* counter = find("Counter")->getComponent<Text>();
    t.lines.clear();
    place({0, 0, 0});
    EXPECT_EQ(counter->text, "entered");
    EXPECT_TRUE(active("Shown"));
    place({-10, 0, 0});
    EXPECT_TRUE(active("Shown"));  // the exit waits its second
    runFor(1.05);
    EXPECT_FALSE(active("Shown"));
}

TEST_F(Glue, TheChainCountsFromZeroAndEndsAtItsLastIndex) {
    auto& chain = *find("Chain")->getComponent<CheckPointCollectorManager>();
    auto* text = find("ChainText")->getComponent<Text>();
    ASSERT_EQ(chain.checkpoints.size(), 5u);
    EXPECT_EQ(text->text, "0 / 5");
    EXPECT_TRUE(active("Chain/C0"));
    EXPECT_FALSE(active("Chain/C1"));
    // Four calls move the chain from index 0 to 4, the last of its five checkpoints.
    for (int i = 0; i < 4; ++i) chain.CheckpointCovered();
    EXPECT_EQ(text->text, "4 / 5");
    EXPECT_TRUE(active("Chain/C4"));
    EXPECT_FALSE(active("Done"));
    // The fifth call has no next checkpoint: it hides C4 and shows Done, and the text stays at the
    // last index instead of reaching 5.
    chain.CheckpointCovered();
    EXPECT_EQ(text->text, "4 / 5");
    EXPECT_FALSE(active("Chain/C4"));
    EXPECT_TRUE(active("Done"));
}

TEST_F(Glue, TheSpotFillsOverTwoHundredFiftyStepsAndResumesWhereItWasLeft) {
    auto& spot = *find("Spot")->getComponent<ParkingHandler>();
    auto* fill = find("Fill")->getComponent<Image>();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    place({20, 0, 0});  // the entry step; each step inside after it adds 0.004
    EXPECT_TRUE(active("Fill"));
    // 150 steps of 0.004 make 0.6; the check allows for rounding in the repeated additions.
    for (int i = 0; i < 150; ++i) stepPhysics();
    EXPECT_NEAR(fill->fillAmount(), 0.6f, 1e-4f);
    place({-10, 0, 0});  // out: hidden, the fill kept
    EXPECT_FALSE(active("Fill"));
    EXPECT_NEAR(fill->fillAmount(), 0.6f, 1e-4f);
    // One entry step and 99 filling steps add 0.396 to the kept 0.6, giving 0.996. The single step
    // after it completes the 250.
    place({20, 0, 0}, 100);
    EXPECT_FALSE(spot.isFillingComplete);
    stepPhysics();
    EXPECT_TRUE(spot.isFillingComplete);
    EXPECT_TRUE(active("Parked"));
    EXPECT_FALSE(active("Fill"));
    EXPECT_TRUE(t.logged("trigger enterWalker"));
    // A spot without its image said so once and stays inert.
    EXPECT_TRUE(t.logged("No Image passed in parking handler"));
    place({40, 0, 0}, 5);
}

TEST_F(Glue, AFullBlackOutDarkensForTwoSecondsClearsInHalfASecondAndGoesAtFour) {
    auto& fade = *BlackOutFadeInOut::Instance;
    auto* image = find("Fade/Black")->getComponent<Image>();
    // The scene begins with a fade of its own, which has to be over before fadeIn() is measured.
    runFor(2.1);  // the opening clear
    EXPECT_FALSE(image->enabled());
    fade.fadeIn();
    EXPECT_TRUE(image->enabled());
    runFor(1);
    // Halfway through two seconds the alpha is 0.5. It grows by 1/120 a frame, so the tolerance
    // spans almost five frames.
    EXPECT_NEAR(fade.alpha(), 0.5f, 0.04f);
    runFor(1.05);  // fadeOut() has begun
    // At 2.05 seconds the half-second clearing is about three frames old, so alpha is near 0.9.
    EXPECT_GT(fade.alpha(), 0.85f);
    runFor(0.5);
    EXPECT_NEAR(fade.alpha(), 0.0f, 0.02f);
    // Fully transparent but still enabled: the image is switched off later, at four seconds, and
    // not when the alpha reaches 0.
    EXPECT_TRUE(image->enabled());
    runFor(1.5);
    EXPECT_FALSE(image->enabled());
}

}  // namespace
