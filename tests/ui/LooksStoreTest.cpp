// The looks store on a small fixture: three dresses (one free, 100 and 200 coins) and one hair
// style, the coins tab, and the ports it reports and pays through.
#include <gtest/gtest.h>

#include "platform/data/Material.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Text.h"
#include "ports/LevelObjects.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"
#include "ui/UiFixtures.h"
#include "ui/store/InAppOffersHandler.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::IAP_Product_Type;
using Trellis::InAppOffersHandler;

namespace {

// The level controller's side of the store: its touch pad and its disco.
class Level final : public fakes::Provided<ports::LevelObjects> {
public:
    using Provided::Provided;
    // Both stay null until open() fills them, because the objects exist only once the scene is
    // loaded.
    GameObject* pad = nullptr;
    GameObject* disco = nullptr;
    GameObject* touchPadObject() override { return pad; }
    GameObject* discoObject() override { return disco; }
};

struct Looks : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "looks"};
    Preferences& prefs = t.engine().prefs();
    // The journal is handed to each fake's constructor, so it has to be declared before them. They
    // share it, which keeps their calls in one order.
    fakes::Journal calls;
    fakes::FakeAnalytics analytics{calls};
    fakes::FakeRewardedFlow rewarded{calls};
    Level level{calls};

    // Set the preferences before calling this: the stored selections are read while the scene
    // starts. The pad and the disco are handed over after the first frame, so the level has
    // neither during that start.
    InAppOffersHandler& open() {
        EXPECT_TRUE(t.engine().scenes().openNow("Looks"));
        t.driver().step();
        level.pad = find("GameCanvas/TouchPad");
        level.disco = find("Disco");
        return *InAppOffersHandler::Instance;
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    bool active(const std::string& path) { return find(path)->activeInHierarchy(); }
    std::string label(const std::string& path) { return find(path + "/Label")->getComponent<Text>()->text; }
    // What the character wears is the texture on the material, so the tests read it there rather
    // than from the store's own state.
    Texture* worn(const char* material) { return t.engine().resources().load<Material>(material)->mainTexture; }
    std::string wornName(const char* material) {
        Texture* tex = worn(material);
        return tex ? tex->name() : "none";
    }
    fakes::Journal posted() const { return fakes::only(calls, "PostEvent"); }
};

TEST_F(Looks, FreshInstallWearsLookZeroAndShowsItSelected) {
    InAppOffersHandler& store = open();
    EXPECT_EQ(wornName("CharDress"), "LookA");
    EXPECT_EQ(wornName("CharHair"), "HairA");
    // Tab 1 holds the dresses and tab 0 the coins. Look zero is free and already worn, so its
    // button is labelled and disabled, and there is nothing before it to go back to.
    store.showStore(1);
    EXPECT_FALSE(active("GameCanvas"));
    EXPECT_FALSE(active("MainCamera"));
    EXPECT_FALSE(active("GameCanvas/TouchPad"));
    EXPECT_TRUE(active("Store/StoreCamera"));
    EXPECT_TRUE(active("Store/Items/Tabs/Tab1/Highlight"));
    EXPECT_FALSE(active("Store/Items/Tabs/Tab0/Highlight"));
    EXPECT_EQ(label("Store/Mother/Detailed/Select"), "Selected");
    EXPECT_FALSE(find("Store/Mother/Detailed/Select")->getComponent<Button>()->interactable);
    EXPECT_FALSE(active("Store/Mother/Detailed/Back"));
    EXPECT_TRUE(active("Store/Mother/Detailed/Next"));
}

TEST_F(Looks, ExactlyThePriceUnlocksAndLeavesNothingAndTheLookIsKept) {
    // The balance equals the price of the second dress, the boundary where a check that asked for
    // more than the price would refuse.
    prefs.setInt("TotalCoins", 100);
    InAppOffersHandler& store = open();
    store.showStore(1);
    store.nextItemBtnClicked();
    EXPECT_TRUE(active("Store/Mother/Detailed/Lock"));
    EXPECT_EQ(label("Store/Mother/Detailed/Unlock"), "100");
    EXPECT_EQ(wornName("PrevDress"), "LookB");  // the preview only
    EXPECT_EQ(wornName("CharDress"), "LookA");
    store.unlockByCashClicked();
    // The default of -1 tells a stored balance of 0 from a missing one.
    EXPECT_EQ(prefs.getInt("TotalCoins", -1), 0);
    EXPECT_EQ(prefs.getInt("UnlokedItemDress1", 0), 1);
    EXPECT_FALSE(active("Store/Mother/Detailed/Lock"));
    EXPECT_EQ(label("Store/Mother/Detailed/Select"), "Select");
    store.SelectBtnClicked();
    EXPECT_EQ(prefs.getInt("SelectedItemDress", -1), 1);
    EXPECT_EQ(wornName("CharDress"), "LookB");
    EXPECT_EQ(label("Store/Mother/Detailed/Select"), "Selected");
    // The comparison covers the whole list, so it also shows that opening the store and moving to
    // the next look post nothing. The two spaces before the number are part of the posted text.
    EXPECT_EQ(posted(), (fakes::Journal{"PostEvent(Character_Looks, Dress  1, Unlocked)",
                                        "PostEvent(Character_Looks, Dress  1, Select)"}));
    // Browsing away and back shows it selected again.
    store.previousItemBtnClicked();
    EXPECT_EQ(label("Store/Mother/Detailed/Select"), "Select");
    store.nextItemBtnClicked();
    EXPECT_EQ(label("Store/Mother/Detailed/Select"), "Selected");
}

TEST_F(Looks, TooFewCoinsShowTheDialogInsteadAndChangeNothing) {
    // One coin less than the third dress costs, the other side of the price boundary. Two presses
    // of next reach that dress.
    prefs.setInt("TotalCoins", 199);
    InAppOffersHandler& store = open();
    store.showStore(1);
    store.nextItemBtnClicked();
    store.nextItemBtnClicked();
    store.unlockByCashClicked();
    EXPECT_TRUE(active("Store/NoCoins"));
    EXPECT_FALSE(active("Store/Mother"));
    EXPECT_EQ(prefs.getInt("TotalCoins", -1), 199);
    EXPECT_FALSE(prefs.hasKey("UnlokedItemDress2"));
    EXPECT_TRUE(posted().empty());
}

TEST_F(Looks, UnlockWithoutTheCoinsAndSelectOfALockedLookAreRefused) {
    prefs.setInt("TotalCoins", 50);
    InAppOffersHandler& store = open();
    store.showStore(1);
    store.nextItemBtnClicked();
    // Calling unlockItem directly skips unlockByCashClicked, so the refusal must come from
    // unlockItem itself. With 50 coins against a price of 100, a missing check would unlock the
    // look or take the balance to -50.
    store.unlockItem();  // a confirmation control's call, past the coin check
    store.SelectBtnClicked();
    EXPECT_FALSE(prefs.hasKey("UnlokedItemDress1"));
    EXPECT_FALSE(prefs.hasKey("SelectedItemDress"));
    EXPECT_EQ(prefs.getInt("TotalCoins", -1), 50);
    EXPECT_EQ(wornName("CharDress"), "LookA");
    EXPECT_TRUE(t.logged("it stays locked"));
    EXPECT_TRUE(t.logged("is locked; it can't be selected"));
}

TEST_F(Looks, BrowsingStopsAtBothEnds) {
    InAppOffersHandler& store = open();
    store.showStore(1);
    store.previousItemBtnClicked();
    EXPECT_EQ(store.currentStoreItemIndex, 0);
    // Two presses reach the last of the three looks at index 2; the other three must leave it
    // there instead of running past the end.
    for (int i = 0; i < 5; ++i) store.nextItemBtnClicked();
    EXPECT_EQ(store.currentStoreItemIndex, 2);
    EXPECT_FALSE(active("Store/Mother/Detailed/Next"));
    EXPECT_TRUE(active("Store/Mother/Detailed/Back"));
}

TEST_F(Looks, StoredSelectionOutsideTheLooksFallsBackToLookZero) {
    // One value lies above the valid range and one below it, so both bounds are tried. The dresses
    // have indices 0 to 2, the hair just 0.
    prefs.setInt("SelectedItemDress", 9);
    prefs.setInt("SelectedItemHair", -2);
    InAppOffersHandler& store = open();
    EXPECT_EQ(wornName("CharDress"), "LookA");
    EXPECT_EQ(wornName("CharHair"), "HairA");
    EXPECT_TRUE(t.logged("SelectedItemDress 9 is not one of the 3 looks"));
    store.showStore(1);
    // The store must also open on the fallback look, since using the stored 9 as an index would
    // point outside the three.
    EXPECT_EQ(store.currentStoreItemIndex, 0);
}

TEST_F(Looks, RememberedLooksAreWornAtTheNextSceneStart) {
    prefs.setInt("SelectedItemDress", 2);
    prefs.setInt("UnlokedItemDress2", 1);
    InAppOffersHandler& store = open();
    // Checked before the store is opened, so the dress can only have been put on by the scene's
    // start.
    EXPECT_EQ(wornName("CharDress"), "LookC");
    store.showStore(2);
    // Opening a look tab dresses the preview in every selected look.
    EXPECT_EQ(wornName("PrevDress"), "LookC");
    EXPECT_EQ(wornName("PrevHair"), "HairA");
}

TEST_F(Looks, CoinsTabShowsTheCashPanelWhereItWasAndTheVideoOfferPostsAtTheRequest) {
    prefs.setInt("TotalCoins", 40);
    InAppOffersHandler& store = open();
    store.showStore(1);
    EXPECT_FALSE(active("Store/Mother/Cash"));
    // Away from its tab the cash panel is both inactive and parked at x -1500. Its return to (10,
    // 20) shows that its original position was kept from before the move.
    EXPECT_EQ(find("Store/Mother/Cash")->getComponent<RectTransform>()->anchoredPosition, (Vec2{-1500, 0}));
    store.showStore(0);
    EXPECT_TRUE(active("Store/Mother/Cash"));
    EXPECT_FALSE(active("Store/Mother/Detailed"));
    EXPECT_EQ(find("Store/Mother/Cash")->getComponent<RectTransform>()->anchoredPosition, (Vec2{10, 20}));
    // The request passes the amount to the rewarded flow and posts the balance held at that
    // moment, 40. The coins arrive separately through addCash, giving 40 + 500 = 540.
    store.watchVideoCoins(500);
    EXPECT_EQ(fakes::only(calls, "AddCoins"), fakes::Journal{"AddCoinsOnVideoReward(500)"});
    EXPECT_EQ(posted(), fakes::Journal{"PostEvent(Watch_Video, 40, Click)"});
    store.addCash(500);
    EXPECT_EQ(prefs.getInt("TotalCoins", -1), 540);
}

TEST_F(Looks, ClosingRestoresThePlayAndTheDanceControlsOnlyInTheDisco) {
    InAppOffersHandler& store = open();
    store.showStore(1);
    // The main camera is already off at the second call. Remembering the active camera again here
    // would lose the one that closing has to switch back on.
    store.showStore(3);  // switching tabs keeps the remembered main camera
    store.closeBtnClicked();
    EXPECT_TRUE(active("GameCanvas"));
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_TRUE(active("GameCanvas/TouchPad"));
    EXPECT_FALSE(active("Store/StoreCamera"));
    EXPECT_FALSE(active("Store/Items"));
    EXPECT_FALSE(active("DanceUI"));

    // The disco's state is what differs between the two closings, so it decides whether the dance
    // controls appear.
    find("Disco")->setActive(true);
    store.showStore(1);
    store.closeBtnClicked();
    EXPECT_TRUE(active("DanceUI"));
}

}  // namespace
