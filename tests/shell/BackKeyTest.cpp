// The device back key and the exit dialog it opens: in the main menu Yes quits, elsewhere Yes goes
// to the main menu; a second press or No closes it, and the time scale comes back either way.
#include <gtest/gtest.h>

#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "shell/flow/GameBackHandler.h"
#include "support/TestEngine.h"
#include "ui/dialogs/ExitDialogButtonHandler.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::GameBackHandler;

namespace {

// The references d and w point into t and are bound in declaration order, so t has to stay first.
struct BackKey : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "back"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();

    // The scene with one back handler: its own, or one added (the main menu's is authored elsewhere).
    GameBackHandler& open(const std::string& scene) {
        EXPECT_TRUE(t.engine().scenes().openNow(scene));
        auto handlers = w.findObjectsOfType<GameBackHandler>();
        // Tests can rely on exactly one handler with a dialog template, whether or not the scene
        // brings its own. The frame stepped at the end runs the handler once before a test presses
        // the key.
        if (handlers.empty()) {
            auto* h = w.createObject("GameBackHandler")->addComponent<GameBackHandler>();
            h->exitDialogPrefab = t.engine().loader().prototype("ExitDialog");
            handlers.push_back(h);
        }
        EXPECT_EQ(handlers.size(), 1u);
        d.step();
        return *handlers.front();
    }
    // The press is only queued as input; the handler acts on it in the frame that follows.
    void back() {
        t.engine().input().pressBack();
        d.step();
    }
    GameObject* dialog() { return w.find("ExitDialog"); }
    std::string question() { return w.find("ExitDialog/Panel/Question")->getComponent<Text>()->text; }
    // The dialog is checked first because the next line dereferences one of its children, which
    // would crash if the dialog weren't open.
    void press(const std::string& button) {
        ASSERT_TRUE(dialog());
        ASSERT_TRUE(w.find("ExitDialog/Panel/" + button)->getComponent<Button>()->press()) << button;
    }
    double timeScale() { return t.engine().time().timeScale; }
};

struct SceneCase {
    const char* scene;
    const char* question;
};
const SceneCase kScenes[] = {{"MainMenu", "Are You Sure You Want To Exit?"},
                             {"GameComplete", "Are You Sure You Want To Move To Main Menu?"},
                             {"LevelSelection", "Are You Sure You Want To Move To Main Menu?"}};

TEST_F(BackKey, TwoPressesOpenAndCloseTheDialogAndRestoreTheTimeScale) {
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(c.scene);
        GameBackHandler& h = open(c.scene);
        // Set anew for each scene, so that the 1 expected after closing is a known starting value.
        t.engine().setTimeScale(1);
        back();
        ASSERT_TRUE(dialog());
        EXPECT_TRUE(h.isDialogOpen);
        // The literal is a float on purpose: 0.01f widened to double differs from 0.01 by about
        // 2e-10, far more than this comparison allows.
        EXPECT_DOUBLE_EQ(timeScale(), 0.01f);
        d.step();  // the dialog's first frame asks its question
        EXPECT_EQ(question(), c.question);
        back();
        EXPECT_FALSE(dialog());
        EXPECT_FALSE(h.isDialogOpen);
        EXPECT_DOUBLE_EQ(timeScale(), 1);
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    }
}

TEST_F(BackKey, NoClosesTheDialogSoTheNextPressOpensItAgain) {
    GameBackHandler& h = open("GameComplete");
    back();
    press("NoButton");
    EXPECT_DOUBLE_EQ(timeScale(), 1);
    EXPECT_FALSE(h.isDialogOpen);
    // The time scale and the flag change within the button press itself, but the dialog object is
    // looked for only after another frame.
    d.step();
    EXPECT_FALSE(dialog());
    back();
    EXPECT_TRUE(dialog());
    EXPECT_DOUBLE_EQ(timeScale(), 0.01f);
}

TEST_F(BackKey, YesInTheMainMenuQuits) {
    open("MainMenu");
    back();
    // Gives the dialog its first frame before Yes is pressed.
    d.step();
    press("YesButton");
    EXPECT_TRUE(t.engine().app().quitRequested());
    EXPECT_TRUE(t.logged("Quitting Application"));
}

TEST_F(BackKey, YesElsewhereGoesToTheMainMenuThroughLoadingAtPlaySpeed) {
    open("GameComplete");
    back();
    d.step();
    press("YesButton");
    EXPECT_FALSE(t.engine().app().quitRequested());
    // The button press only stores the target and restores the time scale. The Loading scene
    // becomes active in the next frame, with the stored name telling where to go.
    EXPECT_EQ(t.engine().prefs().getString("SceneToLoad"), "MainMenu");
    EXPECT_DOUBLE_EQ(timeScale(), 1);
    d.step();
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "Loading");
}

TEST_F(BackKey, WithoutADialogTemplateTheKeyIsLoggedAndTheGameGoesOn) {
    GameBackHandler& h = open("GameComplete");
    // Cleared after open(), which would otherwise set a template on a handler it adds. With no
    // dialog there would be no button to restore the time scale, so the key must leave it at 1.
    h.exitDialogPrefab = nullptr;
    t.engine().setTimeScale(1);
    back();
    EXPECT_FALSE(h.isDialogOpen);
    EXPECT_DOUBLE_EQ(timeScale(), 1);
    EXPECT_TRUE(t.logged("no exit dialog template"));
}

}  // namespace
