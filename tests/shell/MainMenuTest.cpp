// The main menu, the older flow's simple menu and the welcome bonus, on the project's own scenes:
// where the buttons lead, the addresses they open, and the one-time coin gift.
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "shell/menus/MenuHandler.h"
#include "shell/settings/StoreLinks.h"
#include "shell/menus/WelcomeBonus.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::StoreLinks;

namespace {

// Drives the menu scenes on a headless engine and checks what a press leaves behind: stored
// preferences, sounds, addresses handed to the open-URL subscription, and the scene that becomes
// active. open() loads a scene and steps one frame, so start code has run before press() looks a
// button up by its path. Stored preferences carry over from one open() to the next within a test,
// which is how a repeat visit is played. The address and bonus-wording tests need no scene and
// work on the objects directly, with an engine of their own.
struct Menus : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "menus"};
    HeadlessDriver& d = t.driver();
    std::vector<std::string> opened;
    int sounds = 0;
    int soundHook = 0;

    void SetUp() override {
        // The view is turned into an owned string, because the list is read after the callback has
        // returned.
        t.engine().app().subscribeOpenUrl([this](std::string_view url) { opened.emplace_back(url); });
        soundHook = AudioListener::subscribe([this](const SoundPlayed&) { ++sounds; });
    }
    // The hook captures this and was registered through a static call, so it is removed before the
    // fixture goes away.
    void TearDown() override { AudioListener::unsubscribe(soundHook); }
    void open(const std::string& scene) {
        ASSERT_TRUE(t.engine().scenes().openNow(scene));
        d.step();  // starts run
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    // False for an object that is absent as well as for one that is inactive, so an EXPECT_FALSE
    // on it holds in either case.
    bool active(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    void press(const std::string& path) {
        GameObject* o = find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->getComponent<Button>()->press()) << path;
    }
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    Preferences& prefs() { return t.engine().prefs(); }
};

// --- the shell's menu ---

TEST_F(Menus, SceneButtonsGoThroughTheLoadingSceneWithAClick) {
    struct Case {
        const char* button;
        const char* target;
    };
    for (const Case c : {Case{"Canvas/LevelSelectionButton", "LevelSelection"}, Case{"Canvas/GarageButton", "Garage"}}) {
        open("MainMenu");
        // Reset after open(), so that only sounds made by the press are counted.
        sounds = 0;
        press(c.button);
        EXPECT_EQ(prefs().getString("SceneToLoad"), c.target) << c.button;
        EXPECT_EQ(sounds, 1) << c.button;
        // The press stores the target at once, but the scene changes only with the next frame.
        d.step();
        EXPECT_EQ(t.engine().scenes().activeSceneName(), "Loading") << c.button;
    }
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Menus, ExternalPagesOpenTheShellAddresses) {
    struct Case {
        const char* button;
        const char* address;
    };
    const Case cases[] = {
        {"Canvas/MoreGamesButton", "https://play.google.com/store/apps/developer?id=Marlow"},
        {"Canvas/PrivacyPolicyButton", "https://marlow.blogspot.com/p/privacypolicy.html"},
        {"Canvas/RateUsButton", "market://details?id=com.trellis.schoollife"},
    };
    open("MainMenu");
    for (const Case& c : cases) {
        opened.clear();
        sounds = 0;
        press(c.button);
        EXPECT_EQ(opened, std::vector<std::string>{c.address}) << c.button;
        EXPECT_EQ(sounds, 1) << c.button;
    }
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "MainMenu");
    EXPECT_TRUE(t.errors.empty());
}

// --- addresses ---

TEST(StoreAddresses, AccountNamesAndIdentifiersAreUrlEncoded) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Letters, digits and - . _ ~ pass through; other bytes become % and two upper-case hex
    // digits. A space is 0x20 and gives %20 rather than +, while a real + gives %2B, so the two
    // stay apart after decoding.
    const Case cases[] = {
        {"Marlow", "Marlow"},
        {"Marlow Games & Co", "Marlow%20Games%20%26%20Co"},
        {"a+b/c?d=e#f", "a%2Bb%2Fc%3Fd%3De%23f"},
        {"K\xC3\xA9strel", "K%C3%A9strel"},  // UTF-8 bytes, each encoded
        {"safe-._~09", "safe-._~09"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StoreLinks::urlEncode(c.in), c.out) << c.in;

    TestEngine t;
    StoreLinks links;
    links.shellPublisherAccount = "Marlow Games & Co";
    links.olderPublisherAccount = "Kestrel Studio";
    EXPECT_EQ(links.shellDeveloperPage(), "https://play.google.com/store/apps/developer?id=Marlow%20Games%20%26%20Co");
    EXPECT_EQ(links.olderDeveloperPage(), "https://play.google.com/store/apps/developer?id=Kestrel%20Studio");
    EXPECT_EQ(links.storeAppPage("com.x y"), "https://play.google.com/store/apps/details?id=com.x%20y");
    EXPECT_TRUE(t.errors.empty());
}

TEST(StoreAddresses, AHostThatIsNotPlainFallsBackToTheDefaultWithALoggedError) {
    TestEngine t;
    StoreLinks links;
    // A host must not carry a path or query: this one is dropped whole and the default takes its
    // place. An empty host is treated the same way, while a host with a port is kept.
    links.storeHost = "evil.example/phish?x=";
    links.shellPrivacyHost = "";
    links.olderPrivacyHost = "kestrel.example.org:8443";
    EXPECT_EQ(links.shellDeveloperPage(), "https://play.google.com/store/apps/developer?id=Marlow");
    EXPECT_EQ(links.shellPrivacyPage(), "https://marlow.blogspot.com/p/privacypolicy.html");
    EXPECT_EQ(links.olderPrivacyPage(), "https://kestrel.example.org:8443/p/privacy-policy.html");
    // One error for storeHost and one for the empty shellPrivacyHost; the host with the port logs
    // nothing.
    ASSERT_EQ(t.errors.size(), 2u);
    EXPECT_TRUE(t.logged("StoreLinks: storeHost 'evil.example/phish?x=' is not a plain host name; using play.google.com"));
}

TEST(StoreAddresses, WithoutTheAssetTheDefaultsAreUsed) {
    TestEngine t{testing_support::platformFixtures(), "links"};
    const StoreLinks& links = StoreLinks::get();
    EXPECT_EQ(links.olderDeveloperPage(), "https://play.google.com/store/apps/developer?id=Kestrel");
    EXPECT_EQ(links.olderPrivacyPage(), "https://kestrel.blogspot.com/p/privacy-policy.html");
    EXPECT_TRUE(t.errors.empty());
}

// --- the welcome bonus ---

TEST_F(Menus, WelcomeBonusIsOfferedUntilClaimedAndPaysOnce) {
    // A balance other than zero tells adding from setting: 1000 + 500 must give 1500, not 500.
    prefs().setInt("TotalCoins", 1000);
    open("MainMenu");
    ASSERT_TRUE(active("Canvas/WelcomeBonusDialog"));
    EXPECT_EQ(text("Canvas/WelcomeBonusDialog/WelcomeText"), "Welcome! \nClaim your welcome bonus of 500 coins");

    // Closed without claiming (the scene left): offered again on the next visit.
    open("MainMenu");
    ASSERT_TRUE(active("Canvas/WelcomeBonusDialog"));
    // Showing the dialog must not store the key, or a player who left without claiming would lose
    // the offer.
    EXPECT_FALSE(prefs().hasKey("WelcomeBonusClaimed"));

    auto* bonus = t.engine().world().findObjectOfType<Trellis::WelcomeBonus>();
    press("Canvas/WelcomeBonusDialog/ClaimButton");
    bonus->ClaimWelcomeBonus();  // a second tap before the dialog is gone
    EXPECT_EQ(prefs().getInt("TotalCoins"), 1500);
    EXPECT_EQ(prefs().getInt("WelcomeBonusClaimed"), 1);
    EXPECT_FALSE(active("Canvas/WelcomeBonusDialog"));

    open("MainMenu");
    EXPECT_FALSE(active("Canvas/WelcomeBonusDialog"));
    EXPECT_EQ(prefs().getInt("TotalCoins"), 1500);
    EXPECT_TRUE(t.errors.empty());
}

TEST(WelcomeBonusText, EveryPlaceholderTakesTheGift) {
    struct Case {
        const char* wording;
        int coins;
        const char* shown;
    };
    // Replacement covers every occurrence, so 25 turns "[coins] + [coins]" into "25 + 25". Without
    // the closing bracket the text is no placeholder and stays as written.
    const Case cases[] = {
        {"Welcome! \nClaim your welcome bonus of [coins] coins", 500, "Welcome! \nClaim your welcome bonus of 500 coins"},
        {"[coins] + [coins]", 25, "25 + 25"},
        {"no placeholder", 7, "no placeholder"},
        {"[coins", 7, "[coins"},
    };
    TestEngine t;
    auto* bonus = t.engine().world().createObject("Bonus")->addComponent<Trellis::WelcomeBonus>();
    for (const Case& c : cases) {
        bonus->welcomeBonusWording = c.wording;
        bonus->coinsGiftOnWelcome = c.coins;
        EXPECT_EQ(bonus->dialogText(), c.shown) << c.wording;
    }
}

TEST(WelcomeBonusText, SwitchedOffOrAlreadyClaimedShowsNothing) {
    // One reason to stay hidden is tested at a time, so neither can mask the other; a new engine
    // per run keeps the stored claim out of the other run.
    for (bool claimedBefore : {false, true}) {
        TestEngine t;
        if (claimedBefore) t.engine().prefs().setInt("WelcomeBonusClaimed", 1);
        GameObject* dialog = t.engine().world().createObject("Dialog");
        dialog->setActive(false);
        auto* bonus = t.engine().world().createObject("Bonus")->addComponent<Trellis::WelcomeBonus>();
        bonus->welcomeBonusDialog = dialog;
        bonus->showWelcomeBonus = claimedBefore;  // off in the first run; on but claimed in the second
        // The fields must be set before this first frame, in which the component starts and
        // decides about the dialog.
        t.driver().step();
        EXPECT_FALSE(dialog->activeSelf()) << claimedBefore;
    }
}

// --- the older flow's simple menu ---

TEST_F(Menus, SimpleMenuOpensTheUnlockedLevelsOnly) {
    struct Case {
        int unlocked;  // -1: key absent
        int interactable;
    };
    // The number of open levels is the stored count limited to the nine buttons: 4 opens four, 50
    // opens nine. An absent key opens none, not even the first.
    for (const Case c : {Case{-1, 0}, Case{1, 1}, Case{4, 4}, Case{50, 9}}) {
        if (c.unlocked >= 0) prefs().setInt("LevelsUnlocked", c.unlocked);
        else prefs().deleteKey("LevelsUnlocked");
        open("SchoolSceneMenu");
        press("Canvas/PlayButton");
        ASSERT_TRUE(active("Canvas/LevelPanel"));
        for (int i = 0; i < 9; ++i) {
            const std::string level = "Canvas/LevelPanel/Level" + std::to_string(i + 1);
            // Zero-based index against one-based names: with 4 unlocked, i = 0..3 is open, which
            // is Level1 to Level4.
            const bool open = i < c.interactable;
            EXPECT_EQ(find(level)->getComponent<Button>()->interactable, open) << c.unlocked << " " << i;
            EXPECT_EQ(active(level + "/Lock"), !open) << c.unlocked << " " << i;
            EXPECT_FALSE(active(level + "/Glow"));
        }
    }
}

TEST_F(Menus, SimpleMenuLevelButtonOpensTheOlderGameplaySceneDirectly) {
    prefs().setInt("LevelsUnlocked", 3);
    open("SchoolSceneMenu");
    press("Canvas/PlayButton");
    press("Canvas/LevelPanel/Level3");
    // The stored index is zero-based, so Level3 gives 2; the fallback of -1 would expose a missing
    // key.
    EXPECT_EQ(prefs().getInt("CurrentLevel", -1), 2);
    EXPECT_TRUE(active("Canvas/LoadingPanel"));
    d.step();
    // Reached in one frame without the Loading scene, and spelled with a small p: GamePlay is a
    // different scene.
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "Gameplay");
}

TEST_F(Menus, SimpleMenuTogglesShowTheNewStateOnlyAfterAPress) {
    open("SchoolSceneMenu");
    press("Canvas/SettingsButton");
    EXPECT_EQ(text("Canvas/SettingPanel/SoundButton/State"), "");
    const char* expected[] = {"OFF", "ON", "OFF"};
    // The test stores no Sound value, yet the first press gives OFF, so the sound counts as on
    // beforehand.
    for (const char* state : expected) {
        press("Canvas/SettingPanel/SoundButton");
        EXPECT_EQ(text("Canvas/SettingPanel/SoundButton/State"), state);
        EXPECT_EQ(prefs().getInt("Sound"), std::string(state) == "ON" ? 1 : 0);
    }
    // Changed behind the open menu: the press must work from the stored value, 0, and so arrive at
    // ON.
    prefs().setInt("Music", 0);
    press("Canvas/SettingPanel/MusicButton");
    EXPECT_EQ(text("Canvas/SettingPanel/MusicButton/State"), "ON");
    EXPECT_EQ(prefs().getInt("Music"), 1);
}

TEST_F(Menus, SimpleMenuPagesOpenOnYesAndNothingOnNo) {
    struct Case {
        const char* entry;
        const char* panel;
        const char* address;
    };
    const Case cases[] = {
        {"Canvas/RateUsButton", "Canvas/RateUsPanel", "https://play.google.com/store/apps/details?id=com.trellis.schoollife"},
        {"Canvas/MoreGamesButton", "Canvas/MoreGamesPanel", "https://play.google.com/store/apps/developer?id=Kestrel"},
        {"Canvas/PrivacyButton", "Canvas/PrivacyPanel", "https://kestrel.blogspot.com/p/privacy-policy.html"},
    };
    open("SchoolSceneMenu");
    for (const Case& c : cases) {
        const std::string panel = c.panel;
        press(c.entry);
        ASSERT_TRUE(active(panel)) << c.entry;
        press(panel + "/NoButton");
        EXPECT_FALSE(active(panel));
        EXPECT_TRUE(opened.empty()) << c.entry;
        press(c.entry);
        press(panel + "/YesButton");
        EXPECT_FALSE(active(panel));
        EXPECT_EQ(opened, std::vector<std::string>{c.address});
        // Emptied for the next entry, whose No check expects an empty list.
        opened.clear();
    }
    EXPECT_TRUE(t.errors.empty());
}

}  // namespace
