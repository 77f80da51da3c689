// The promotion's display units and the internet check on the shipped Promotion object (taken out
// of the launch scene into a scene of its own, so no launch flow runs beside it).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/widgets/Text.h"
#include "promotion/CrossPromoBoxBannerController.h"
#include "promotion/CrossPromoCustomBannerController.h"
#include "promotion/CrossPromoInterstitialController.h"
#include "promotion/CrossPromotionController.h"
#include "promotion/InternetCheck.h"
#include "PromoFixture.h"
#include "support/FakePorts.h"

using namespace promo_test;
using engine::NetworkReachability;

namespace {

// A copy of the shipped assets whose lists the test writes, with a scene holding only the
// launch scene's Promotion object.
struct ShippedAssets {
    // Initialised before the constructor body, which copies into it. Each fixture thus has its own
    // asset tree, and a list written by one test can't reach another.
    fs::path root = testing_support::makeTempDir("promo-shipped");
    ShippedAssets() {
        fs::copy(engine::defaultAssetRoot(), root, fs::copy_options::recursive);
        nlohmann::json launch = nlohmann::json::parse(readFile(root / "scenes" / "StartupLoading.json"));
        nlohmann::json menu = nlohmann::json::parse(readFile(root / "scenes" / "MainMenu.json"));
        nlohmann::json objects = nlohmann::json::array();
        // Reading the name with an empty default skips objects that have none, where a plain
        // lookup could throw. Both loops look at the top level of their scene only.
        for (auto& object : launch["objects"])
            if (object.value("name", "") == "Promotion") objects.push_back(object);
        // A second object comes from the main menu, so the test scene holds this canvas beside the
        // launch scene's Promotion.
        for (auto& object : menu["objects"])
            if (object.value("name", "") == "PromotionIconCanvas") objects.push_back(object);
        writeFile(root / "scenes" / "PromoTest.json", nlohmann::json{{"objects", objects}}.dump());
        // Lists of the shipped folder stay unless a test writes its own.
    }
    ~ShippedAssets() {
        // The error_code form reports a failed removal without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path links() const { return root / "promo" / "CrossPromotion" / "AndroidLinks"; }
    // An empty folder puts the file directly into AndroidLinks, as the tests do for
    // CPDataDetails.json. Tests call this before open(), so the engine starts with their lists in
    // place.
    void write(const std::string& folder, const std::string& file, const std::string& body) const {
        writeFile(links() / folder / file, body);
    }
};

// The engine is held by pointer and made in open(), which gives a test time to change its assets
// first. Members are destroyed in reverse order, so the asset directory, declared first, is
// removed last.
struct PromotionUnits : ::testing::Test {
    ShippedAssets assets;
    std::unique_ptr<testing_support::TestEngine> t;
    fakes::Journal posted;
    std::unique_ptr<fakes::FakeAnalytics> analytics;
    std::vector<std::string> opened;

    // The order matters. The network state is set before the scene opens, so its first frame
    // already sees it, and the analytics fake exists before time runs, so an event of the first
    // frames, such as the dialog of an offline start, reaches posted. The 0.2 s run at the end
    // counts towards every delay measured from the scene's start.
    void open(NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork) {
        t = std::make_unique<testing_support::TestEngine>(assets.root, "promo-units");
        engine::networkStatus().setOverride(network);
        t->engine().app().subscribeOpenUrl([this](std::string_view a) { opened.emplace_back(a); });
        ASSERT_TRUE(t->engine().scenes().openNow("PromoTest"));
        analytics = std::make_unique<fakes::FakeAnalytics>(posted);
        real(0.2);
    }
    // Takes down in the reverse order of open(): the fake first, while the engine still exists,
    // then the engine, before the asset directory goes with the fixture.
    void TearDown() override {
        analytics.reset();
        t.reset();
    }
    void real(double seconds) { t->driver().advanceReal(seconds); }
    engine::GameObject* find(const std::string& path) { return t->engine().world().find(path); }
    // A missing object counts as inactive, so a false result alone doesn't show that the object
    // exists.
    bool active(const std::string& path) {
        engine::GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    // These three look up Instance on each call and dereference it, so they are for use after
    // open() has loaded the scene.
    CrossPromoInterstitialController& inters() { return *CrossPromoInterstitialController::Instance; }
    CrossPromoCustomBannerController& custom() { return *CrossPromoCustomBannerController::Instance; }
    CrossPromoBoxBannerController& box() { return *CrossPromoBoxBannerController::Instance; }
};

// Place numbers as the show calls take them and the banners report them. They don't run from left
// to right: the centre is 3, the left 4 and the right 5.
constexpr int BottomCenter = 3, BottomRight = 5, BottomLeft = 4;
const std::string kPage = "Promotion/InterstitialCanvas/Interstitial";

TEST_F(PromotionUnits, TheInterstitialClosesOnlyAfterItsCountdownAndAClickLeavesItUp) {
    open();
    inters().showInterstitialCrossPromotion();
    ASSERT_TRUE(active(kPage));
    auto* digits = find(kPage + "/Countdown/Digits")->getComponent<engine::Text>();
    EXPECT_EQ(digits->text, "3");
    real(1.0);
    EXPECT_EQ(digits->text, "2");
    real(1.0);
    EXPECT_EQ(digits->text, "1");
    // 1.0 + 1.0 + 0.9 makes 2.9 s, just short of the 3 s limit. The 0.15 s run further down brings
    // it to 3.05 s, just past it.
    real(0.9);
    inters().crossBtnClicked();
    EXPECT_TRUE(active(kPage)) << "before 3 s the close button does nothing";
    EXPECT_TRUE(active(kPage + "/Countdown"));
    inters().ClickIcon();
    EXPECT_TRUE(active(kPage)) << "a click leaves the page up";
    ASSERT_EQ(opened.size(), 1u);
    // One entry in all: neither showing the page nor the refused close press has posted anything.
    EXPECT_EQ(posted.size(), 1u);
    // Only the start of the event is compared, because the shipped list, not this test, decides
    // which game is on the page.
    EXPECT_NE(posted[0].find("PostEvent(Cross_Promo_Inters_Clicked, "), std::string::npos) << posted[0];
    real(0.15);
    EXPECT_FALSE(active(kPage + "/Countdown"));
    EXPECT_TRUE(active(kPage + "/CloseButton")) << "visible all along";
    inters().crossBtnClicked();
    EXPECT_FALSE(active(kPage));
    EXPECT_FALSE(inters().isShowingInterstitialCrossPromotion());
}

TEST_F(PromotionUnits, AOneGameListWithOnlyAClipPlaysItInTheBoxAndTheInterstitial) {
    // "NA" stands for a medium the game doesn't have. With icon and ad both absent, the clip is
    // all that either unit can show, so the checks don't depend on a random choice.
    const std::string only = list({game("Clip Only", "c", "NA", "NA", media("HarborRacer-clip.mp4"))});
    assets.write("BoxBannerLinks", "GenericBoxBannerCrossPromo.json", only);
    assets.write("Interstitial Links", "GenericInterstitialCrossPromotion.json", only);
    open();
    box().showBoxBannerCrossPromotion(BottomRight);
    EXPECT_TRUE(box().isShowingPromoObject());
    EXPECT_TRUE(box().videoPlayer->isPlaying());
    EXPECT_FALSE(box().BoxBannerGameIcon->gameObject()->activeSelf());
    EXPECT_EQ(box().BoxBannerMoveableObject->anchoredPosition, (engine::Vec2{-195, 165}));
    inters().showInterstitialCrossPromotion();
    EXPECT_TRUE(inters().videoPlayer->isPlaying());
    EXPECT_NEAR(inters().videoPlayer->clip().duration, 1.0, 0.15);
    EXPECT_FALSE(inters().InterstitialGameIcon->gameObject()->activeSelf());
    // The check above allows a clip of at most 1.15 s, so 1.5 s runs past its end and a player
    // that didn't loop would have stopped.
    real(1.5);
    EXPECT_TRUE(inters().videoPlayer->isPlaying()) << "the scene's player loops";
    EXPECT_GE(inters().videoPlayer->loopsCompleted(), 1);
}

TEST_F(PromotionUnits, WithVideoPhotoProbabilityTenAGameWithBothAlwaysPlaysItsClip) {
    assets.write("Interstitial Links", "GenericInterstitialCrossPromotion.json",
                 list({game("Both", "b", media("NightOwl-icon.png"), media("NightOwl-ad.jpg"), media("NightOwl-clip.mov"))}));
    assets.write("", "CPDataDetails.json", R"({"VideoPhotoProbability": 10, "StarredGamesProbability": 5})");
    open();
    // Repeated because one showing could pick the clip by luck. If the choice were even, twenty
    // clips in a row would come up about once in a million runs.
    for (int i = 0; i < 20; ++i) {
        inters().showInterstitialCrossPromotion();
        EXPECT_TRUE(inters().videoPlayer->isPlaying()) << i;
    }
}

TEST_F(PromotionUnits, AStarredPassWithoutAReadyStarredGameFallsBackToTheWholeList) {
    assets.write("BoxBannerLinks", "GenericBoxBannerCrossPromo.json",
                 list({game("Starred", "s", "NA", "NA", "NA", true), game("Plain", "p", media("PixelChef-icon.png"))}));
    assets.write("", "CPDataDetails.json", R"({"StarredGamesProbability": 10})");
    open();
    for (int i = 0; i < 10; ++i) {
        box().showBoxBannerCrossPromotion(0);
        EXPECT_EQ(box().currentIndex, 1);
        EXPECT_NE(box().BoxBannerGameIcon->sprite, nullptr);
    }
}

TEST_F(PromotionUnits, AFullWidthPlaceGetsAPairOfStandardBannersForAllAges) {
    assets.write("CustomBanners", "GenericCustomBannerPromo.json",
                 list({game("Ready", "r", media("CloudFarm-icon.png")), game("NoIcon", "n", "NA", media("CloudFarm-ad.jpg"))}));
    open();
    custom().showSmartBannerAlternativesPromo(BottomCenter);
    ASSERT_EQ(custom().allCustomBannerDetails.size(), 1u) << "the second finds no other game with a ready icon";
    CustomBannerDetails& banner = *custom().allCustomBannerDetails[0];
    EXPECT_EQ(banner.position, BottomRight);
    EXPECT_EQ(banner.dataIndex, 0);
    auto* rect = banner.gameObject()->getComponent<engine::RectTransform>();
    // An anchor of {1, 0} is the bottom right corner, so the position below lies 160 to the left
    // of it and 30 up.
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{1, 0}));
    EXPECT_EQ(rect->anchoredPosition, (engine::Vec2{-160, 30}));
    EXPECT_TRUE(active("Promotion/CustomBannerCanvas"));
    banner.clicked();
    // Comparing the whole journal also proves that showing the banner posted nothing.
    EXPECT_EQ(posted, (fakes::Journal{"PostEvent(CP_Custom_Std_Banner_Clicked, Ready, Click)"}));
    custom().HideCrossPromotion();
    real(0.02);
    EXPECT_FALSE(custom().isShowingCustomBannerPromo());
    EXPECT_FALSE(active("Promotion/CustomBannerCanvas"));
    // Ready is the only usable game. If the hidden banner still held it, this call would find none
    // and the count would be 0.
    custom().showStdBannerPromo(BottomLeft);
    EXPECT_EQ(custom().allCustomBannerDetails.size(), 1u) << "hidden banners free their games";
}

TEST_F(PromotionUnits, APairShowsTwoGamesAndChildrenGetOneCentred) {
    open();  // the shipped custom list: three games with icons
    custom().showSmartBannerAlternativesPromo(BottomCenter);
    ASSERT_EQ(custom().allCustomBannerDetails.size(), 2u);
    EXPECT_NE(custom().allCustomBannerDetails[0]->dataIndex, custom().allCustomBannerDetails[1]->dataIndex);
    EXPECT_EQ(custom().allCustomBannerDetails[1]->position, BottomLeft);
    // No time runs between this and the next showing, so the count of 1 below also proves that the
    // old pair is dropped without waiting for a frame.
    custom().HideCrossPromotion();
    CrossPromotionDetails::Instance->age_Group = Age_Group::Children;
    custom().showSmartBannerAlternativesPromo(BottomCenter);
    ASSERT_EQ(custom().allCustomBannerDetails.size(), 1u);
    EXPECT_EQ(custom().allCustomBannerDetails[0]->position, BottomCenter);
    // The centred banner is still up, so an unchanged count means that place 6 added nothing.
    custom().showSmartBannerAlternativesPromo(6);
    EXPECT_EQ(custom().allCustomBannerDetails.size(), 1u) << "other places get nothing";
}

TEST_F(PromotionUnits, TheIconRotatesOverGamesWithAReadyIconAndStaysAwayAfterTheCross) {
    assets.write("BoxBannerLinks", "GenericBoxBannerCrossPromo.json",
                 list({game("A", "a", media("CloudFarm-icon.png")), game("B", "b", "NA", media("CloudFarm-ad.jpg")),
                       game("C", "c", media("PixelChef-icon.png"))}));
    open();  // 0.2 s after the scene started
    CrossPromotionController& icon = *CrossPromotionController::Instance;
    ASSERT_EQ(icon.GameIcon.size(), 1u);
    engine::Image* image = icon.GameIcon[0].get();
    EXPECT_FALSE(icon.isShowing());
    // With the 0.2 s from open() this makes 1.05 s, just past the delay of 1 s. The 5 s steps
    // below then land at 6.05, 11.05 and 16.05 s, each shortly after a change of game.
    real(0.85);
    ASSERT_TRUE(icon.isShowing()) << "1 s after the start";
    std::vector<int> shown{icon.currentIndex};
    for (int i = 0; i < 3; ++i) {
        real(5);
        shown.push_back(icon.currentIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 0, 2})) << "B has no ready plain icon";
    EXPECT_EQ(image->sprite, (*PromoDataHandler::Instance->units(Cross_Promo_Type::Box))[2].simpleSprite);
    icon.ClickIcon();
    EXPECT_EQ(posted, (fakes::Journal{"PostEvent(Cross_Promotion_AD_Clicked, C, Click)"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("id=c"), std::string::npos);
    icon.HideCrossPromotion();
    // The icon returns 30 s after being hidden: it is still away at 29.9 s and back at 30.1 s. C,
    // at index 2, was the last game, so the next one wraps round to A at 0.
    real(29.9);
    EXPECT_FALSE(icon.isShowing());
    real(0.2);
    EXPECT_TRUE(icon.isShowing());
    EXPECT_EQ(icon.currentIndex, 0) << "the game after the one closed, wrapping";
    icon.closeCrossPromotion();
    // Longer than the 30 s after which a hidden icon returns, so this close is a lasting one. The
    // forced showing below takes effect at once, with no time run.
    real(40);
    EXPECT_FALSE(icon.isShowing()) << "closed until forced";
    icon.forceShowPromotion();
    EXPECT_TRUE(icon.isShowing());
}

TEST_F(PromotionUnits, TheInternetCheckCountsEachDropAndReturnOnce) {
    open(NetworkReachability::NotReachable);
    ASSERT_NE(find("NoInternetDialog"), nullptr) << "on the first frame offline";
    for (int i = 0; i < 3; ++i) {
        // Rounds 0 and 2 return over the local network and round 1 over carrier data, so both
        // kinds must count as a connection.
        engine::networkStatus().setOverride(i % 2 ? NetworkReachability::ReachableViaCarrierDataNetwork
                                                  : NetworkReachability::ReachableViaLocalAreaNetwork);
        real(0.1);
        EXPECT_EQ(find("NoInternetDialog"), nullptr);
        engine::networkStatus().setOverride(NetworkReachability::NotReachable);
        real(0.1);
        EXPECT_NE(find("NoInternetDialog"), nullptr);
    }
    // These local counts hide the fixture's opened, which holds the links.
    int opened = 0, closed = 0;
    for (const std::string& p : posted) {
        opened += p == "PostEvent(No_Internet_Opened, PromoTest, Select)";
        closed += p == "PostEvent(No_Internet_Closed, PromoTest, Select)";
    }
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(opened, 4) << "the start offline, then each of the three drops";
    // A second check removes its own object; the first stays in charge.
    engine::GameObject* other = t->engine().world().createObject("OtherCheck");
    other->addComponent<InternetCheck>();
    real(0.05);
    EXPECT_EQ(find("OtherCheck"), nullptr);
    // Still set after the second check has gone, so its removal didn't clear the shared pointer.
    ASSERT_TRUE(InternetCheck::Instance);
    // Switched off while the dialog is up and before the connection returns; otherwise the return
    // would close the dialog, as in the loop above.
    InternetCheck::Instance->isToCheckInternetConnection = false;
    engine::networkStatus().setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    real(0.1);
    EXPECT_NE(find("NoInternetDialog"), nullptr) << "switched off: nothing happens";
}

}  // namespace
