// The current camera, the one a view is drawn through: the highest depth, then the camera that
// went live last, then the one made last.
#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

struct CurrentCamera : ::testing::Test {
    TestEngine t;
    World& w = t.engine().world();

    Camera* camera(const std::string& name, bool active = true) {
        GameObject* o = w.createObject(name);
        o->setActive(active);
        return o->addComponent<Camera>();
    }
    std::string current() {
        Camera* c = Camera::current();
        return c ? c->gameObject()->name() : "(none)";
    }
};

TEST_F(CurrentCamera, ACameraSwitchedOnLaterTakesTheViewAndGivesItBackWhenSwitchedOff) {
    EXPECT_EQ(current(), "(none)");
    Camera* main = camera("Main");
    Camera* tour = camera("Tour", false);
    t.driver().step();
    EXPECT_EQ(current(), "Main");
    tour->gameObject()->setActive(true);  // a cut-scene starts; the main camera stays on
    t.driver().step();
    EXPECT_EQ(current(), "Tour");
    tour->gameObject()->setActive(false);
    EXPECT_EQ(current(), "Main");
    // Switched off and on again, the main camera is the newest.
    tour->gameObject()->setActive(true);
    t.driver().step();
    main->gameObject()->setActive(false);
    main->gameObject()->setActive(true);
    t.driver().step();
    EXPECT_EQ(current(), "Main");
    main->setEnabled(false);  // a disabled camera is no view
    EXPECT_EQ(current(), "Tour");
}

TEST_F(CurrentCamera, DepthComesFirstAndOnOneFrameTheCameraMadeLastWins) {
    Camera* overlay = camera("Overlay");
    overlay->depth = 1;
    t.driver().step();
    camera("Later");  // newer, but of a lower depth
    t.driver().step();
    EXPECT_EQ(current(), "Overlay");
    overlay->depth = -1;
    EXPECT_EQ(current(), "Later");
    camera("SameFrameA");
    camera("SameFrameB");
    EXPECT_EQ(current(), "SameFrameB");
}

}  // namespace
