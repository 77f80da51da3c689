// The shipped garage scene, played headless: buying vehicles and colours, paging, painting, and
// the chosen vehicle reaching the gameplay scene. A small broken fixture shows bad data is logged.
#include <gtest/gtest.h>

#include <algorithm>

#include "levelplay/GameController.h"
#include "levelplay/GarageManager.h"
#include "levelplay/VehiclePaint.h"
#include "platform/audio/AudioListener.h"
#include "platform/widgets/Button.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Works the garage through its on-screen buttons, found by path, then reads back which objects are
// active, the texts and colours on them, and the stored preferences. Each fixture test has one
// engine, and open() has to run first because it stores the balance, loads the scene and hands out
// GarageManager::Instance. Tests that run several rounds either wipe the preferences between them
// or build a new engine per round, since a purchase leaves an ownership key behind. The last two
// tests load small fixture scenes and call the manager's methods directly, checking the log and
// what was stored.
constexpr int kVehicles = 4;

struct Garage : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "garage"};
    // These references are bound to parts of t, so t has to stay declared above them: members are
    // initialised in declaration order.
    Preferences& prefs = t.engine().prefs();
    HeadlessDriver& d = t.driver();

    // Stores the balance before loading, so the scene starts with it. Anything else a test needs
    // in the preferences, such as an owned colour, is set before this call. A second call in the
    // same test loads the scene again and overwrites only TotalCoins itself.
    GarageManager& open(int coins = 0) {
        prefs.setInt("TotalCoins", coins);
        EXPECT_TRUE(t.engine().scenes().openNow("Garage"));
        d.step();
        // The streamed part is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(t.errors.empty()) << t.errors.front();
        return *GarageManager::Instance;
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    bool active(const std::string& path) {
        GameObject* o = find(path);
        // A path that names nothing counts as inactive, so a false result does not show that the
        // object exists.
        return o && o->activeInHierarchy();
    }
    // Presses a button the way a player would: refused when it isn't on screen.
    void press(const std::string& path) {
        GameObject* o = find(path);
        // A failed ASSERT returns from press() only; the test that called it carries on with its
        // next line.
        ASSERT_TRUE(o) << path;
        ASSERT_TRUE(o->getComponent<Button>()->press()) << path;
    }
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    Color paint(int vehicle) { return find("Vehicles/Car" + std::to_string(vehicle))->getComponent<VehiclePaint>()->color; }
    Color swatch(int i) { return find("Canvas/Colors/Swatch" + std::to_string(i))->getComponent<Image>()->color; }
    // Returns -1 when no model is shown. With two shown the expectation fails and the higher index
    // is returned.
    int shownVehicle() {
        int shown = -1;
        for (int i = 0; i < kVehicles; ++i)
            if (active("Vehicles/Car" + std::to_string(i))) {
                EXPECT_EQ(shown, -1) << "two vehicles on the spot";
                shown = i;
            }
        return shown;
    }
    // Counts its presses from the vehicle on display now, so it reaches index only from vehicle 0,
    // where a freshly opened garage stands: for index 2 it presses twice, 0 to 1 to 2.
    void showVehicle(int index) {
        for (int i = 0; i < index; ++i) press("Canvas/NextButton");
        ASSERT_EQ(shownVehicle(), index);
    }
};

// --- vehicles ---

struct BuyCase {
    // Coins held when the scene loads. The price is not part of the case: it comes from the scene,
    // 3000 for the vehicle and 1500 for the colour.
    int balance;
    bool bought;
};

TEST_F(Garage, BuyingTheVehiclePricedThreeThousandNeedsThatMuchAndChangesNothingOtherwise) {
    // The edge lies at the price itself: 3000 buys and leaves 0, while 2999 is one coin short and
    // stays 2999.
    const BuyCase cases[] = {{5000, true}, {3000, true}, {2999, false}, {2000, false}, {0, false}};
    for (const BuyCase& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance));
        // A new engine per balance keeps the UnlockedVehicle2 key of a successful round away from
        // the next one, where the vehicle would otherwise already be owned.
        TestEngine e{defaultAssetRoot(), "garage-buy"};
        e.engine().prefs().setInt("TotalCoins", c.balance);
        ASSERT_TRUE(e.engine().scenes().openNow("Garage"));
        e.driver().step();
        World& w = e.engine().world();
        // The fixture's own helpers search the scene of t, so this test needs its own pair working
        // on e.
        auto pressIn = [&](const char* path) { ASSERT_TRUE(w.find(path)->getComponent<Button>()->press()) << path; };
        auto shown = [&](const char* path) { return w.find(path) && w.find(path)->activeInHierarchy(); };

        // Two steps from vehicle 0 lead to vehicle 2, the one for sale.
        pressIn("Canvas/NextButton");
        pressIn("Canvas/NextButton");
        ASSERT_TRUE(shown("Canvas/PurchaseButton"));
        EXPECT_EQ(w.find("Canvas/PurchaseButton/Label")->getComponent<Text>()->text, "Purchase\n3000$");
        EXPECT_FALSE(shown("Canvas/GoOnButtons"));
        pressIn("Canvas/PurchaseButton");
        // The purchase button only opens a question; the coins are tested and taken after
        // YesButton.
        ASSERT_TRUE(shown("DialogCanvas/PurchaseDialog"));
        pressIn("DialogCanvas/PurchaseDialog/YesButton");

        EXPECT_FALSE(shown("DialogCanvas/PurchaseDialog"));
        Preferences& p = e.engine().prefs();
        // The default of -1 tells a missing key from a balance of 0, which is the right result for
        // the 3000 round.
        EXPECT_EQ(p.getInt("TotalCoins", -1), c.bought ? c.balance - 3000 : c.balance);
        EXPECT_EQ(p.hasKey("UnlockedVehicle2"), c.bought);
        EXPECT_EQ(shown("DialogCanvas/PurchaseConfirmationDialog"), c.bought);
        EXPECT_EQ(shown("DialogCanvas/NotEnoughCoinsDialog"), !c.bought);
        EXPECT_EQ(shown("Canvas/GoOnButtons"), c.bought);
        EXPECT_EQ(shown("Canvas/PurchaseButton"), !c.bought);
        // The displayed balance has to follow the purchase at once: 5000 becomes 2000 without
        // reloading the scene.
        EXPECT_EQ(w.find("Canvas/CoinsText")->getComponent<Text>()->text, std::to_string(p.getInt("TotalCoins")));
        EXPECT_TRUE(e.errors.empty());
    }
}

// The purchase is decided by the coin manager's coin test (logged with the balance), without the
// failure jingle: the garage shows its own dialog instead.
TEST_F(Garage, APurchaseAsksTheCoinManagersCoinTest) {
    std::vector<std::string> sounds;
    // Subscribed once, ahead of the loop: both rounds append to the same list, which is why it is
    // cleared at the start of each.
    AudioListener::subscribe([&](const SoundPlayed& s) { sounds.push_back(s.clip.name()); });
    // The order matters because both rounds share one engine. 2999 buys nothing and leaves vehicle
    // 2 locked; with 3000 first, the second round would find it owned and have no purchase button
    // to press.
    for (int balance : {2999, 3000}) {
        SCOPED_TRACE(balance);
        t.lines.clear();
        sounds.clear();
        open(balance);
        showVehicle(2);
        press("Canvas/PurchaseButton");
        press("DialogCanvas/PurchaseDialog/YesButton");
        EXPECT_TRUE(t.logged("total Coins are : " + std::to_string(balance)));
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "FailureJingle"), 0);
        EXPECT_EQ(prefs.getInt("TotalCoins", -1), balance == 3000 ? 0 : balance);
    }
}

TEST_F(Garage, FreeAndOwnedVehiclesOfferTheWayOnAndLockedOnesTheirPrice) {
    prefs.setInt("UnlockedVehicle3", 1);
    open(100);
    // A null entry means the vehicle can be used as it is, so GoOnButtons is on and PurchaseButton
    // off. Any other entry is the exact label of the purchase button.
    const char* expected[kVehicles] = {nullptr, nullptr, "Purchase\n3000$", nullptr};  // 3 is owned
    for (int i = 0; i < kVehicles; ++i) {
        SCOPED_TRACE("vehicle " + std::to_string(i));
        ASSERT_EQ(shownVehicle(), i);
        EXPECT_EQ(active("Canvas/GoOnButtons"), expected[i] == nullptr);
        EXPECT_EQ(active("Canvas/PurchaseButton"), expected[i] != nullptr);
        // Comparing a std::string with a null pointer is undefined, so the label is checked for
        // locked vehicles only.
        if (expected[i]) {
            EXPECT_EQ(text("Canvas/PurchaseButton/Label"), expected[i]);
        }
        press("Canvas/NextButton");
    }
    // Only the flag set above: free vehicles write nothing.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(prefs.hasKey("UnlockedVehicle" + std::to_string(i)));
    // Having coins doesn't matter for a vehicle already owned: no coins change hands.
    EXPECT_EQ(prefs.getInt("TotalCoins"), 100);
}

TEST_F(Garage, PagingWrapsAroundInBothDirectionsAndPutsTheVehicleOnTheDisplaySpot) {
    GarageManager& g = open();
    struct Step {
        const char* button;
        int shown;
    };
    // Each step starts where the one before ended: 0 back to 3, 2, then forward to 3, 0, 1, and
    // back to 0. That crosses the end of the list once in each direction.
    const Step steps[] = {{"Canvas/PrevButton", 3}, {"Canvas/PrevButton", 2}, {"Canvas/NextButton", 3},
                          {"Canvas/NextButton", 0}, {"Canvas/NextButton", 1}, {"Canvas/PrevButton", 0}};
    const Vec3 spot = find("DisplaySpot")->transform().position();
    EXPECT_EQ(shownVehicle(), 0);
    for (const Step& s : steps) {
        press(s.button);
        ASSERT_EQ(shownVehicle(), s.shown) << s.button;
        EXPECT_EQ(g.selectedCarIndex, s.shown);
        EXPECT_EQ(find("Vehicles/Car" + std::to_string(s.shown))->transform().position(), spot);
    }
}

TEST_F(Garage, DisplayModelsAreHeldStillOnTheirSpot) {
    open();
    for (int i = 0; i < kVehicles; ++i) {
        // Only one model is on display, yet all four are checked: the lookup by path finds
        // inactive objects too.
        auto* body = find("Vehicles/Car" + std::to_string(i))->getComponent<Rigidbody>();
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->isKinematic);
        EXPECT_FALSE(body->useGravity);
    }
    const Vec3 before = find("Vehicles/Car0")->transform().position();
    // A body still driven by gravity would have left its starting position within this second.
    d.advanceGame(1);
    EXPECT_EQ(find("Vehicles/Car0")->transform().position(), before);
}

// --- colours ---

TEST_F(Garage, OwnedColoursPaintTheShownModelAndColourZeroRestoresItsOwn) {
    prefs.setInt("VehicleColorPref3", 1);
    open();
    showVehicle(1);
    // Remembered before painting, because Swatch0 stands for the model's own paint and not for a
    // colour that could be read from the swatch.
    const Color own = paint(1);
    // If the two colours were equal, the paint checks below would pass without any painting.
    ASSERT_NE(own, swatch(3));
    press("Canvas/Colors/Swatch3");
    EXPECT_EQ(paint(1), swatch(3));
    EXPECT_TRUE(active("Canvas/Colors/Swatch3/Selected"));
    EXPECT_FALSE(active("Canvas/ColorPurchaseDialog"));
    press("Canvas/Colors/Swatch0");
    EXPECT_EQ(paint(1), own);
    EXPECT_TRUE(active("Canvas/Colors/Swatch0/Selected"));
    EXPECT_FALSE(active("Canvas/Colors/Swatch3/Selected"));
    // The other models keep their paint.
    EXPECT_NE(paint(0), swatch(3));
}

TEST_F(Garage, SwatchesShowTheirPriceTagsUntilOwned) {
    prefs.setInt("VehicleColorPref4", 1);
    open();
    const bool tagShown[] = {false, true, true, true, false, true};  // 0 is free, 4 is owned
    for (int i = 0; i < 6; ++i) {
        std::string s = "Canvas/Colors/Swatch" + std::to_string(i);
        EXPECT_EQ(active(s + "/PriceTag"), tagShown[i]) << s;
        // Nothing is marked as selected on opening, not even the free colour or the owned one.
        EXPECT_FALSE(active(s + "/Selected")) << s;
    }
    EXPECT_EQ(text("Canvas/Colors/Swatch5/PriceTag"), "2000");
}

TEST_F(Garage, ALockedColourIsOfferedAndPaintsOnlyOnceBought) {
    const BuyCase cases[] = {{1500, true}, {1499, false}};
    for (const BuyCase& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.balance));
        // The first round leaves VehicleColorPref4 behind, which would make the colour owned in
        // the second. Wiping has to come before open(), which writes the new balance.
        prefs.deleteAll();
        open(c.balance);
        const Color own = paint(0);
        press("Canvas/Colors/Swatch4");  // 1500 coins
        ASSERT_TRUE(active("Canvas/ColorPurchaseDialog"));
        EXPECT_EQ(text("Canvas/ColorPurchaseDialog/BuyButton/Label"), "Purchase\n1500$");
        // Pressing a locked swatch opens the offer but gives no preview on the model.
        EXPECT_EQ(paint(0), own);
        // Closes the colour offer and leads to the same yes/no dialog that vehicles use, so
        // YesButton must act on the colour this time.
        press("Canvas/ColorPurchaseDialog/BuyButton");
        EXPECT_FALSE(active("Canvas/ColorPurchaseDialog"));
        press("DialogCanvas/PurchaseDialog/YesButton");
        EXPECT_EQ(prefs.getInt("TotalCoins"), c.bought ? 0 : c.balance);
        EXPECT_EQ(prefs.hasKey("VehicleColorPref4"), c.bought);
        EXPECT_EQ(paint(0), c.bought ? swatch(4) : own);
        EXPECT_EQ(active("Canvas/Colors/Swatch4/PriceTag"), !c.bought);
        EXPECT_EQ(active("DialogCanvas/NotEnoughCoinsDialog"), !c.bought);
        // A colour is owned for every vehicle.
        if (c.bought) {
            press("Canvas/NextButton");
            press("Canvas/Colors/Swatch4");
            EXPECT_FALSE(active("Canvas/ColorPurchaseDialog"));
            EXPECT_EQ(paint(1), swatch(4));
        }
    }
}

// --- leaving ---

struct LeaveCase {
    const char* button;
    // The scene name stored under SceneToLoad. The scene that opens directly after the press is
    // Loading in each case.
    const char* target;
    bool storesVehicle;
};

TEST_F(Garage, LeavingStoresTheShownVehicleOnlyOnTheWayToPlay) {
    const LeaveCase cases[] = {{"Canvas/GoOnButtons/LevelSelectionButton", "LevelSelection", true},
                               {"Canvas/GoOnButtons/PlayButton", "GamePlay", true},
                               {"Canvas/BackButton", "MainMenu", false}};
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.button);
        // Removes the SelectedVehicle stored by the earlier rounds, which the BackButton round
        // would otherwise still find.
        prefs.deleteAll();
        open();
        // Vehicle 1 is free, so GoOnButtons stays on screen and its buttons accept a press. Its
        // index also differs from the starting 0.
        press("Canvas/NextButton");
        press(c.button);
        // The preferences are already written when the press returns; the scene change is checked
        // after the next frame.
        EXPECT_EQ(prefs.getString("SceneToLoad"), c.target);
        EXPECT_EQ(prefs.hasKey("SelectedVehicle"), c.storesVehicle);
        if (c.storesVehicle) {
            EXPECT_EQ(prefs.getInt("SelectedVehicle", -1), 1);
        }
        d.step();
        EXPECT_EQ(t.engine().scenes().activeSceneName(), "Loading");
    }
}

TEST_F(Garage, TheChosenVehicleIsTheOneTheLevelPlaces) {
    open();
    press("Canvas/NextButton");  // vehicle 1, free
    press("Canvas/GoOnButtons/PlayButton");
    // The way to the level leads through the Loading scene, so this waits for up to 600 frames.
    ASSERT_TRUE(d.stepUntil([&] { return t.engine().scenes().activeSceneName() == "GamePlay"; }, 60 * 10));
    d.step();
    ASSERT_TRUE(GameController::Instance);
    GameController& gc = *GameController::Instance;
    ASSERT_TRUE(gc.currentVehicle);
    // Index 1 is the model Car1 in the garage but the object named Car in the level; the stored
    // index is what links them.
    EXPECT_EQ(gc.currentVehicle->name(), "Car");
    EXPECT_TRUE(gc.currentVehicle->activeInHierarchy());
    EXPECT_FALSE(find("Player")->activeSelf());
}

// --- bad data ---

TEST(GarageData, BrokenEntriesAreLoggedAndNothingBreaks) {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures", "garage-broken"};
    t.engine().prefs().setInt("TotalCoins", 10);
    ASSERT_TRUE(t.engine().scenes().openNow("BrokenGarage"));
    t.driver().step();
    GarageManager& g = *GarageManager::Instance;
    EXPECT_TRUE(t.logged("vehicle 1 has no carModel"));
    EXPECT_TRUE(t.logged("vehicle 0 ('Model') has no VehiclePaint"));
    EXPECT_TRUE(t.logged("colour 1 needs a swatch image"));
    // Paging over the missing model, painting outside the colours, buying a colour never offered.
    for (int i = 0; i < 3; ++i) g.selectCarNextBtn();
    // The fixture has colours 0 and 1, so 7 and -1 fall outside on either side, while 1 is in
    // range but is the entry without a swatch image.
    g.paintVehicle(7);
    EXPECT_TRUE(t.logged("paintVehicle(7) names none of the 2 colours"));
    g.paintVehicle(-1);
    g.paintVehicle(1);
    g.purchaseColor();
    g.purchaseDialogYesBtn();
    g.startGamePlay();
    // With two entries the three presses went 0, 1, 0, 1, ending on the vehicle without a model.
    // Its index is stored all the same.
    EXPECT_EQ(t.engine().prefs().getInt("SelectedVehicle", -1), 1);
}

TEST(GarageData, AGarageWithoutVehiclesShowsNothingAndStillLeaves) {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures", "garage-empty"};
    ASSERT_TRUE(t.engine().scenes().openNow("EmptyGarage"));
    t.driver().step();
    GarageManager& g = *GarageManager::Instance;
    EXPECT_TRUE(t.logged("carsArray is empty"));
    g.selectCarNextBtn();
    g.selectCarPrevBtn();
    g.purchaseVehicle();
    g.purchaseDialogYesBtn();
    g.paintVehicle(0);
    g.startLevelSelection();
    // With no vehicles there is no count to wrap by, so paging has to leave the index at 0, and
    // that 0 is what gets stored.
    EXPECT_EQ(t.engine().prefs().getInt("SelectedVehicle", -1), 0);
    // This test never sets a balance, so a TotalCoins key could only come from the purchase calls
    // above.
    EXPECT_FALSE(t.engine().prefs().hasKey("TotalCoins"));
}

}  // namespace
