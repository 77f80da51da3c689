// What the pause panel and the result scene ask of the layers above, in order: the analytics event
// of each button (with the 1-based level), the pause ad and the banner presets, the rate-us counter
// and the event jingles, each through its port.
#include <gtest/gtest.h>

#include <climits>

#include "platform/widgets/Button.h"
#include "shell/flow/ShellCalls.h"
#include "shell/menus/GameCompleteButtonHandler.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::GameCompleteButtonHandler;

namespace {

struct ButtonCalls : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "button-calls"};
    fakes::Journal calls;
    fakes::AdsAndAnalytics layers{calls};

    void TearDown() override { GameCompleteButtonHandler::levelCompleteStatusSource = nullptr; }
    void open(const std::string& scene) {
        ASSERT_TRUE(t.engine().scenes().openNow(scene));
        t.driver().step();
    }
    void press(const std::string& path) {
        GameObject* o = t.engine().world().activeScene().findByPath(path);
        ASSERT_TRUE(o) << path;
        ASSERT_TRUE(o->getComponent<Button>()->press()) << path;
    }
};

struct PressCase {
    std::vector<std::string> before;  // pressed first, their calls not checked
    const char* button;
    fakes::Journal expected;
};

TEST_F(ButtonCalls, TheInLevelButtonsPostTheirEventThenAskForTheAdAndTheBanners) {
    const std::string pause = "PauseCanvas/PauseButton";
    const PressCase cases[] = {
        {{}, "PauseCanvas/PauseButton",
         {"PostEvent(PauseBtn, 2, Select)", "showGamePauseAd(true)", "showBannerByPreset(Preset_1)"}},
        {{pause}, "PauseCanvas/PauseScreen/ResumeButton", {"PostEvent(ResumeBtn, 2, Select)", "showBannerByPreset(Default)"}},
        {{pause}, "PauseCanvas/PauseScreen/RestartButton", {"PostEvent(RetryBtn, 2, Select)"}},
        {{pause}, "PauseCanvas/PauseScreen/HomeButton", {"PostEvent(HomeBtn, 2, Select)"}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.button);
        t.engine().prefs().setInt("SelectedLevel", 1);
        open("GamePlay");
        press("ObjectiveCanvas/ObjectiveScreen/OkButton");
        for (const std::string& first : c.before) press(first);
        calls.clear();
        press(c.button);
        EXPECT_EQ(calls, c.expected);
        t.driver().step();  // a button that leaves the scene has its load done before the next case
    }
}

TEST_F(ButtonCalls, TheResultButtonsPostTheLevelJustPlayed) {
    const PressCase cases[] = {
        {{}, "Canvas/LevelCompleteScreen/NextButton", {"PostEvent(NextBtn, 4, Select)"}},  // before it moves on
        {{}, "Canvas/LevelCompleteScreen/RestartButton", {"PostEvent(RetryBtn, 4, Select)"}},
        {{}, "Canvas/LevelCompleteScreen/HomeButton", {"PostEvent(HomeBtn, 4, Select)"}},
    };
    GameCompleteButtonHandler::levelCompleteStatusSource = [] { return 0; };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.button);
        t.engine().prefs().setInt("TotalLevels", 10);
        t.engine().prefs().setInt("SelectedLevel", 3);
        open("GameComplete");
        calls.clear();
        press(c.button);
        EXPECT_EQ(calls, c.expected);
        t.driver().step();  // a button that leaves the scene has its load done before the next case
    }
}

struct OutcomeCase {
    int status;
    fakes::Journal expected;
};

// A bare handler, so the fakes stand in for the scene's rate-us dialog and sound manager.
TEST(ResultScreenCalls, TheOutcomeMovesTheRateUsCounterAndPlaysItsJingle) {
    const OutcomeCase cases[] = {
        {0, {"addRateUsCount()", "playSuccessfulEventSound()"}},
        {1, {"subtractRateUsCount()", "playUnSuccessfulEventSound()"}},
        {7, {"subtractRateUsCount()", "playUnSuccessfulEventSound()"}},  // unknown: shown as a failure
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.status);
        TestEngine t;
        fakes::Journal calls;
        fakes::FakeRateUsCounter rateUs{calls};
        fakes::FakeSounds sounds{calls};
        GameCompleteButtonHandler::levelCompleteStatusSource = [s = c.status] { return s; };
        t.engine().world().createObject("Result")->addComponent<GameCompleteButtonHandler>();
        t.driver().step();
        EXPECT_EQ(calls, c.expected);
        GameCompleteButtonHandler::levelCompleteStatusSource = nullptr;
    }
}

// The level events' value is the stored level + 1, whatever the store holds.
TEST(LevelEvents, CarryTheOneBasedLevelOfTheStore) {
    struct Case {
        int stored;  // INT_MIN: the key is absent
        const char* posted;
    };
    for (const Case& c : {Case{INT_MIN, "1"}, Case{0, "1"}, Case{8, "9"}, Case{-1, "0"}, Case{INT_MAX, "2147483648"}}) {
        SCOPED_TRACE(c.stored);
        TestEngine t;
        fakes::Journal calls;
        fakes::FakeAnalytics analytics{calls};
        if (c.stored != INT_MIN) t.engine().prefs().setInt("SelectedLevel", c.stored);
        Trellis::postCurrentLevelEvent(ports::GameEvent::Health_Finish, ports::EventParameter::Level);
        EXPECT_EQ(calls, fakes::Journal{std::string("PostEvent(Health_Finish, ") + c.posted + ", Level)"});
    }
}

}  // namespace
