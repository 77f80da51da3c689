// The gameplay interface toggler (reached through its port, as the level controller does) and the
// marker that keeps one long-lived object across scene loads.
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "support/TestEngine.h"
#include "ui/sound/StoreDontDestroy.h"
#include "ui/sound/UIToggleHandler.h"
#include "ui/UiFixtures.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

struct Toggles : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-toggles"};
    HeadlessDriver& d = t.driver();

    void SetUp() override {
        UIToggleHandler::UIStatus = false;
        UIToggleHandler::canFightSource = nullptr;
        ASSERT_TRUE(t.engine().scenes().openNow("Level"));
        canvas = t.engine().world().find("GameCanvas");
        d.step();
    }
    void TearDown() override { UIToggleHandler::canFightSource = nullptr; }

    Ref<GameObject> canvas;  // kept: a search finds only active objects
    // Inactive objects too: the fight controls start hidden.
    GameObject* at(const char* path) {
        return std::string_view(path) == "GameCanvas" ? canvas.get() : canvas->findChild(path);
    }
    bool shown(const char* path) { return at(path)->activeSelf(); }
    std::vector<bool> joyStickImages() {
        std::vector<Image*> images;
        at("JoyStick")->getComponentsInChildren(images, true);
        std::vector<bool> on;
        for (Image* i : images) on.push_back(i->enabled());
        return on;
    }
    UIToggleHandler& toggler() { return *UIToggleHandler::Instance; }
    ports::InterfaceToggles* port() { return ports::get<ports::InterfaceToggles>(); }
};

TEST_F(Toggles, DisableHidesTheOverlayAndEveryJoystickImageButKeepsTheJoystickObject) {
    UIToggleHandler::UIStatus = true;
    toggler().disableUI();
    EXPECT_FALSE(shown("PauseButton"));
    EXPECT_FALSE(shown("MapButton"));
    EXPECT_FALSE(shown("Fight"));
    EXPECT_TRUE(shown("JoyStick"));
    EXPECT_EQ(joyStickImages(), std::vector<bool>({false, false, false}));  // the hidden Arrow too
    EXPECT_FALSE(UIToggleHandler::UIStatus);
}

TEST_F(Toggles, EnableShowsTheFightControlsOnlyWhenTheLevelAllowsFighting) {
    struct Case {
        const char* label;
        std::function<bool()> source;
        bool fightShown;
    };
    const Case cases[] = {
        {"no level controller linked", nullptr, false},
        {"canFight false", [] { return false; }, false},
        {"canFight true", [] { return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UIToggleHandler::canFightSource = c.source;
        toggler().disableUI();
        toggler().enableUI();
        EXPECT_EQ(shown("Fight"), c.fightShown);
        EXPECT_TRUE(shown("PauseButton"));
        EXPECT_TRUE(shown("MapButton"));
        EXPECT_EQ(joyStickImages(), std::vector<bool>({true, true, true}));
        EXPECT_TRUE(UIToggleHandler::UIStatus);
    }
}

TEST_F(Toggles, TheLevelControllerSwitchesTheGameCanvasAndTheJoystickThroughThePort) {
    ASSERT_EQ(port(), &toggler());
    port()->DisableGameCanvas();
    EXPECT_FALSE(shown("GameCanvas"));
    port()->EnableGameCanvas();
    EXPECT_TRUE(shown("GameCanvas"));

    port()->DisableJoyStick();
    EXPECT_EQ(joyStickImages(), std::vector<bool>({false, false, false}));
    EXPECT_TRUE(shown("JoyStick"));
    EXPECT_TRUE(shown("PauseButton"));  // nothing else changes
    port()->enableJoyStick();
    EXPECT_EQ(joyStickImages(), std::vector<bool>({true, true, true}));
    EXPECT_FALSE(UIToggleHandler::UIStatus);  // only enableUI sets it
    EXPECT_TRUE(t.errors.empty());
}

// Found by a search for live components, a toggler on the canvas it switches off could never switch
// it on again; provided from creation to destruction, it can.
TEST_F(Toggles, ATogglerOnTheCanvasItHidesCanShowItAgain) {
    World& w = t.engine().world();
    GameObject* hud = w.createObject("Hud");
    auto* onCanvas = hud->addComponent<UIToggleHandler>();
    onCanvas->GameCanvas = hud;
    port()->DisableGameCanvas();
    EXPECT_FALSE(hud->activeSelf());
    ASSERT_EQ(port(), onCanvas);
    port()->EnableGameCanvas();
    EXPECT_TRUE(hud->activeInHierarchy());
}

TEST_F(Toggles, ATogglerWithNothingWiredDoesNothingAndSaysWhatIsMissing) {
    auto* bare = t.engine().world().createObject("Bare")->addComponent<UIToggleHandler>();
    EXPECT_EQ(UIToggleHandler::Instance.get(), bare);  // the newest one
    bare->disableUI();
    bare->enableUI();
    bare->DisableJoyStick();
    bare->EnableGameCanvas();
    EXPECT_TRUE(t.logged("GameCanvas is not set"));
    EXPECT_TRUE(UIToggleHandler::UIStatus);
}

// --- StoreDontDestroy ---

struct Keep : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-keep"};
    SceneManager& sm = t.engine().scenes();

    void open(const char* scene) {
        sm.loadScene(scene);
        t.driver().step(2);  // replaced at the end of a frame; markers start in the next
        ASSERT_EQ(sm.activeSceneName(), scene);
    }
    int markers() { return static_cast<int>(t.engine().world().findObjectsOfType<StoreDontDestroy>(true).size()); }
};

TEST_F(Keep, TheFirstMarkerSurvivesLoadsAndLaterOnesStayBehindWithoutIt) {
    open("KeepA");
    Ref<GameObject> first = t.engine().world().find("Services");
    open("KeepB");
    // B's object is still in B, its marker gone.
    EXPECT_EQ(markers(), 1);
    EXPECT_TRUE(first);
    EXPECT_EQ(first->scene(), &t.engine().world().keptScene());
    EXPECT_TRUE(first->getComponent<StoreDontDestroy>());
    EXPECT_TRUE(t.engine().world().find("MenuB"));

    open("Plain");
    EXPECT_EQ(t.engine().world().find("Services"), first.get());  // B's copy went with B
    open("KeepA");
    EXPECT_TRUE(first);
    EXPECT_EQ(markers(), 1);
}

TEST_F(Keep, TwoMarkersStartingInOneFrameKeepExactlyOne) {
    open("KeepTwice");
    open("Plain");
    EXPECT_EQ(markers(), 1);
    int kept = 0;
    for (const char* name : {"First", "Second"}) kept += t.engine().world().find(name) != nullptr;
    EXPECT_EQ(kept, 1);
}

}  // namespace
