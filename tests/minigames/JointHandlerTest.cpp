// Jointed parts coming loose, and the spring's squash and stretch.
#include <gtest/gtest.h>

#include "minigames/JointHandler.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures"; }

// Opens the hinge scene for each test and uses the engine's own driver, which runFor counts at 60
// frames a second.
struct Hinges : ::testing::Test {
    TestEngine t{fixtures(), "hinges"};
    HeadlessDriver& d = t.driver();
    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Hinges"));
        d.step();
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    GameObject* find(const std::string& path) { return t.engine().world().find(path); }
    // The condition never holds, so the frame count alone ends the run. The cast drops any part of
    // a frame.
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(seconds * 60)); }
    int separations() {
        int n = 0;
        // Each matching line adds 1. The text must match the logged message letter for letter,
        // spelling included.
        for (const auto& l : t.lines) n += l.find("Door Seperated") != std::string::npos;
        return n;
    }
};

TEST_F(Hinges, APartWithoutJointsComesLooseAtOnceAndAHeldOneStays) {
    GameObject* sign = find("Sign");
    ASSERT_TRUE(sign);
    EXPECT_TRUE(sign->getComponent<JointHandler>()->isSeparated);
    EXPECT_EQ(sign->parent(), nullptr);
    EXPECT_TRUE(sign->getComponent<BoxCollider>());
    EXPECT_FALSE(find("Frame/Shutter")->getComponent<JointHandler>()->isSeparated);
    runFor(2);
    EXPECT_FALSE(find("Frame/Shutter")->getComponent<JointHandler>()->isSeparated);
    // The single line is the sign's, so the shutter logged nothing in those two seconds.
    EXPECT_EQ(separations(), 1);
}

TEST_F(Hinges, TheDoorComesLooseOnceBothItsJointsAreGoneAndOnlyOnce) {
    // The pointer is kept because the path stops working once the door has left its parent.
    GameObject* door = find("Frame/Door");
    auto& handler = *door->getComponent<JointHandler>();
    EXPECT_TRUE(handler.hadFixedJoint());
    EXPECT_TRUE(handler.hadHingeJoint());
    // A kick across the door: more than its fixed joint takes, less than its hinge.
    door->getComponent<Rigidbody>()->addForce({0, 0, 60}, ForceMode::Impulse);
    runFor(0.2);
    EXPECT_FALSE(door->getComponent<FixedJoint>());
    EXPECT_TRUE(door->getComponent<HingeJoint>());
    // One remaining joint is enough to hold the part, so the door stays under the frame.
    EXPECT_FALSE(handler.isSeparated);
    EXPECT_EQ(door->parent(), find("Frame"));
    // Then the hinge goes as well.
    t.engine().world().destroy(door->getComponent<HingeJoint>());
    runFor(0.1);
    EXPECT_TRUE(handler.isSeparated);
    EXPECT_EQ(door->parent(), nullptr);
    // A further second would bring out a repeated separation in the log.
    runFor(1);
    EXPECT_EQ(separations(), 2);  // the sign's and the door's
}

TEST_F(Hinges, TheSpringSquashesFirstThenStretchesEveryGap) {
    Transform& spring = find("Spring")->transform();
    EXPECT_EQ(spring.localScale().z, 1);
    // With the two frames of SetUp, the scale is read at about 0.93, 1.13, 3.13 and 5.13 s. The
    // first reading falls just before the first squash, the second just after it, and the later
    // ones see one change each.
    runFor(0.9);
    EXPECT_EQ(spring.localScale().z, 1);
    runFor(0.2);  // 1 s after its start
    EXPECT_EQ(spring.localScale().z, 0.5f);
    EXPECT_TRUE(t.logged("in check"));
    runFor(2);
    EXPECT_EQ(spring.localScale().z, 1.5f);
    runFor(2);
    EXPECT_EQ(spring.localScale().z, 0.5f);
}

}  // namespace
