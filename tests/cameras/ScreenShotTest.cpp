// The developer's screenshot tool: picture names and numbers, files never replaced, keys read once a
// frame, recording and pausing by time scale, and the camera fly. Captures go to a capturer made by
// the test, which writes a small file and counts its calls.
#include <gtest/gtest.h>

#include <fstream>

#include "cameras/ScreenShotScript.h"
#include "platform/core/Registry.h"
#include "platform/device/Input.h"
#include "platform/device/ScreenCapture.h"
#include "platform/runtime/Engine.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
namespace fs = std::filesystem;

namespace {

struct ScreenShots : ::testing::Test {
    TestEngine t{testing_support::platformFixtures(), "shots"};
    HeadlessDriver d{t.engine(), 60};
    fs::path folder = t.dataDir() / "captures";
    std::vector<std::pair<fs::path, int>> written;
    ScreenShotScript* tool = nullptr;

    void SetUp() override {
        ScreenCapture::setFolder(folder);
        ScreenCapture::setCapturer({".png", [this](const fs::path& file, int scale) {
                                        std::ofstream(file) << "picture";
                                        written.emplace_back(file, scale);
                                        return CaptureResult{true, file, ""};
                                    }});
    }
    ScreenShotScript& make(bool developmentOnly = false) {
        GameObject* o = t.engine().world().createObject("Camera");
        tool = o->addComponent<ScreenShotScript>();
        tool->developmentOnly = developmentOnly;
        d.step();
        return *tool;
    }
    Input& in() { return t.engine().input(); }
    int stored() { return t.engine().prefs().getInt("ImageName", -1); }
};

TEST_F(ScreenShots, ACaptureTakesTheNextNumberStoresItAndNeverReplacesAFile) {
    struct Case {
        std::string prefix;
        std::vector<std::string> existing;
        std::string file;
        int storedAfter;
    };
    const Case cases[] = {
        {"Image ", {}, "Image 42.png", 42},
        {"Image ", {"Image 42.png", "Image 43.png"}, "Image 44.png", 44},  // taken numbers are skipped
        {"../up/", {}, "_.._up_42.png", 42},                                   // a prefix can't leave the folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : c.existing) std::ofstream(folder / name) << "earlier";
        written.clear();
        t.engine().prefs().setInt("ImageName", 41);
        ScreenShotScript& s = make();
        s.ImagePrefix = c.prefix;
        ASSERT_TRUE(s.TakeScreenShot());
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].first, folder / c.file);
        EXPECT_EQ(written[0].second, 4);  // resolutionX
        EXPECT_EQ(stored(), c.storedAfter);
        for (const std::string& name : c.existing) {
            std::ifstream f(folder / name);
            std::string text;
            f >> text;
            EXPECT_EQ(text, "earlier");
        }
        t.engine().world().destroy(s.gameObject());
        d.step();
    }
    EXPECT_TRUE(t.logged("Image 42.png exists; it is kept and the next number is tried"));
}

TEST_F(ScreenShots, WithoutACapturerNothingIsWrittenAndTheNumberStays) {
    ScreenCapture::clearCapturer();
    t.engine().prefs().setInt("ImageName", 7);
    ScreenShotScript& s = make();
    EXPECT_FALSE(s.TakeScreenShot());
    EXPECT_EQ(stored(), 7);
    EXPECT_TRUE(t.logged("Screen shot not taken: there is no screen to capture here"));
}

TEST_F(ScreenShots, OneReleaseOfFWritesOnePictureWhateverTheStepsOfTheFrame) {
    make();
    for (float scale : {1.0f, 5.0f, 0.0f}) {  // one physics step a frame or so, several, none
        SCOPED_TRACE(scale);
        t.engine().setTimeScale(scale);
        written.clear();
        in().pressKey('F');
        d.step(3);
        EXPECT_EQ(written.size(), 1u);
    }
    EXPECT_EQ(stored(), 3);
    EXPECT_TRUE(t.logged("Out of Screen Shot"));
}

TEST_F(ScreenShots, TheShellsCopyIsTheSameToolUnderItsOwnName) {
    const ClassInfo* shell = Registry::instance().find("Trellis.Utilities.ScreenShotScript");
    ASSERT_NE(shell, nullptr);
    std::unique_ptr<Object> made = shell->create();
    auto* copy = dynamic_cast<::ScreenShotScript*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ImagePrefix, "Image ");
    EXPECT_EQ(copy->resolutionX, 4);
    EXPECT_EQ(shell->fields().size(), Registry::instance().find("ScreenShotScript")->fields().size());
}

TEST_F(ScreenShots, OutsideADevelopmentBuildTheToolSwitchesItselfOff) {
    ScreenShotScript& s = make(true);
    EXPECT_FALSE(s.enabled());
    in().pressKey('F');
    d.step(2);
    EXPECT_TRUE(written.empty());
}

TEST_F(ScreenShots, RecordingCapturesAFrameEveryTwelfthOfASecondPausingOneFrameForEach) {
    make();
    in().pressKey('I');
    d.step();
    EXPECT_TRUE(tool->TakingScreenShots);
    // A frame past 1/12 s; the capture's frame leaves the time scale at 0...
    for (int i = 0; i < 10 && written.empty(); ++i) d.step();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(t.engine().time().timeScale, 0.0f);
    // ...and the next frame gives it back, so the recording goes on.
    d.step();
    EXPECT_EQ(t.engine().time().timeScale, 1.0f);
    d.step(30);
    EXPECT_GE(written.size(), 5u);
    in().pressKey('O');
    d.step(2);
    const std::size_t frames = written.size();
    d.step(30);
    EXPECT_EQ(written.size(), frames);
    EXPECT_EQ(t.engine().time().timeScale, 1.0f);
    EXPECT_FALSE(tool->TakingScreenShots);
}

TEST_F(ScreenShots, PTogglesThePauseAndTheToolLeavesTheGamesOwnTimeScaleAlone) {
    make();
    t.engine().setTimeScale(0.01f);  // the game's pause
    d.step(10);
    EXPECT_FLOAT_EQ(t.engine().time().timeScale, 0.01f);
    in().pressKey('P');
    d.step();
    EXPECT_EQ(t.engine().time().timeScale, 0.0f);
    EXPECT_TRUE(tool->paused);
    in().pressKey('P');
    d.step();
    EXPECT_EQ(t.engine().time().timeScale, 1.0f);
    EXPECT_TRUE(t.logged("Pause"));
    EXPECT_TRUE(t.logged("Resume"));
}

TEST_F(ScreenShots, TheCameraFliesTurnsWithinItsPitchLimitsAndZooms) {
    ScreenShotScript& s = make();
    s.AllowMovement = true;
    Transform& tr = s.transform();
    in().holdKey('W');
    d.step(60);  // 1 s at MoveSpeed 20
    in().releaseKey('W');
    d.step();
    EXPECT_NEAR(tr.position().z, 20, 0.4);
    EXPECT_TRUE(in().keyUp('W'));
    in().movePointer({0, 1});
    d.step(10);  // 15 degrees a frame: clamped at 60
    in().stopPointer();
    EXPECT_FLOAT_EQ(s.rotationY, 60);
    EXPECT_NEAR(tr.forward().y, 0.866, 1e-3);  // pitched up by 60 degrees
    const Vec3 before = tr.position();
    in().scroll(2);
    d.step();
    EXPECT_FLOAT_EQ(s.ZoomAmount, 2);
    EXPECT_NEAR((tr.position() - before).length(), 20, 1e-3);  // 2 notches × ZoomSpeed 10
    EXPECT_TRUE(t.logged("Zoom Value 2"));
}

// The lock follows LockCurser each frame and is let go when the tool goes, so a scene without it
// (the menus after a level) has its cursor.
TEST_F(ScreenShots, TheCursorLockFollowsTheToolAndEndsWithIt) {
    ScreenShotScript& s = make();
    s.LockCurser = true;
    d.step();
    EXPECT_TRUE(in().cursorLocked());
    s.LockCurser = false;
    d.step();
    EXPECT_FALSE(in().cursorLocked());
    s.LockCurser = true;
    d.step();
    t.engine().world().destroy(s.gameObject());
    d.step();
    EXPECT_FALSE(in().cursorLocked());
}

}  // namespace
