// The second network's manager on the simulated network: nothing before the SDK has started, the
// full-screen units' back-off in game time, rewards raised once and only when watched, the port
// the facade uses, app-open readiness, and the banner units' status table and retries.
#include <gtest/gtest.h>

#include <cmath>

#include "SimulatedNetworks.h"
#include "ads/AdsHandler.h"
#include "ads/AppLovinManager.h"
#include "ads/BannerVisibilityManager.h"
#include "ports/Port.h"
#include "ports/SecondNetworkAds.h"

using namespace engine;
using Trellis::AdmobBanner;
using Trellis::AppLovinManager;
using Trellis::BannerPreLoadSetting;
using Size = AdmobBanner::BannerSize;
using Position = AdmobBanner::BannerPosition;
using Name = AppLovinManager::Ad_Type_Name;

namespace {

// Runs the manager against a simulated clock and ad network, then judges it by the times of its
// load requests, its readiness answers and what is on screen. A test steers how a kind of ad unit
// behaves, creates the manager, advances real time past the SDK start and the answers, and reads
// the results. Steering has to come before the answer it is meant to affect, because a load fills
// or fails by the setting in force when its answer arrives. The table-driven tests build a
// separate set of networks per case, so load times and counts start from nothing each time.
struct Manager : simulated::Networks, ::testing::Test {
    AppLovinManager* make() { return w.createObject("AppLovinManager")->addComponent<AppLovinManager>(); }
    static BannerPreLoadSetting slot(Size size, Position position) {
        BannerPreLoadSetting s;
        s.bannerSize = size;
        s.bannerPosition = position;
        return s;
    }
    // Gaps in real time between consecutive loads.
    static std::vector<double> gaps(const std::vector<double>& at) {
        // Rounding to a tenth of a second absorbs the clock's step size, so the result can be
        // compared exactly with whole numbers. Fewer than two loads give an empty list.
        std::vector<double> g;
        for (std::size_t i = 1; i < at.size(); ++i) g.push_back(std::round((at[i] - at[i - 1]) * 10) / 10);
        return g;
    }
};

TEST_F(Manager, NothingLoadsOrIsReadyBeforeTheSdkHasStarted) {
    AppLovinManager* m = make();
    EXPECT_TRUE(loads(AdNetwork::Second, AdKind::Interstitial, simulated::kInterstitial).empty());
    EXPECT_FALSE(m->IsInterstitialReady());
    EXPECT_FALSE(m->IsRewardedReady());
    // The table has its three units in a fixed order even before the SDK starts; the size is
    // asserted first because the next lines index into it.
    ASSERT_EQ(m->adStatusList.size(), 3u);
    EXPECT_EQ(m->adStatusList[0].adUnitId, simulated::kBanner1);
    EXPECT_EQ(m->adStatusList[1].adUnitId, simulated::kBanner2);
    EXPECT_EQ(m->adStatusList[2].adUnitId, simulated::kMrec);
    d.advanceReal(2);  // started after 0.5 s, loaded 1 s later
    EXPECT_TRUE(m->IsInterstitialReady());
    EXPECT_TRUE(m->IsRewardedReady());
    EXPECT_EQ(ports::get<ports::SecondNetworkAds>(), m);
}

// Each answer comes 1 s of real time after its request, so a gap is 1 s plus the back-off in game time.
struct BackOffCase {
    const char* name;
    AdKind kind;
    const char* id;
    double timeScale;
    int failures;
    // Expected seconds between one load and the next: the first failure gives 1 + 2 = 3, the
    // second 1 + 4 = 5, and from the sixth on 1 + 64 = 65.
    std::vector<double> gaps;
};

TEST_F(Manager, FailedFullScreenLoadsRetryWithBackOffInGameTime) {
    const std::vector<BackOffCase> cases = {
        {"interstitial: 2, 4, 8, 16, 32, 64, then 64 s", AdKind::Interstitial, simulated::kInterstitial, 1, 8,
         {3, 5, 9, 17, 33, 65, 65}},
        {"rewarded: the same with its own count", AdKind::Rewarded, simulated::kRewarded, 1, 3, {3, 5}},
        {"at time scale 0.01 a 2 s wait is 200 s of real time", AdKind::Interstitial, simulated::kInterstitial, 0.01, 2,
         {201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's own networks, so each case has its own clock, time scale and list of
        // loads.
        simulated::Networks n;
        n.sim.steer(AdNetwork::Second, c.kind).fill = false;
        // Only the back-off follows game time: at 0.01 a 2 s wait lasts 200 s of real time, while
        // the answer still takes 1 s, hence the gap of 201.
        n.t.engine().time().timeScale = c.timeScale;
        n.w.createObject("AppLovinManager")->addComponent<AppLovinManager>();
        // Bounded: the last expected load plus its answer.
        double total = 2;
        for (double g : c.gaps) total += g;
        n.d.advanceReal(total + 0.5);
        auto at = n.loads(AdNetwork::Second, c.kind, c.id);
        // Drops loads beyond the expected ones. Taking the minimum matters because resizing
        // upwards would pad a short list with zero times instead of leaving gaps missing.
        at.resize(std::min<std::size_t>(at.size(), c.gaps.size() + 1));
        EXPECT_EQ(gaps(at), c.gaps);
    }
}

TEST_F(Manager, ALoadResetsTheBackOffAndAClosedAdIsReplacedAtOnce) {
    sim.steer(AdNetwork::Second, AdKind::Interstitial).fill = false;
    AppLovinManager* m = make();
    d.advanceReal(0.5 + 3 + 5 + 1);  // three failures: the next load waits 8 s
    EXPECT_EQ(m->retryAttempt, 3);
    sim.steer(AdNetwork::Second, AdKind::Interstitial).fill = true;
    // The pending 8 s wait plus 1 s for the answer, which now fills.
    d.advanceReal(9);
    ASSERT_TRUE(m->IsInterstitialReady());
    EXPECT_EQ(m->retryAttempt, 0);

    // Through the port the facade uses; closed after 5 s, the next load is asked at once and fails.
    sim.steer(AdNetwork::Second, AdKind::Interstitial).fill = false;
    // Counted before the show, so the check below sees only loads caused by the closing.
    const std::size_t before = loads(AdNetwork::Second, AdKind::Interstitial, simulated::kInterstitial).size();
    ports::get<ports::SecondNetworkAds>()->ShowInterstitial();
    d.step();
    ASSERT_TRUE(sim.adOnScreen());
    EXPECT_EQ(sim.adOnScreen()->adUnitId, simulated::kInterstitial);
    d.advanceReal(6);
    EXPECT_FALSE(sim.adOnScreen());
    // Timed to catch exactly two loads: the reload goes out about 5 s after the show, fails at 6
    // and is repeated at 8. The next would come near 13, after this ends at about 9.5.
    d.advanceReal(3.5);
    auto at = loads(AdNetwork::Second, AdKind::Interstitial, simulated::kInterstitial);
    ASSERT_EQ(at.size(), before + 2) << "the reload when it closed, then one 2 s after its failure";
    EXPECT_NEAR(at[before + 1] - at[before], 3, 0.05);
}

TEST_F(Manager, ARewardRaisesTheCompletionEventOnceOnlyWhenWatched) {
    struct Case {
        const char* name;
        WatchBehaviour player;
        int events;
    };
    for (const Case& c : {Case{"watched to the end", WatchBehaviour::Watch, 1},
                          Case{"closed early", WatchBehaviour::CloseEarly, 0}}) {
        SCOPED_TRACE(c.name);
        simulated::Networks n;
        int events = 0;
        Trellis::AdsHandler::rewardedVideoCompletionEvent().AddListener([&] { ++events; });
        n.sim.steer(AdNetwork::Second, AdKind::Rewarded).watch = c.player;
        n.w.createObject("AppLovinManager")->addComponent<AppLovinManager>();
        // Covers the 0.5 s start and the 1 s load, so the rewarded ad is ready to show.
        n.d.advanceReal(2);
        auto* port = ports::get<ports::SecondNetworkAds>();
        ASSERT_TRUE(port->IsRewardedReady());
        port->ShowRewarded();
        n.d.advanceReal(6);
        EXPECT_FALSE(n.sim.adOnScreen());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(n.loads(AdNetwork::Second, AdKind::Rewarded, simulated::kRewarded).size(), 2u)
            << "the next one is loaded when the ad closes";
        // Extra time to catch a completion event raised late or a second time.
        n.d.advanceReal(2);
        EXPECT_EQ(events, c.events) << "nothing later";
    }
}

TEST_F(Manager, AppOpenReadinessLoadsWhenNotReadyAndAShowOnScreenIsNotRepeated) {
    sim.steer(AdNetwork::Second, AdKind::AppOpen).fill = false;
    AppLovinManager* m = make();
    d.advanceReal(2);
    const std::size_t before = loads(AdNetwork::Second, AdKind::AppOpen, simulated::kAppOpen).size();
    EXPECT_EQ(before, 1u) << "failures are not retried by themselves";
    // Asking is not a pure query: when no ad is ready the call itself requests one, which the next
    // line counts.
    EXPECT_FALSE(m->IsAppOpenReady());
    EXPECT_EQ(loads(AdNetwork::Second, AdKind::AppOpen, simulated::kAppOpen).size(), before + 1);

    // The load on its way answers as the unit says when the answer comes: it fills.
    sim.steer(AdNetwork::Second, AdKind::AppOpen).fill = true;
    // Keeps the ad on screen until the test finishes it, so the second show happens while the
    // first is still up.
    sim.steer(AdNetwork::Second, AdKind::AppOpen).watch = WatchBehaviour::Wait;
    d.advanceReal(1.5);
    ASSERT_TRUE(m->IsAppOpenReady());
    m->ShowAppOpenAd();
    d.step(2);
    ASSERT_TRUE(m->isAppOpenShowing);
    // The request count is the evidence that the second show did nothing.
    const auto lines = sim.requests().size();
    m->ShowAppOpenAd();  // nothing: one is on screen
    d.step(2);
    EXPECT_EQ(sim.requests().size(), lines);
    EXPECT_TRUE(sim.finishAdOnScreen(true));
    d.step(2);
    EXPECT_FALSE(m->isAppOpenShowing);
    EXPECT_EQ(loads(AdNetwork::Second, AdKind::AppOpen, simulated::kAppOpen).size(), before + 2)
        << "loaded again when it closed";
}

TEST_F(Manager, StartingBannersGoToTheFirstStripSlotsAndTheFirstBoxSlot) {
    auto* holder = w.createObject("Banners");
    // Inactive while the slots are filled in, so the list is complete when the component becomes
    // active, and that happens before the ad manager is created.
    holder->setActive(false);
    auto* bannerManager = holder->addComponent<Trellis::BannerVisibilityManager>();
    bannerManager->allBannersSetting = {slot(Size::IABBoxBanner, Position::Center), slot(Size::Banner, Position::TopCenter),
                                  slot(Size::SmartBanner, Position::BottomCenter), slot(Size::Banner, Position::BottomLeft),
                                  slot(Size::IABBoxBanner, Position::TopLeft)};
    holder->setActive(true);
    AppLovinManager* m = make();
    d.advanceReal(2);
    const auto& b1 = *m->GetAdStatusByType(Name::Banner_1);
    const auto& b2 = *m->GetAdStatusByType(Name::Banner_2);
    const auto& box = *m->GetAdStatusByType(Name::MREC);
    EXPECT_EQ(b1.currentSetting.bannerPosition, Position::TopCenter);
    EXPECT_EQ(b2.currentSetting.bannerSize, Size::SmartBanner);
    EXPECT_EQ(b2.currentSetting.bannerPosition, Position::BottomCenter);
    EXPECT_EQ(box.currentSetting.bannerPosition, Position::Center);
    EXPECT_TRUE(b1.isLoaded && b2.isLoaded && box.isLoaded);
    EXPECT_TRUE(m->IsAdAvailable(slot(Size::IABBoxBanner, Position::Center)));
    // Availability compares the position too: the one box unit was made for the centre, so the
    // second box slot has none.
    EXPECT_FALSE(m->IsAdAvailable(slot(Size::IABBoxBanner, Position::TopLeft)));
    EXPECT_EQ(m->GetReadyAd(slot(Size::Banner, Position::BottomLeft)), nullptr) << "further slots get none";

    // The box at `Center` is shown at the top centre on this network.
    m->GetReadyAd(slot(Size::IABBoxBanner, Position::Center))->ShowAd();
    d.step();
    EXPECT_EQ(banners(), (std::vector<std::string>{"second 300x250 at top centre"}));
    m->HideAllBannersMREC();
    d.step();
    EXPECT_TRUE(sim.bannersOnScreen().empty());
}

TEST_F(Manager, ABannerUnitGivesUpAfterFiveReloadsUntilItIsCreatedAgain) {
    sim.steer(AdNetwork::Second, AdKind::Banner).fill = false;
    AppLovinManager* m = make();
    d.advanceReal(1);
    const auto s = slot(Size::Banner, Position::BottomRight);
    m->createBanner(s, Name::Banner_1);
    // Loads go out at 0, 1, 2, 3, 4 and 5 s and the last fails at 6, so the remaining 4 s show
    // that no seventh follows.
    d.advanceReal(10);  // six answers, 1 s apart
    auto& unit = *m->GetAdStatusByType(Name::Banner_1);
    EXPECT_EQ(loads(AdNetwork::Second, AdKind::Banner, simulated::kBanner1).size(), 6u) << "the creation and 5 reloads";
    // Counts failed answers, including the last one, which brings no reload; that is why it is 6
    // and not 5.
    EXPECT_EQ(unit.attemptsToLoad, 6);
    EXPECT_FALSE(unit.isLoaded);
    EXPECT_FALSE(m->IsAdAvailable(s));
    // Not available: offered for creation again, created or not.
    EXPECT_EQ(m->GetNonReadyAd(s, false), m->GetAdStatusByType(Name::Banner_2));
    // With false the answer was Banner_2, which this test has not created; with true it is
    // Banner_1, already made for this place but failed.
    EXPECT_EQ(m->GetNonReadyAd(s, true), &unit);

    sim.steer(AdNetwork::Second, AdKind::Banner).fill = true;
    // Creating the unit again clears its count and starts a new load in the same table entry, so
    // the reference taken earlier still shows its state.
    m->createBanner(s, Name::Banner_1);
    EXPECT_EQ(unit.attemptsToLoad, 0);
    d.advanceReal(1.5);
    EXPECT_TRUE(unit.isLoaded);
    EXPECT_TRUE(m->IsAdAvailable(s));
    EXPECT_EQ(m->GetReadyAd(s), &unit);
    // A box slot's ready unit is the MREC whatever its state.
    EXPECT_EQ(m->GetReadyAd(slot(Size::IABBoxBanner, Position::TopLeft)), m->GetAdStatusByType(Name::MREC));
}

}  // namespace
