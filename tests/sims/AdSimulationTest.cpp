// The simulated networks behave like the SDKs: asynchronous answers after a latency, unknown ids
// that never fill, expiry on the local clock, shows that open or fail, rewards only when watched,
// banner views with a lifecycle, initialisation after a delay, the consent service's regions and
// forms, callbacks never inside the caller, and the configuration recorded with each request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/sims/AdSimulation.h"
#include "support/TestEngine.h"

namespace {

using namespace engine;
using testing_support::TestEngine;

// Resolves a fixture folder below the test directory given by the TRELLIS_TEST_DIR macro. The name
// picks the behaviour data a test starts from: "empty", "bad" or "broken".
std::filesystem::path fixtures(const char* name) {
    return std::filesystem::path(TRELLIS_TEST_DIR) / "sims" / "fixtures" / name;
}

// An engine whose asset folder has no behaviour asset: the simulation's defaults, set per test.
struct Sim {
    // Members are initialised in the order they are declared, so the engine exists before
    // adSimulation() is asked for the current engine's simulation. With the two swapped, the
    // reference would be taken before this engine was there.
    TestEngine t{fixtures("empty"), "sims"};
    AdSimulation& sim = adSimulation();
    std::vector<std::string> lines;
    Sim() {
        // The listener holds this, so a Sim has to stay where it was built: a copy's own lines
        // would receive nothing from this subscription.
        sim.subscribe([this](const std::string& line) { lines.push_back(line); });
    }
    void realSeconds(double s) { t.driver().advanceReal(s); }
    void frame() { t.driver().step(); }
    // Unscaled time keeps measurements in real seconds even when a test changes the time scale.
    double now() const { return Context::current()->time().unscaledTime; }
    // Steps until `done`, at most `seconds` of real time; the real time it took.
    double until(const std::function<bool()>& done, double seconds = 30) {
        const double start = now();
        // The limit is turned into frames at 60 to the second, so the default 30 seconds allows
        // 1800 steps. Running out of steps is not reported here: the caller still gets the elapsed
        // time and has to check its own condition.
        t.driver().stepUntil(done, static_cast<std::uint64_t>(seconds * 60));
        return now() - start;
    }
    // Looks for a fragment anywhere in a line, over all lines since the Sim was built. A match may
    // therefore come from an earlier step of the same test.
    bool saw(const std::string& fragment) const {
        for (const auto& l : lines)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
};

// Loads an interstitial of the first network and keeps what the answer brought.
struct FirstLoad {
    // Kept apart from ad and error, so that a test can tell an answer still on its way from one
    // that has come.
    bool answered = false;
    std::shared_ptr<InterstitialAd> ad;
    std::optional<AdError> error;
    void start(const std::string& id) {
        // The callback writes through this, so a FirstLoad must stay alive and in place until its
        // answer arrives. The tests let enough time pass for that before the object goes out of
        // scope.
        firstNetwork().loadInterstitial(id, AdRequest{}, [this](std::shared_ptr<InterstitialAd> a, std::optional<AdError> e) {
            answered = true;
            ad = std::move(a);
            error = std::move(e);
        });
    }
};

// Every event of a first-network ad, in order.
template <class Ad>
std::vector<std::string>& record(Ad& ad, std::vector<std::string>& events) {
    // The handlers keep a reference to the caller's vector, which has to outlive every event of
    // the ad. They are assigned, not added, so they replace earlier handlers, and events raised
    // before this call are missed. Rewards are not covered: those go to the callback given to
    // show().
    ad.events.onAdFullScreenContentOpened = [&events] { events.push_back("opened"); };
    ad.events.onAdFullScreenContentClosed = [&events] { events.push_back("closed"); };
    ad.events.onAdFullScreenContentFailed = [&events](const AdError& e) { events.push_back("failed: " + e.message); };
    ad.events.onAdImpressionRecorded = [&events] { events.push_back("impression"); };
    return events;
}

// --- latency and fill ---

TEST(AdSimulationTest, AnswersArriveAfterTheUnitsLatencyInRealTimeWhateverTheTimeScale) {
    struct Case {
        float latency;
        double timeScale;
    } cases[] = {{1.5f, 1}, {0.25f, 1}, {2, 0.01}, {0, 1}};
    for (const Case& c : cases) {
        Sim s;
        s.t.engine().setTimeScale(c.timeScale);
        // Steered before the load starts. In the third case the answer is due after 2 real
        // seconds; counted in time scaled by 0.01 it would need 200, far past the 30 seconds that
        // until() allows.
        s.sim.steer(AdNetwork::First, AdKind::Interstitial).latency = c.latency;
        FirstLoad load;
        load.start("ca-inter");
        const double took = s.until([&] { return load.answered; });
        // An answer cannot come sooner than the next frame, so a latency of 0 is expected after
        // 1/60 s. The tolerance is one frame, because a due time may fall between two frames, plus
        // a little for rounding.
        EXPECT_NEAR(took, std::max<double>(c.latency, 1.0 / 60), 1.0 / 60 + 1e-9) << c.latency;
        EXPECT_TRUE(load.ad) << c.latency;
    }
}

TEST(AdSimulationTest, PlaceholderAndEmptyIdsNeverFillWhileRealIdsOfTheSameKindDo) {
    Sim s;
    for (const std::string id : {"ADMOB_INSTERSTITIAL_ID", "ADMOB_INSTERSTITIAL_ID_2", "ADMOB_APP_OPEN_ID", "", "ca-real"}) {
        FirstLoad load;
        load.start(id);
        s.until([&] { return load.answered; });
        const bool known = id == "ca-real";
        EXPECT_EQ(bool(load.ad), known) << id;
        // Exactly one of ad and error is expected. This one is an ASSERT because the message is
        // read through error just below.
        ASSERT_EQ(load.error.has_value(), !known) << id;
        if (!known) {
            EXPECT_EQ(load.error->message, "unknown ad unit id") << id;
        }
    }
    // The second network answers an unknown id the same way.
    std::vector<std::string> failed;
    secondNetwork().callbacks.onSdkInitialized = [](const SdkConfiguration&) {};
    secondNetwork().initializeSdk();
    // Initialisation has to be complete before the load. Otherwise the failure would be about the
    // uninitialised SDK and would say nothing about the id.
    s.realSeconds(1);
    secondNetwork().callbacks.rewarded.onAdLoadFailed = [&](const std::string& id, const MaxErrorInfo& e) {
        failed.push_back(id + ": " + e.message);
    };
    secondNetwork().loadRewardedAd("APPLOVIN_REWARDED_ID");
    s.realSeconds(2);
    EXPECT_EQ(failed, std::vector<std::string>{"APPLOVIN_REWARDED_ID: unknown ad unit id"});
    EXPECT_FALSE(secondNetwork().isRewardedAdReady("APPLOVIN_REWARDED_ID"));
}

TEST(AdSimulationTest, NoFillFromNowOnReachesLoadsOnTheirWayAndCanBeLimitedToOneId) {
    Sim s;
    FirstLoad onItsWay, other;
    onItsWay.start("ca-one");
    other.start("ca-two");
    // The loads were started while the unit still filled. That "ca-one" fails all the same shows
    // that fill is decided when the answer is due, not when the request is made.
    s.sim.steer(AdNetwork::First, AdKind::Interstitial, "ca-one").fill = false;
    s.realSeconds(2);
    ASSERT_TRUE(onItsWay.error);
    EXPECT_EQ(onItsWay.error->message, "no fill");
    EXPECT_TRUE(other.ad) << "the override belongs to one id";
    // Without an id the change applies to the whole unit. "ca-two" has no override of its own, so
    // it now fails as well.
    s.sim.steer(AdNetwork::First, AdKind::Interstitial).fill = false;
    FirstLoad later;
    later.start("ca-two");
    s.realSeconds(2);
    EXPECT_TRUE(later.error);
}

// --- expiry ---

TEST(AdSimulationTest, FilledAdsExpireOnTheLocalClock) {
    struct Case {
        AdKind kind;
        int minutesLater;
        bool showable;
    } cases[] = {
        {AdKind::Interstitial, 59, true},  {AdKind::Interstitial, 61, false},
        {AdKind::AppOpen, 239, true},      {AdKind::AppOpen, 241, false},
        {AdKind::Rewarded, 61, false},
    };
    for (const Case& c : cases) {
        Sim s;
        // The clock is set before loading because the expiry is counted from the moment of the
        // fill. With the default latency of one second the ad is loaded at 10:00:01, which gives
        // 11:00:01 for one hour and 14:00:01 for the four hours of an app open ad.
        Context::current()->clock().set(*DateTime::parse("2026-03-01 10:00:00"));
        std::shared_ptr<FullScreenAd> ad;
        // A generic parameter lets one callback serve all three load calls. Each passes a pointer
        // to its own ad type, which converts to the shared base pointer.
        auto keep = [&ad](auto a, std::optional<AdError>) { ad = a; };
        if (c.kind == AdKind::Interstitial) firstNetwork().loadInterstitial("ca-x", {}, keep);
        else if (c.kind == AdKind::AppOpen) firstNetwork().loadAppOpen("ca-x", {}, keep);
        else firstNetwork().loadRewarded("ca-x", {}, keep);
        s.until([&] { return ad != nullptr; });
        ASSERT_TRUE(ad && ad->canShowAd());
        EXPECT_TRUE(s.saw(c.kind == AdKind::AppOpen ? ": loaded (expires 2026-03-01 14:00:01)"
                                                    : ": loaded (expires 2026-03-01 11:00:01)"))
            << "loaded one second after the clock was set";
        // The offset starts at the loaded ad's time, not at the time set above. For an
        // interstitial 59 minutes is 3540 s, inside the 3600 s it lives, and 61 minutes is 3660 s,
        // past them.
        const std::int64_t loaded = Context::current()->clock().now().toSeconds();
        Context::current()->clock().set(DateTime::fromSeconds(loaded + c.minutesLater * 60));
        // No frame is stepped after the clock jumps, so canShowAd() has to compare with the clock
        // at the moment it is asked instead of waiting for an update to mark the ad expired.
        EXPECT_EQ(ad->canShowAd(), c.showable) << toString(c.kind) << " " << c.minutesLater;
    }
}

TEST(AdSimulationTest, AnExpiryOfZeroOrBeyondACenturyNeverComes) {
    // Zero means no expiry, not an ad that is stale at once. 1e30 hours is about 3.6e33 seconds,
    // far more than a 64-bit count of seconds can hold, so it cannot simply be added to the load
    // time.
    for (float hours : {0.0f, 1e30f}) {
        Sim s;
        s.sim.steer(AdNetwork::First, AdKind::Interstitial).expiryHours = hours;
        FirstLoad load;
        load.start("ca-x");
        s.realSeconds(2);
        ASSERT_TRUE(load.ad);
        Context::current()->clock().set(*DateTime::parse("2090-01-01"));
        EXPECT_TRUE(load.ad->canShowAd()) << hours;
    }
}

TEST(AdSimulationTest, AnExpiredAdFailsToOpenAndAScriptCanExpireWhatAUnitHolds) {
    Sim s;
    FirstLoad load;
    load.start("ca-inter");
    s.realSeconds(2);
    ASSERT_TRUE(load.ad);
    EXPECT_EQ(s.sim.expire(AdNetwork::First, AdKind::Rewarded), 0) << "another kind holds nothing";
    // expire() returns how many ads it expired. The call above for another kind returned 0 and
    // left this interstitial alone, so there is still one to count here.
    EXPECT_EQ(s.sim.expire(AdNetwork::First, AdKind::Interstitial, "ca-inter"), 1);
    EXPECT_FALSE(load.ad->canShowAd());
    std::vector<std::string> events;
    record(*load.ad, events);
    // Showing an expired ad is allowed and ends in a failure event. No "opened" comes before it,
    // and the screen stays free.
    load.ad->show();
    s.realSeconds(1);
    EXPECT_EQ(events, std::vector<std::string>{"failed: the ad has expired"});
    EXPECT_FALSE(s.sim.adOnScreen());
}

// --- showing ---

TEST(AdSimulationTest, AShownAdOpensOrFailsToOpenAndOnlyOneIsOnScreen) {
    Sim s;
    FirstLoad a, b, c;
    a.start("ca-a");
    b.start("ca-b");
    c.start("ca-c");
    // failToOpen affects the show and not the load: "ca-c" still fills, which is why c.ad can be
    // used below.
    s.sim.steer(AdNetwork::First, AdKind::Interstitial, "ca-c").failToOpen = true;
    s.realSeconds(2);
    std::vector<std::string> ea, eb, ec;
    record(*a.ad, ea);
    record(*b.ad, eb);
    record(*c.ad, ec);
    // Both shows are asked for within the same frame. The first call takes the screen and the
    // second is turned down, and both learn the outcome at the next frame.
    a.ad->show();
    b.ad->show();
    s.frame();
    EXPECT_EQ(ea, (std::vector<std::string>{"opened", "impression"}));
    EXPECT_EQ(eb, std::vector<std::string>{"failed: another ad is on screen"});
    ASSERT_TRUE(s.sim.adOnScreen());
    EXPECT_EQ(s.sim.adOnScreen()->adUnitId, "ca-a");
    EXPECT_FALSE(a.ad->canShowAd()) << "an ad is shown once";
    // Six seconds are enough for the default ad to run and close by itself, which frees the
    // screen. The failure of "ca-c" below is then its own and not a refusal because another ad is
    // showing.
    s.realSeconds(6);
    EXPECT_EQ(ea.back(), "closed");
    EXPECT_FALSE(s.sim.adOnScreen());
    c.ad->show();
    s.frame();
    EXPECT_EQ(ec, std::vector<std::string>{"failed: the ad failed to open"});
    // Showing the same ad again gives a failure event too. It is appended to the history of the
    // first show, so only the last entry is compared.
    a.ad->show();
    s.frame();
    EXPECT_EQ(ea.back(), "failed: the ad was already shown");
}

TEST(AdSimulationTest, TheRewardIsGrantedOnlyWhenTheAdIsWatchedToItsEnd) {
    struct Case {
        AdNetwork network;
        AdKind kind;
        WatchBehaviour watch;
        std::optional<bool> scriptWatches;  // with Wait: what the script says
        std::vector<std::string> events;
    } cases[] = {
        {AdNetwork::First, AdKind::Rewarded, WatchBehaviour::Watch, {}, {"opened", "reward", "closed"}},
        {AdNetwork::First, AdKind::Rewarded, WatchBehaviour::CloseEarly, {}, {"opened", "closed"}},
        {AdNetwork::First, AdKind::RewardedInterstitial, WatchBehaviour::Watch, {}, {"opened", "reward", "closed"}},
        {AdNetwork::First, AdKind::RewardedInterstitial, WatchBehaviour::Wait, false, {"opened", "closed"}},
        {AdNetwork::First, AdKind::Rewarded, WatchBehaviour::Wait, true, {"opened", "reward", "closed"}},
        {AdNetwork::Second, AdKind::Rewarded, WatchBehaviour::Watch, {}, {"opened", "reward", "closed"}},
        {AdNetwork::Second, AdKind::Rewarded, WatchBehaviour::CloseEarly, {}, {"opened", "closed"}},
        {AdNetwork::Second, AdKind::Interstitial, WatchBehaviour::Watch, {}, {"opened", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.network)) + " " + toString(c.kind) + " " + std::to_string(int(c.watch)));
        Sim s;
        s.sim.steer(c.network, c.kind).watch = c.watch;
        std::vector<std::string> events;
        if (c.network == AdNetwork::First) {
            // Two typed pointers are needed because the reward callback is handed to show() on the
            // concrete ad type. Each case fills one of them, and whichever is set picks the branch
            // after the wait.
            std::shared_ptr<RewardedAd> r;
            std::shared_ptr<RewardedInterstitialAd> ri;
            if (c.kind == AdKind::Rewarded) firstNetwork().loadRewarded("ca-r", {}, [&](auto a, auto) { r = a; });
            else firstNetwork().loadRewardedInterstitial("ca-r", {}, [&](auto a, auto) { ri = a; });
            s.realSeconds(2);
            auto onReward = [&events](const Reward& reward) {
                EXPECT_GT(reward.amount, 0);
                events.push_back("reward");
            };
            if (r) {
                record(*r, events);
                r->show(onReward);
            } else {
                record(*ri, events);
                ri->show(onReward);
            }
        } else {
            SecondNetworkSdk& max = secondNetwork();
            max.initializeSdk();
            s.realSeconds(1);
            // The cast gives both branches the common base type, so cb refers to the SDK's own
            // callback block and the handlers set through it are the ones the SDK calls.
            FullScreenAdCallbacks& cb = c.kind == AdKind::Rewarded ? static_cast<FullScreenAdCallbacks&>(max.callbacks.rewarded)
                                                                   : max.callbacks.interstitial;
            cb.onAdDisplayed = [&](const std::string&, const MaxAdInfo&) { events.push_back("opened"); };
            cb.onAdHidden = [&](const std::string&, const MaxAdInfo&) { events.push_back("closed"); };
            // Set for the interstitial case as well, so a reward wrongly granted there would show
            // up as an extra event.
            max.callbacks.rewarded.onAdReceivedReward = [&](const std::string&, const MaxReward&, const MaxAdInfo&) {
                events.push_back("reward");
            };
            if (c.kind == AdKind::Rewarded) {
                max.loadRewardedAd("max-r");
                s.realSeconds(2);
                ASSERT_TRUE(max.isRewardedAdReady("max-r"));
                max.showRewardedAd("max-r");
                EXPECT_FALSE(max.isRewardedAdReady("max-r")) << "the shown ad is used up";
            } else {
                max.loadInterstitial("max-i");
                s.realSeconds(2);
                max.showInterstitial("max-i");
            }
        }
        std::erase(events, "impression");
        // Long enough for Watch and CloseEarly to end by themselves. A Wait ad is still open
        // afterwards and is ended by the script below.
        s.realSeconds(10);
        if (c.scriptWatches) {
            ASSERT_TRUE(s.sim.adOnScreen()) << "a Wait ad stays until the script ends it";
            // The argument says whether the ad was watched to its end: true brings "reward" before
            // "closed", false brings "closed" alone. The return value tells whether there was an
            // ad to end, and the events follow at the next frame.
            EXPECT_TRUE(s.sim.finishAdOnScreen(*c.scriptWatches));
            s.frame();
        }
        // Impressions are dropped because only the first network's handlers record them. Without
        // this the two networks could not share one form of expected list.
        std::erase(events, "impression");
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(s.sim.adOnScreen());
        EXPECT_FALSE(s.sim.finishAdOnScreen(true)) << "nothing is on screen any more";
    }
}

TEST(AdSimulationTest, ASecondNetworkShowWithNothingReadyFailsToDisplay) {
    Sim s;
    SecondNetworkSdk& max = secondNetwork();
    std::vector<std::string> failed;
    max.callbacks.interstitial.onAdDisplayFailed = [&](const std::string& id, const MaxErrorInfo& e, const MaxAdInfo&) {
        failed.push_back(id + ": " + e.message);
    };
    // Neither a load nor an initialisation came first. The call still answers, through the
    // display-failed callback and not by a return value.
    max.showInterstitial("max-i");
    EXPECT_TRUE(failed.empty()) << "not inside the call";
    s.frame();
    EXPECT_EQ(failed, std::vector<std::string>{"max-i: no ad is loaded"});
}

// --- banners ---

TEST(AdSimulationTest, FirstNetworkBannerViewsLoadFailShowHideAndMove) {
    Sim s;
    auto view = firstNetwork().createBannerView("ca-banner", AdSize::Banner, AdPosition::Bottom);
    int loaded = 0, failed = 0;
    view->onBannerAdLoaded = [&] { ++loaded; };
    view->onBannerAdLoadFailed = [&](const AdError&) { ++failed; };
    view->loadAd({});
    // Hiding does not cancel the request: the load still completes and raises its event while the
    // view is off screen, so show() below has an ad to present at once.
    view->hide();
    EXPECT_TRUE(s.sim.bannersOnScreen().empty()) << "hidden at once, before it loaded";
    s.realSeconds(2);
    EXPECT_EQ(loaded, 1);
    view->show();
    ASSERT_EQ(s.sim.bannersOnScreen().size(), 1u);
    BannerOnScreen b = s.sim.bannersOnScreen()[0];
    EXPECT_EQ(b.size, "320x50");
    EXPECT_EQ(b.position, "bottom");
    EXPECT_TRUE(b.hasAd);
    view->setPosition(AdPosition::TopLeft);
    EXPECT_EQ(s.sim.bannersOnScreen()[0].position, "top left");

    // A newer request supersedes one on its way; a failed one leaves an empty view.
    s.sim.steer(AdNetwork::First, AdKind::Banner).fill = false;
    // Two requests in a row bring one failure, because the first is superseded and raises nothing.
    // The view itself stays on screen but loses the ad it had before.
    view->loadAd({});
    view->loadAd({});
    s.realSeconds(2);
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(s.sim.bannersOnScreen()[0].hasAd);
    view->destroy();
    EXPECT_TRUE(s.sim.bannersOnScreen().empty());
    view->loadAd({});
    s.realSeconds(2);
    // One load and one failure were counted before destroy(), so a total of 2 means the request
    // made afterwards raised neither event.
    EXPECT_EQ(failed + loaded, 2) << "a destroyed view raises nothing";
}

TEST(AdSimulationTest, SecondNetworkBannersAndMrecsAreCreatedHiddenAndShownBySize) {
    Sim s;
    SecondNetworkSdk& max = secondNetwork();
    max.initializeSdk();
    s.realSeconds(1);
    std::vector<std::string> events;
    max.callbacks.banner.onAdLoaded = [&](const std::string& id, const MaxAdInfo&) { events.push_back(id + " loaded"); };
    max.callbacks.mrec.onAdLoadFailed = [&](const std::string& id, const MaxErrorInfo&) { events.push_back(id + " failed"); };
    // A show before creation is refused with a log line and not remembered: once the banner has
    // been created and loaded, it is still hidden until it is shown again.
    max.showBanner("max-b");
    EXPECT_TRUE(s.saw("second banner \"max-b\": show refused: it was never created"));
    max.createBanner("max-b", AdViewPosition::BottomCenter);
    max.setBannerWidth("max-b", 320);
    max.createMRec("APPLOVIN_MREC_ID", AdViewPosition::TopCenter);
    s.realSeconds(2);
    EXPECT_EQ(events, (std::vector<std::string>{"max-b loaded", "APPLOVIN_MREC_ID failed"}));
    EXPECT_TRUE(s.sim.bannersOnScreen().empty()) << "created hidden";
    max.showBanner("max-b");
    // A view whose load failed can still be shown. It takes its place and size on screen and is
    // marked as having no ad, hence the "empty" in the expected text.
    max.showMRec("APPLOVIN_MREC_ID");
    auto shown = s.sim.bannersOnScreen();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].size + " at " + shown[0].position, "320x50 at bottom centre");
    EXPECT_EQ(shown[1].size + " at " + shown[1].position + (shown[1].hasAd ? "" : " empty"), "300x250 at top centre empty");
    max.hideBanner("max-b");
    max.hideMRec("APPLOVIN_MREC_ID");
    EXPECT_TRUE(s.sim.bannersOnScreen().empty());
}

// --- initialisation ---

TEST(AdSimulationTest, InitialisationCompletesAfterItsDelayAndAnswersEveryCall) {
    Sim s;
    s.sim.behaviour().first.initSeconds = 1.5f;
    std::vector<double> done;
    auto note = [&](const InitializationStatus&) { done.push_back(s.now()); };
    firstNetwork().initialize(note);
    s.realSeconds(1);
    // The second call joins the start already under way and does not restart the delay. Counted
    // from this call, 1.5 s would end at 2.5 s, yet both answers are in by 1.6 s.
    firstNetwork().initialize(note);
    EXPECT_TRUE(done.empty());
    s.realSeconds(0.6);
    ASSERT_EQ(done.size(), 2u) << "both calls hear the one start";
    // The recorded time can be compared with the delay directly because the engine is new and the
    // first call was made at its time zero.
    EXPECT_NEAR(done[0], 1.5, 1.0 / 60 + 1e-9);
    firstNetwork().initialize(note);
    EXPECT_EQ(done.size(), 2u) << "started already: answered by the frame loop, not inside the call";
    s.frame();
    EXPECT_EQ(done.size(), 3u);
}

TEST(AdSimulationTest, TheSecondNetworkLoadsNothingBeforeItHasInitialised) {
    Sim s;
    SecondNetworkSdk& max = secondNetwork();
    std::vector<std::string> events;
    max.callbacks.onSdkInitialized = [&](const SdkConfiguration&) { events.push_back("initialised"); };
    max.callbacks.interstitial.onAdLoadFailed = [&](const std::string&, const MaxErrorInfo& e) { events.push_back(e.message); };
    max.callbacks.interstitial.onAdLoaded = [&](const std::string&, const MaxAdInfo&) { events.push_back("loaded"); };
    max.loadInterstitial("max-i");
    max.initializeSdk();
    s.realSeconds(2);
    max.loadInterstitial("max-i");
    s.realSeconds(2);
    // "initialised" is heard before the failure although the load was asked for first. The SDK was
    // ready by the time the load was answered, so the refusal was decided at the request. The
    // early load is not retried either: "loaded" belongs to the second call.
    EXPECT_EQ(events, (std::vector<std::string>{"initialised", "the SDK is not initialised", "loaded"}));
}

// --- consent ---

TEST(AdSimulationTest, TheConsentServiceAnswersByRegionFormAndThePlayersAnswer) {
    struct Case {
        ConsentRegion region;
        bool formRequired;
        ConsentAnswer answer;
        bool updateFails;
        DebugGeography debug;  // applies: the device's id is in the list
        std::string expected;  // update error / form shown / form error / can request ads
    } cases[] = {
        {ConsentRegion::Other, true, ConsentAnswer::Consent, false, DebugGeography::Disabled, "ok, no form, ads"},
        {ConsentRegion::EEA, true, ConsentAnswer::Consent, false, DebugGeography::Disabled, "ok, form, ads"},
        {ConsentRegion::EEA, true, ConsentAnswer::Decline, false, DebugGeography::Disabled, "ok, form, ads"},
        {ConsentRegion::EEA, true, ConsentAnswer::FormError, false, DebugGeography::Disabled, "ok, form, form error, no ads"},
        {ConsentRegion::EEA, false, ConsentAnswer::Consent, false, DebugGeography::Disabled, "ok, no form, ads"},
        {ConsentRegion::Other, true, ConsentAnswer::Consent, false, DebugGeography::EEA, "ok, form, ads"},
        {ConsentRegion::EEA, true, ConsentAnswer::Consent, false, DebugGeography::NotEEA, "ok, no form, ads"},
        {ConsentRegion::EEA, true, ConsentAnswer::Consent, true, DebugGeography::Disabled, "update error, no ads"},
    };
    for (const Case& c : cases) {
        Sim s;
        ConsentBehaviour& b = s.sim.behaviour().consent;
        b.region = c.region;
        b.formRequired = c.formRequired;
        b.answer = c.answer;
        b.updateFails = c.updateFails;
        // The same id goes into the request's device list below, which is what makes the debug
        // geography count for this device.
        b.deviceHashedId = "0123456789ABCDEF0123456789ABCDEF";
        ConsentRequestParameters p;
        p.consentDebugSettings.debugGeography = c.debug;
        p.consentDebugSettings.testDeviceHashedIds = {b.deviceHashedId};
        // Built up by the callbacks in turn. For the FormError case it becomes "ok", then ",
        // form", then ", form error", and after the wait ", no ads".
        std::string got;
        bool formSeen = false;
        consentService().update(p, [&](std::optional<FormError> e) {
            // The cast to void allows the assignment and the return to share one statement in a
            // callback that returns nothing.
            if (e) return void(got = "update error");
            got = "ok";
            consentService().loadAndShowConsentFormIfRequired([&](std::optional<FormError> fe) {
                got += formSeen ? ", form" : ", no form";
                if (fe) got += ", form error";
            });
            // Read right after the call, while the form is up. The inner callback uses the value
            // later, which works because it does not run inside the call; run at once, it would
            // still see false and report "no form".
            formSeen = s.sim.consentFormOnScreen();
        });
        EXPECT_FALSE(consentService().canRequestAds()) << "nothing is known before the answer";
        // Covers the whole chain: the answer to the update and then the simulated player's answer
        // to the form.
        s.realSeconds(5);
        // Declining still ends in ", ads": what opens requests in a region that needs the form is
        // an answer, whichever it is. A form error leaves them closed.
        got += consentService().canRequestAds() ? ", ads" : ", no ads";
        EXPECT_EQ(got, c.expected) << int(c.region) << c.formRequired << int(c.answer) << c.updateFails << int(c.debug);
    }
}

TEST(AdSimulationTest, ConsentIsKeptUntilResetAndTheDebugGeographyNeedsThisDevicesId) {
    Sim s;
    ConsentBehaviour& b = s.sim.behaviour().consent;
    b.region = ConsentRegion::EEA;
    auto update = [&](ConsentRequestParameters p) {
        // The update's own result is ignored, since these checks ask canRequestAds() for the state
        // it left. The second of waiting lets the answer arrive.
        consentService().update(p, [](std::optional<FormError>) {});
        s.realSeconds(1);
    };
    update({});
    EXPECT_FALSE(consentService().canRequestAds()) << "the EEA needs the form";
    consentService().loadAndShowConsentFormIfRequired([](std::optional<FormError>) {});
    EXPECT_TRUE(s.sim.consentFormOnScreen());
    s.realSeconds(3);
    EXPECT_TRUE(consentService().canRequestAds());
    update({});
    EXPECT_TRUE(consentService().canRequestAds()) << "given consent is stored";
    consentService().reset();
    // Checked with no time passed, so reset() takes effect inside the call, unlike update().
    EXPECT_FALSE(consentService().canRequestAds());
    // A debug geography for other devices changes nothing here.
    ConsentRequestParameters other;
    // NotEEA would lift the need for a form if it applied. The listed id is not this device's, so
    // the configured EEA region stands and ads stay closed.
    other.consentDebugSettings = {DebugGeography::NotEEA, {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}};
    update(other);
    EXPECT_FALSE(consentService().canRequestAds());
}

// --- callbacks and the queue ---

TEST(AdSimulationTest, NoCallbackRunsInsideItsCallerEvenWhenPostedFromACallback) {
    Sim s;
    // Zero latency is the hardest case: the answers are due at once, so only the queue keeps them
    // out of the calling code.
    s.sim.behaviour().first.interstitial.latency = 0;
    s.sim.behaviour().consent.latency = 0;
    bool inside = false;
    int answers = 0;
    auto check = [&] {
        EXPECT_FALSE(inside) << "re-entered";
        ++answers;
    };
    std::uint64_t firstFrame = 0, secondFrame = 0;
    // Marks the stretch in which calls are being made. check() expects it to be false, so a
    // callback run directly by one of the calls below fails the test.
    inside = true;
    firstNetwork().loadInterstitial("ca-i", {}, [&](auto, auto) {
        check();
        firstFrame = Context::current()->time().frameCount;
        // Raised again around the nested request, after this callback's own check, so that a
        // nested answer delivered on the spot would be caught as well.
        inside = true;
        // Posted while the queue drains with no latency: runs at the next frame.
        firstNetwork().loadInterstitial("ca-i", {}, [&](auto, auto) {
            check();
            secondFrame = Context::current()->time().frameCount;
        });
        inside = false;
    });
    consentService().update({}, [&](auto) { check(); });
    consentService().loadAndShowConsentFormIfRequired([&](auto) { check(); });
    firstNetwork().initialize([&](auto) { check(); });
    // Nothing is loaded and no handler is set, so this failure has nobody to tell. It must pass
    // without harm and adds nothing to the count.
    secondNetwork().showRewardedAd("nothing");
    inside = false;
    EXPECT_EQ(answers, 0);
    s.realSeconds(2);
    // The five are the outer and the nested interstitial, the consent update, the consent form and
    // the initialisation.
    EXPECT_EQ(answers, 5);
    // If work posted during the drain ran in the same drain, a callback that posts itself again
    // with no delay would keep the frame from ending.
    EXPECT_EQ(secondFrame, firstFrame + 1);
}

TEST(AdSimulationTest, TheQueueRunsDueCallbacksInTimeThenPostingOrder) {
    TestEngine t(fixtures("empty"), "queue");
    std::vector<int> order;
    MainThreadQueue& q = mainThread();
    // Each number is the place expected in the order, not the order of posting. The two entries at
    // 0.1 s are due together, so they run as they were posted, and both come before this one.
    q.post(0.5, [&] { order.push_back(3); });
    q.post(0.1, [&] { order.push_back(1); });
    q.post(0.1, [&] { order.push_back(2); });
    q.post(5, [&] { order.push_back(4); });
    t.driver().advanceReal(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // One second has passed, so the entry due at 5 s is still waiting in the queue.
    EXPECT_EQ(q.pending(), 1u);
}

TEST(AdSimulationTest, AppStateChangesReachSubscribersAtTheNextFrame) {
    Sim s;
    std::vector<AppState> heard, dropped;
    firstNetwork().subscribeAppState([&](AppState a) { heard.push_back(a); });
    const auto token = firstNetwork().subscribeAppState([&](AppState a) { dropped.push_back(a); });
    s.t.engine().notifyPause(true);
    EXPECT_TRUE(heard.empty());
    s.frame();
    // Removed between the two changes, so this subscriber has heard Background and misses
    // Foreground, while the other hears both.
    firstNetwork().unsubscribeAppState(token);
    s.t.engine().notifyPause(false);
    s.frame();
    EXPECT_EQ(heard, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    EXPECT_EQ(dropped, std::vector<AppState>{AppState::Background});
}

// --- what is recorded ---

TEST(AdSimulationTest, EveryRequestCarriesTheConfigurationInForceWhenItWasMade) {
    Sim s;
    // Made before any configuration is set. Its record has to stay "no settings" after the changes
    // below, so the configuration is captured as text at the request and not looked up when the
    // record is read.
    firstNetwork().loadRewarded("ca-r", {}, [](auto, auto) {});
    RequestConfiguration pg;
    pg.maxAdContentRating = MaxAdContentRating::PG;
    pg.tagForChildDirectedTreatment = true;
    pg.tagForUnderAgeOfConsent = true;
    firstNetwork().setRequestConfiguration(pg);
    firstNetwork().createBannerView("ca-b", AdSize::MediumRectangle, AdPosition::Center)->loadAd({});
    SecondNetworkSdk& max = secondNetwork();
    max.setHasUserConsent(true);
    max.setDoNotSell(false);
    max.setExtraParameter("pisw", "true");
    max.setIsAgeRestrictedUser(true);
    // The second network has not been initialised, yet the request is recorded with its settings.
    // No frame is stepped before the records are read, so they are written inside the calls.
    max.loadAppOpenAd("max-o");
    const auto& r = s.sim.requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].configuration, "no settings");
    EXPECT_EQ(r[1].kind, AdKind::Banner);
    EXPECT_EQ(r[1].configuration, "rating PG, child-directed true, under-age-of-consent true");
    EXPECT_EQ(r[2].adUnitId, "max-o");
    EXPECT_EQ(r[2].configuration, "has-user-consent true, do-not-sell false, age-restricted true, pisw=true");
    EXPECT_TRUE(s.saw("first banner 300x250 at centre \"ca-b\": request (rating PG"));
}

TEST(AdSimulationTest, TheAccessorsGiveThisEnginesSimulationUnlessATestBindsOthers) {
    Sim s;
    EXPECT_EQ(&firstNetwork(), &s.sim.first());
    EXPECT_EQ(&secondNetwork(), &s.sim.second());
    EXPECT_EQ(&consentService(), &s.sim.consent());
    {
        Sim other;  // a new engine: a new simulation
        EXPECT_NE(&firstNetwork(), &s.sim.first());
        // Binding replaces what the accessors return while the newer engine is current. Without it
        // they follow that engine's own simulation, as the check above shows.
        bindAdSdks(s.sim.sdks());
        EXPECT_EQ(&firstNetwork(), &s.sim.first());
    }
}

// --- the behaviour asset ---

TEST(AdSimulationTest, TheShippedAssetFillsEveryUnitAfterAShortLatency) {
    // Built without a fixture folder, so it reads the shipped behaviour asset. The limits below
    // are what tests using a plain TestEngine can count on when they wait for ads.
    TestEngine t;
    const SimulationBehaviour& b = adSimulation().behaviour();
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
    for (const AdBehaviour* a : {&b.first.banner, &b.first.interstitial, &b.first.rewarded, &b.first.rewardedInterstitial,
                                 &b.first.appOpen, &b.second.banner, &b.second.mrec, &b.second.interstitial,
                                 &b.second.rewarded, &b.second.appOpen}) {
        EXPECT_TRUE(a->fill);
        EXPECT_FALSE(a->failToOpen);
        EXPECT_LE(a->latency, 2);
    }
    EXPECT_EQ(b.first.interstitial.expiryHours, 1);
    EXPECT_EQ(b.first.appOpen.expiryHours, 4);
}

TEST(AdSimulationTest, BadBehaviourDataIsReportedWithItsFileAndPlaceAndFallsBack) {
    {
        TestEngine t(fixtures("bad"), "bad");
        const SimulationBehaviour& b = adSimulation().behaviour();
        // An ASSERT, because both entries are read by index below.
        ASSERT_EQ(t.errors.size(), 2u);
        EXPECT_NE(t.errors[0].find("NetworkSimulation.asset: first.interstitial.latency: must be a time of 0 or more, found -2; 1 is used"),
                  std::string::npos)
            << t.errors[0];
        EXPECT_NE(t.errors[1].find("second.units[0].behaviour.showSeconds"), std::string::npos) << t.errors[1];
        // Only the faulty field falls back: the latency of -2 becomes 1, while fill keeps the
        // false that the same unit's data gives.
        EXPECT_EQ(b.first.interstitial.latency, 1);
        EXPECT_FALSE(b.first.interstitial.fill) << "the sound fields are kept";
    }
    {
        TestEngine t(fixtures("broken"), "broken");
        EXPECT_TRUE(adSimulation().behaviour().first.interstitial.fill);
        ASSERT_FALSE(t.errors.empty());
        EXPECT_TRUE(t.logged("first.interstitial.watch")) << t.errors.front();
        // Unlike the bad values above, this file is not used in part: the built-in behaviour
        // stands in for all of it, and the log says so.
        EXPECT_TRUE(t.logged("the simulated networks fill every unit after 1 s"));
    }
}

}  // namespace
