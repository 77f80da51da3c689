// The rate-us counter and its dialog, the black-screen fade and the older flow's back keys.
#include <gtest/gtest.h>

#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "support/TestEngine.h"
#include "ui/dialogs/MenuButton.h"
#include "ui/dialogs/QuitBlackOut.h"
#include "ui/dialogs/RateUsDialog.h"
#include "ui/dialogs/SceneExit.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::RateUsDialog;

namespace {

struct RateUs : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "rate"};
    World& w = t.engine().world();
    Ref<RateUsDialog> counter;
    std::vector<std::string> opened;

    void SetUp() override {
        counter = w.createObject("RateUs")->addComponent<RateUsDialog>();
        counter->rateUsDialogPrefab = t.engine().loader().prototype("RateUsDialog");
        t.engine().app().subscribeOpenUrl([this](std::string_view a) { opened.emplace_back(a); });
        t.driver().step();
    }
    // The default of 99 lies far from the counts these tests expect, so a count that was never
    // stored can't pass for a real one.
    int count() { return t.engine().prefs().getInt("RateUsDialogCount", 99); }
    bool dialogShown() { return w.find("RateUsDialog") != nullptr; }
    // '+' a won level, '-' a lost one; the count after each, and whether the dialog came up.
    void play(const std::string& results, const std::vector<int>& counts, int dialogAt) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "result " << i + 1 << " of " << results);
            // An open dialog stays up over later results, so what counts is the change from absent
            // to shown. The position is 1-based, so a dialogAt of 0 matches no result and demands
            // that the dialog never appears.
            const bool before = dialogShown();
            results[i] == '+' ? counter->addRateUsCount() : counter->subtractRateUsCount();
            EXPECT_EQ(count(), counts[i]);
            EXPECT_EQ(dialogShown() && !before, static_cast<int>(i) + 1 == dialogAt);
        }
    }
    void press(const std::string& button) {
        // The assertion ends this helper, not the calling test. The frame after the press lets a
        // closed dialog leave the world before the caller looks for it.
        ASSERT_TRUE(w.find("RateUsDialog/Panel/" + button)->getComponent<Button>()->press()) << button;
        t.driver().step();
    }
};

struct Sequence {
    const char* results;
    std::vector<int> counts;
    int dialogAt;  // 1-based; 0 for none
};

TEST_F(RateUs, TheDialogComesUpWhenTheCountPassesOne) {
    // In the first case the second win would take the count from 1 to 2; passing one brings up the
    // dialog and puts the count back to 0. In the last case a loss comes first, so it takes one
    // win to return to 0 and two more to pass one.
    const Sequence cases[] = {{"++", {1, 0}, 2}, {"+-+", {1, 0, 1}, 0}, {"---", {-1, -2, -3}, 0}, {"-+++", {-1, 0, 1, 0}, 4}};
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.results);
        // Each case needs a count from scratch and no dialog left from the case before, since
        // play() would not see an already open one come up. The step completes the destruction.
        t.engine().prefs().deleteAll();
        if (GameObject* shown = w.find("RateUsDialog")) w.destroy(shown);
        t.driver().step();
        play(c.results, c.counts, c.dialogAt);
    }
}

TEST_F(RateUs, AfterRatingFourMoreNetWinsBringTheDialogBack) {
    play("++", {1, 0}, 2);
    press("RateButton");
    // Rating sets the count to -2 and leaves the dialog open, so it still has to be closed. From
    // there four net wins are needed: the first sequence nets three and stops at 1, and the single
    // win after it is the fourth.
    EXPECT_EQ(count(), -2);
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=" + t.engine().app().identifier()});
    press("NotNowButton");
    ASSERT_FALSE(dialogShown());
    play("++-++", {-1, 0, -1, 0, 1}, 0);
    play("+", {0}, 1);
}

TEST_F(RateUs, NotNowClosesTheDialogAndTwoMoreWinsBringItBack) {
    play("++", {1, 0}, 2);
    press("NotNowButton");
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(opened.empty());
    // Closing leaves the count at 0, where a fresh install begins, so the same two wins give the
    // same result.
    play("++", {1, 0}, 2);
}

TEST(BlackOut, FadesInThenOutAndSwitchesTheImageOff) {
    TestEngine t{defaultAssetRoot(), "blackout"};
    GameObject* screen = t.engine().world().createObject("Black");
    Image* image = screen->addComponent<Image>();
    // The screen starts inactive, so its being active after one frame is the fade component's
    // work. The image itself must be off by then, or it would cover the scene.
    screen->setActive(false);
    GameObject* o = t.engine().world().createObject("BlackOut");
    auto* fade = o->addComponent<QuitBlackOut>();
    fade->blackScreenImage = image;
    t.driver().step();
    EXPECT_TRUE(screen->activeInHierarchy());
    EXPECT_FALSE(image->enabled());
    t.driver().advanceGame(1.1);
    EXPECT_FLOAT_EQ(image->color.a, 0);

    fade->fadeIn();
    EXPECT_TRUE(image->enabled());
    // Times from here count from fadeIn: 0.35 s is past the end of the fade in and before the fade
    // out.
    t.driver().advanceGame(0.35);
    EXPECT_FLOAT_EQ(image->color.a, 1);
    t.driver().advanceGame(0.5);  // fadeOut began at 0.5 s; the image goes off 0.5 s later
    EXPECT_TRUE(image->enabled());
    EXPECT_LT(image->color.a, 1);
    // This reaches 1.05 s, just past the switch-off at 1.0 s. The last advance shows that the
    // opacity still runs down to 0 with the image already off.
    t.driver().advanceGame(0.2);
    EXPECT_FALSE(image->enabled());
    t.driver().advanceGame(0.5);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_TRUE(t.errors.empty());
}

TEST(OlderFlowBackKeys, SceneExitOpensTheSchoolMenuAndMenuButtonQuits) {
    {
        TestEngine t{defaultAssetRoot(), "scene-exit"};
        t.engine().world().createObject("Exit")->addComponent<SceneExit>();
        // A few frames without the key show that the scene change comes from the key and not from
        // the component's start.
        t.driver().step(3);
        EXPECT_NE(t.engine().scenes().activeSceneName(), "SchoolSceneMenu");
        t.engine().input().pressBack();
        t.driver().step(2);
        EXPECT_EQ(t.engine().scenes().activeSceneName(), "SchoolSceneMenu");
    }
    {
        TestEngine t{defaultAssetRoot(), "menu-button"};
        auto* button = t.engine().world().createObject("Menu")->addComponent<MenuButton>();
        button->SceneName = "Splash";
        t.driver().step(3);
        EXPECT_FALSE(t.engine().app().quitRequested());
        button->ButtonClick();
        t.driver().step();
        EXPECT_EQ(t.engine().scenes().activeSceneName(), "Splash");
    }
    {
        TestEngine t{defaultAssetRoot(), "menu-button-back"};
        t.engine().world().createObject("Menu")->addComponent<MenuButton>();
        // The key is pressed before the component's first frame, so that one frame has to both
        // start it and handle the key.
        t.engine().input().pressBack();
        t.driver().step();
        EXPECT_TRUE(t.engine().app().quitRequested());
    }
}

}  // namespace
