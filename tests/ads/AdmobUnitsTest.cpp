// The first network's full-screen units on the simulated network: loading at the start, retries in
// game time, expiry, the banner flag after an interstitial, the reward event of the rewarded unit,
// and the app-open manager's launch ad, four-hour expiry, foreground events and hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeAdUnits.h"
#include "ads/AdmobInterstitial.h"
#include "ads/AdmobRewarded.h"
#include "ads/AdsHandler.h"
#include "ads/AdsSettings.h"
#include "ads/AppOpenAdManager.h"
#include "ads/PersistentAdsGroup.h"
#include "platform/sims/AdSimulation.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::AdmobInterstitial;
using Trellis::AdmobRewarded;
using Trellis::AdsHandler;
using Trellis::AdsSettings;
using Trellis::AppOpenAdManager;


namespace {

// Ids the simulated network knows (the settings' placeholders never fill).
constexpr const char* kInterstitial = "ca-app-pub-test/interstitial-1";
constexpr const char* kSecondInterstitial = "ca-app-pub-test/interstitial-2";
constexpr const char* kRewarded = "ca-app-pub-test/rewarded";
constexpr const char* kRewardedInterstitial = "ca-app-pub-test/rewarded-interstitial";
constexpr const char* kAppOpen = "ca-app-pub-test/app-open";

// Base of all fixtures here: a headless engine, the simulated network and fakes for the ports the
// units call. The fakes write their calls into one journal, so a test can compare their order
// across ports.
struct Units : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "ads-units"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();
    AdSimulation& sim = adSimulation();
    // Declared before the fakes because each of them keeps working with this journal, and members
    // are built in the order of declaration.
    fakes::Journal calls;
    fakes::FakeBanners banners{calls};
    fakes::FakePromotion promotion{calls};
    fakes::FakeSecondAppOpen secondAppOpen{calls};
    GameObject* group = nullptr;

    Units() {
        // The ids have to be in the settings before a unit is created, since units take them from
        // there when they start.
        AdsSettings& s = AdsSettings::Instance();
        s.SetAdmobInsterstitialId(kInterstitial);
        s.SetAdmobSecondInsterstitialId(kSecondInterstitial);
        s.SetAdmobRewardedId(kRewarded);
        s.SetAdmobRewardedInsterstitialId(kRewardedInterstitial);
        s.SetAdmobAppOpenId(kAppOpen);
        // The player ends every ad on screen only when the test says.
        for (AdKind k : {AdKind::Interstitial, AdKind::Rewarded, AdKind::RewardedInterstitial, AdKind::AppOpen})
            sim.steer(AdNetwork::First, k).watch = WatchBehaviour::Wait;
    }

    // The launch scene's kept ad object with one unit on a child, as the scenes place it.
    template <class Unit>
    Unit* makeUnit(const char* name) {
        // The first unit of a test creates the group and later ones join it. A test that wants a
        // separate group sets the pointer to null first.
        if (!group) {
            group = w.createObject("AdsHandler");
            group->addComponent<Trellis::PersistentAdsGroup>();
        }
        return w.createObject(name, group)->template addComponent<Unit>();
    }
    // Bounded: at most `seconds` of real time at 60 frames per second.
    bool until(const std::function<bool()>& done, double seconds = 30) {
        // The default 30 s allows 1800 frames. The condition may have effects of its own, as it is
        // called again and again while frames run.
        return d.stepUntil(done, static_cast<std::uint64_t>(seconds * d.framesPerSecond()));
    }
    // An ad of another network or of another kind counts as not on screen.
    bool onScreen(AdKind kind) const {
        auto ad = sim.adOnScreen();
        return ad && ad->network == AdNetwork::First && ad->kind == kind;
    }
    // Counts over the whole run of the simulation, so tests take a number before an action and
    // compare with it afterwards.
    int requestsFor(const std::string& id) const {
        int n = 0;
        for (const auto& r : sim.requests()) n += r.adUnitId == id;
        return n;
    }
    double lastRequestTime(const std::string& id) const {
        // Later matches overwrite earlier ones, so the newest request is left; -1 means there was
        // none.
        double at = -1;
        for (const auto& r : sim.requests())
            if (r.adUnitId == id) at = r.realTime;
        return at;
    }
    // Unscaled, so it goes on at the normal pace when a test slows game time down.
    double now() const { return Context::current()->time().unscaledTime; }
};

// --- interstitials ---

struct InterstitialUnit : Units {
    AdmobInterstitial* unit = nullptr;
    void SetUp() override {
        unit = makeUnit<AdmobInterstitial>("AdmobInterstitial");
        // Each test below starts with both slots filled and exactly one request made for each,
        // which is the base of the absolute counts they use.
        ASSERT_TRUE(until([&] { return unit->isInterstitialLoaded() && unit->isSecondInterstitialLoaded(); }, 3));
    }
};

TEST_F(InterstitialUnit, LoadsBothSlotsFromTheSettingsAtTheStartAndProvidesThePort) {
    EXPECT_EQ(unit->interstitialAdId, kInterstitial);
    EXPECT_EQ(unit->secondInterstitialAdId, kSecondInterstitial);
    EXPECT_EQ(requestsFor(kInterstitial), 1);
    EXPECT_EQ(requestsFor(kSecondInterstitial), 1);
    EXPECT_EQ(ports::get<ports::FirstNetworkInterstitials>(), unit);
    EXPECT_EQ(AdmobInterstitial::Instance.get(), unit);
}

// The journal holds the banner calls expected over one whole show and close.
struct FlagCase {
    const char* name;
    bool second;  // which slot
    bool flag;
    fakes::Journal banners;
};

TEST_F(InterstitialUnit, BannersHideWhileTheAdIsUpAndComeBackAfterItOnlyWithTheFlag) {
    const std::vector<FlagCase> cases = {
        {"first slot, flag true", false, true, {"banners.HideAllBanners()", "banners.ShowCurrentPresetBanners()"}},
        {"first slot, flag false", false, false, {"banners.HideAllBanners()"}},
        {"second slot, flag true", true, true, {"banners.HideAllBanners()", "banners.ShowCurrentPresetBanners()"}},
        {"second slot, flag false", true, false, {"banners.HideAllBanners()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before used up one slot, and closing its ad started a new load, so both have to
        // be ready again.
        ASSERT_TRUE(until([&] { return unit->isInterstitialLoaded() && unit->isSecondInterstitialLoaded(); }, 3));
        calls.clear();
        const std::string id = c.second ? kSecondInterstitial : kInterstitial;
        const int requestsBefore = requestsFor(id);
        if (c.second) unit->ShowSecondInsterstitial(c.flag);
        else unit->ShowInsterstitial(c.flag);
        ASSERT_TRUE(until([&] { return onScreen(AdKind::Interstitial); }, 1));
        d.step();  // the opened event
        // The same for all four cases: the flag plays no part until the ad is closed.
        EXPECT_EQ(calls, (fakes::Journal{"banners.HideAllBanners()"}));
        ASSERT_TRUE(sim.finishAdOnScreen(true));
        d.step(2);
        // The journal wasn't cleared after opening, so the hide call is still its first entry and
        // the flag decides whether a second one follows.
        EXPECT_EQ(calls, c.banners);
        // Closed: the slot loads again at once.
        EXPECT_EQ(requestsFor(id), requestsBefore + 1);
    }
    EXPECT_TRUE(t.logged("Second inters"));
}

// A second request must not start a load or replace the flag of the ad that is up. The first call
// passes true and the second false, and banners still return after closing, which shows that the
// first flag was kept.
TEST_F(InterstitialUnit, AShowRequestWhileTheSlotsAdIsUpLeavesItAndItsBannersAlone) {
    unit->ShowInsterstitial(true);
    ASSERT_TRUE(until([&] { return onScreen(AdKind::Interstitial); }, 1));
    d.step();  // the opened event
    const int requests = requestsFor(kInterstitial);
    unit->ShowInsterstitial(false);
    EXPECT_FALSE(unit->isInterstitialLoaded());
    EXPECT_EQ(requestsFor(kInterstitial), requests);
    // Drops the hide call from the opening, so that only what closing causes is compared.
    calls.clear();
    ASSERT_TRUE(sim.finishAdOnScreen(true));
    d.step(2);
    EXPECT_EQ(calls, (fakes::Journal{"banners.ShowCurrentPresetBanners()"}));
    EXPECT_TRUE(until([&] { return unit->isInterstitialLoaded(); }, 2));
}

TEST_F(InterstitialUnit, AFailedLoadIsAskedAgainEvery5SecondsOfGameTime) {
    sim.steer(AdNetwork::First, AdKind::Interstitial, kInterstitial).fill = false;
    unit->requestAdInterstitial();  // answered "no fill" after 1 s of real time
    // Request 1 came from the start and request 2 from the line above. Its refusal arrives after 1
    // s and the retry 5 s later, which makes 3 at about 6 s, within the 10 s allowed.
    ASSERT_TRUE(until([&] { return requestsFor(kInterstitial) == 3; }, 10));
    const double first = lastRequestTime(kInterstitial);
    // At the pause time scale the 5 s become 500 s of real time.
    t.engine().setTimeScale(0.01);
    // The bound has to exceed the 501 s expected, as game time now runs at a hundredth of real
    // time.
    ASSERT_TRUE(until([&] { return requestsFor(kInterstitial) == 4; }, 600));
    const double paused = lastRequestTime(kInterstitial) - first;
    EXPECT_NEAR(paused, 1 + 500, 0.1);  // the answer's 1 s latency, then 5 s of game time
    // Still no fill: it keeps asking, without limit or back-off.
    t.engine().setTimeScale(1);
    // Requests 5 and 6 follow at 6 s intervals, 1 s for the answer and 5 s of waiting, so about 12
    // s of the 20 are needed.
    ASSERT_TRUE(until([&] { return requestsFor(kInterstitial) == 6; }, 20));
    EXPECT_FALSE(unit->isInterstitialLoaded());
    sim.steer(AdNetwork::First, AdKind::Interstitial, kInterstitial).fill = true;
    // The next retry is at most about 6 s away and its answer takes 1 s more, hence the bound of
    // 10.
    EXPECT_TRUE(until([&] { return unit->isInterstitialLoaded(); }, 10));
}

TEST_F(InterstitialUnit, AnExpiredAdIsNotShownAndIsReplaced) {
    const int before = requestsFor(kInterstitial);
    // The result is the number of ads that expired: just the one in this slot, as the id leaves
    // the second slot out.
    ASSERT_EQ(sim.expire(AdNetwork::First, AdKind::Interstitial, kInterstitial), 1);
    // The facade asks before showing: not loaded, and a new ad is on its way.
    EXPECT_FALSE(unit->isInterstitialLoaded());
    // No frame has run since the expiry, so the replacement must have been asked for within these
    // calls and not by a timer.
    EXPECT_EQ(requestsFor(kInterstitial), before + 1);
    EXPECT_TRUE(until([&] { return unit->isInterstitialLoaded(); }, 2));
    // Asked to show with nothing showable: a load, nothing on screen.
    sim.expire(AdNetwork::First, AdKind::Interstitial, kInterstitial);
    unit->ShowInsterstitial(true);
    d.step(2);
    EXPECT_FALSE(sim.adOnScreen());
    // One request for each of the two expiries; the show call adds no further one.
    EXPECT_EQ(requestsFor(kInterstitial), before + 2);
}

TEST_F(InterstitialUnit, AnAdThatFailsToOpenHandsTheMomentToThePromotionAndIsReplacedLater) {
    sim.steer(AdNetwork::First, AdKind::Interstitial, kInterstitial).failToOpen = true;
    // Loaded before the change; the next ones fail to open too.
    unit->requestAdInterstitial();
    ASSERT_TRUE(until([&] { return unit->isInterstitialLoaded(); }, 2));
    calls.clear();
    unit->ShowInsterstitial(true);
    d.step(2);
    // The whole journal is compared, so this also proves that banners were neither hidden nor
    // brought back for an ad that never opened.
    EXPECT_EQ(calls, (fakes::Journal{"promotion.showInterstitialCrossPromotion()"}));
    // Set back before the wait for the replacement, which has to be able to open.
    sim.steer(AdNetwork::First, AdKind::Interstitial, kInterstitial).failToOpen = false;
    // Not stuck: the slot serves the next request.
    ASSERT_TRUE(until([&] { return unit->isInterstitialLoaded(); }, 2));
    unit->ShowInsterstitial(true);
    EXPECT_TRUE(until([&] { return onScreen(AdKind::Interstitial); }, 1));
}

TEST_F(InterstitialUnit, TheFacadeShowsItHalfASecondOfRealTimeAfterALevelEnds) {
    auto* ads = makeUnit<AdsHandler>("AdsHandler");
    // Separates the two clocks: half a second of game time would now last 50 s, far past the 2 s
    // allowed below.
    t.engine().setTimeScale(0.01);
    const double asked = now();
    ads->showGameCompleteAd(false);
    ASSERT_TRUE(until([&] { return onScreen(AdKind::Interstitial); }, 2));
    // The tolerance of 0.05 s is three frames at 60 per second.
    EXPECT_NEAR(now() - asked, 0.5, 0.05);
    EXPECT_EQ(sim.adOnScreen()->adUnitId, kInterstitial);
}

// Each unit provides its port from creation to destruction, and leaves a stand-in already there.
struct ProviderCase {
    const char* name;
    std::function<Component*(Units&)> make;
    // The port and the component are different bases of one object, so their pointers can't be
    // compared directly. The dynamic_cast brings both to Component, and a null port stays null.
    std::function<Component*()> provided;  // the port's provider as a component, or null
};

TEST_F(Units, EachUnitProvidesItsPortUntilItsGroupGoesAndKeepsAStandInAlreadyThere) {
    const std::vector<ProviderCase> cases = {
        {"interstitials", [](Units& u) -> Component* { return u.makeUnit<AdmobInterstitial>("AdmobInterstitial"); },
         [] { return dynamic_cast<Component*>(ports::get<ports::FirstNetworkInterstitials>()); }},
        {"rewarded", [](Units& u) -> Component* { return u.makeUnit<AdmobRewarded>("AdmobRewarded"); },
         [] { return dynamic_cast<Component*>(ports::get<ports::FirstNetworkRewarded>()); }},
        {"app-open", [](Units& u) -> Component* { return u.makeUnit<AppOpenAdManager>("AppOpenAdManager"); },
         [] { return dynamic_cast<Component*>(ports::get<ports::AppOpenAds>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own group: after w.destroy the pointer still holds the old address,
        // and makeUnit would hang the next unit on a destroyed object.
        group = nullptr;
        Component* unit = c.make(*this);
        d.step();
        EXPECT_EQ(c.provided(), unit);
        w.destroy(group);
        d.step();
        // Destroying the group has to withdraw the port as well, or callers would keep reaching a
        // unit that is gone.
        EXPECT_EQ(c.provided(), nullptr);
    }
    // A stand-in provided first stays: the scene's unit doesn't take its port.
    fakes::FakeFirstInterstitials standIn{calls};
    // Cleared for the same reason as in the loop, whose last group has been destroyed.
    group = nullptr;
    makeUnit<AdmobInterstitial>("AdmobInterstitial");
    EXPECT_EQ(ports::get<ports::FirstNetworkInterstitials>(), &standIn);
}

TEST_F(Units, ADuplicateGroupDestroysItselfAndTheFirstKeepsServing) {
    auto* first = makeUnit<AdmobInterstitial>("AdmobInterstitial");
    GameObject* firstGroup = group;
    // Makes the next makeUnit build a second group, as happens when the launch scene is loaded
    // again.
    group = nullptr;
    makeUnit<AdmobInterstitial>("AdmobInterstitial");
    GameObject* secondGroup = group;
    // The Ref turns false once the object is destroyed, whereas the raw pointer would keep its old
    // value and say nothing.
    Ref<GameObject> gone = secondGroup;
    d.step(2);
    EXPECT_FALSE(gone);
    // The duplicate's short life must not take over or clear the static instance and the port,
    // both of which the first unit still holds.
    EXPECT_EQ(AdmobInterstitial::Instance.get(), first);
    EXPECT_EQ(ports::get<ports::FirstNetworkInterstitials>(), first);
    EXPECT_TRUE(until([&] { return first->isInterstitialLoaded(); }, 3));
    EXPECT_TRUE(firstGroup->getComponent<Trellis::PersistentAdsGroup>());
}

// --- rewarded ---

struct RewardedUnit : Units {
    AdmobRewarded* unit = nullptr;
    int rewards = 0;
    void SetUp() override {
        // The event is shared by all tests in the process. Listeners of earlier tests hold a
        // pointer to a fixture that no longer exists, so they are removed before this one is
        // added.
        AdsHandler::rewardedVideoCompletionEvent().RemoveAllListeners();
        AdsHandler::rewardedVideoCompletionEvent().AddListener([this] { ++rewards; });
        // No waiting here, unlike the interstitial fixture: the first load comes only after 2 s of
        // game time, and one test measures exactly that.
        unit = makeUnit<AdmobRewarded>("AdmobRewarded");
    }
    bool bothLoaded() { return unit->isAdmobRewardedAdLoaded() && unit->isAdmobRewardedInterstitialAdLoaded(); }
};

TEST_F(RewardedUnit, LoadsBothKinds2SecondsOfGameTimeAfterTheStart) {
    // Stops just short of the delay; the 0.2 s further down bring the total to 2.1 s, just past
    // it.
    d.advanceGame(1.9);
    EXPECT_EQ(requestsFor(kRewarded), 0);
    EXPECT_EQ(requestsFor(kRewardedInterstitial), 0);
    d.advanceGame(0.2);
    EXPECT_EQ(requestsFor(kRewarded), 1);
    EXPECT_EQ(requestsFor(kRewardedInterstitial), 1);
    EXPECT_TRUE(until([&] { return bothLoaded(); }, 2));
    EXPECT_TRUE(unit->IsAnyOfBothAdmobRewardedLoadded());
    EXPECT_EQ(ports::get<ports::FirstNetworkRewarded>(), unit);
}

// One row per kind of ad and per way of ending it, with the number of reward events expected.
struct RewardCase {
    const char* name;
    bool videoLoaded;  // else only the rewarded interstitial is
    bool watched;
    AdKind shown;
    int rewards;
};

TEST_F(RewardedUnit, AWatchedAdRaisesTheEventOnceAnAdClosedEarlyNothingAndBothReload) {
    const std::vector<RewardCase> cases = {
        {"video watched", true, true, AdKind::Rewarded, 1},
        {"video closed early", true, false, AdKind::Rewarded, 0},
        {"rewarded interstitial watched", false, true, AdKind::RewardedInterstitial, 1},
        {"rewarded interstitial closed early", false, false, AdKind::RewardedInterstitial, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases without a video switch its fill off, so each round switches it on again first.
        sim.steer(AdNetwork::First, AdKind::Rewarded, kRewarded).fill = true;
        // After a case without fill the video comes back only with its retry, up to 5 s of waiting
        // and 1 s for the answer, so the bound is longer than for a plain load.
        ASSERT_TRUE(until([&] { return bothLoaded(); }, 10));
        if (!c.videoLoaded) {
            // The video used up elsewhere and its next load not filling.
            sim.steer(AdNetwork::First, AdKind::Rewarded, kRewarded).fill = false;
            // Asking for a new load gives up the loaded video at once, which the next line checks
            // without running a frame. The show call then has only the rewarded interstitial to
            // use.
            unit->LoadAdMobRewardedAd();
            ASSERT_FALSE(unit->isAdmobRewardedAdLoaded());
        }
        rewards = 0;
        const std::string id = c.shown == AdKind::Rewarded ? kRewarded : kRewardedInterstitial;
        // Taken after the forced load above, so that only the reload caused by this show is
        // counted.
        const int before = requestsFor(id);
        unit->ShowAdMobRewardedAd();
        ASSERT_TRUE(until([&] { return onScreen(c.shown); }, 1));
        // The flag has to drop while the ad is up, or a second request could try to show the same
        // ad again.
        EXPECT_FALSE(c.shown == AdKind::Rewarded ? unit->isAdmobRewardedAdLoaded()
                                                 : unit->isAdmobRewardedInterstitialAdLoaded());
        ASSERT_TRUE(sim.finishAdOnScreen(c.watched));
        d.step(3);
        // An exact count: a reward raised both by the reward callback and by closing would give 2
        // and fail here.
        EXPECT_EQ(rewards, c.rewards);
        // Either way the next ad of that kind is on its way, once.
        EXPECT_EQ(requestsFor(id), before + 1);
        // A video's reload is covered by the wait at the top of the next case. The last case has
        // no successor, so the rewarded interstitial's reload is waited for here.
        if (c.shown == AdKind::RewardedInterstitial) {
            EXPECT_TRUE(until([&] { return unit->isAdmobRewardedInterstitialAdLoaded(); }, 2));
        }
    }
}

// The loaded flag isn't updated by an expiry. The unit therefore picks the video, shows nothing
// and doesn't turn to the rewarded interstitial in the same call.
TEST_F(RewardedUnit, AnExpiredVideoBlocksTheRewardedInterstitialForThatRequestOnly) {
    ASSERT_TRUE(until([&] { return bothLoaded(); }, 5));
    sim.expire(AdNetwork::First, AdKind::Rewarded, kRewarded);
    ASSERT_TRUE(unit->isAdmobRewardedAdLoaded());  // still flagged
    unit->ShowAdMobRewardedAd();
    d.step(2);
    EXPECT_FALSE(sim.adOnScreen());
    // The rewarded interstitial is still loaded, which shows it was passed over and not used up.
    EXPECT_TRUE(unit->isAdmobRewardedInterstitialAdLoaded());
    // A new video was asked for, so the next request is served.
    ASSERT_TRUE(until([&] { return unit->isAdmobRewardedAdLoaded(); }, 2));
    unit->ShowAdMobRewardedAd();
    EXPECT_TRUE(until([&] { return onScreen(AdKind::Rewarded); }, 1));
}

TEST_F(RewardedUnit, AFailedLoadIsAskedAgainEvery5SecondsOfGameTime) {
    // Set before the first frame, so that already the first load, 2 s into the game, gets no fill.
    sim.steer(AdNetwork::First, AdKind::RewardedInterstitial, kRewardedInterstitial).fill = false;
    ASSERT_TRUE(until([&] { return requestsFor(kRewardedInterstitial) == 1; }, 3));
    const double first = lastRequestTime(kRewardedInterstitial);
    // The third request is due 12 s after the first, so 20 s leave room.
    ASSERT_TRUE(until([&] { return requestsFor(kRewardedInterstitial) == 3; }, 20));
    // 1 s to answer, then 5 s of game time, twice.
    EXPECT_NEAR(lastRequestTime(kRewardedInterstitial) - first, 12, 0.1);
    EXPECT_FALSE(unit->isAdmobRewardedInterstitialAdLoaded());
}

TEST_F(RewardedUnit, TheFacadesRewardedChainPaysThroughTheUnit) {
    auto* ads = makeUnit<AdsHandler>("AdsHandler");
    ASSERT_TRUE(until([&] { return bothLoaded(); }, 5));
    // Goes through the facade and not the unit, so the test covers the way from the game's call
    // through the port to the completion event.
    ads->showRewardedVideoAd();
    ASSERT_TRUE(until([&] { return onScreen(AdKind::Rewarded); }, 1));
    sim.finishAdOnScreen(true);
    d.step(3);
    EXPECT_EQ(rewards, 1);
}

// --- app-open ---

struct AppOpen : Units {
    // A fixed day, so that tests differ only in the time and the four hours can be crossed by
    // setting the clock, without running them.
    DateTime at(int hour, int minute) const { return DateTime{2024, 3, 1, hour, minute, 0}; }
    void setClock(int hour, int minute) { engine::clock().set(at(hour, minute)); }
    // A full trip to the background and back. The frame in between lets the pause be handled
    // before the return, and the two after it let a shown ad report that it opened.
    void foreground() {
        t.engine().notifyPause(true);
        d.step();
        t.engine().notifyPause(false);
        d.step(2);
    }
    // Launch ad shown and closed, and the next one loaded (held for the next foreground event).
    AppOpenAdManager* launchedAndClosed() {
        setClock(10, 0);
        auto* m = makeUnit<AppOpenAdManager>("AppOpenAdManager");
        // EXPECT is used because gtest's ASSERT returns without a value, which a function with a
        // result can't do.
        EXPECT_TRUE(until([&] { return onScreen(AdKind::AppOpen); }, 3));
        sim.finishAdOnScreen(true);
        d.step(2);
        EXPECT_TRUE(until([&] { return m->appOpenAd != nullptr; }, 3));
        // Leaves the journal empty, so tests see only what happens after the launch ad. Two
        // app-open requests have been made by now: the launch ad and its successor.
        calls.clear();
        return m;
    }
};

TEST_F(AppOpen, TheLaunchAdIsShownWhenItLoadsThenBannersReturnAndTheNextWaits) {
    setClock(10, 0);
    auto* m = makeUnit<AppOpenAdManager>("AppOpenAdManager");
    EXPECT_EQ(ports::get<ports::AppOpenAds>(), m);
    ASSERT_TRUE(until([&] { return onScreen(AdKind::AppOpen); }, 3));
    d.step();  // the opened event
    EXPECT_TRUE(m->isShowingAd);
    EXPECT_EQ(calls, (fakes::Journal{"banners.HideAllBanners()"}));
    sim.finishAdOnScreen(true);
    d.step(2);
    EXPECT_FALSE(m->isShowingAd);
    EXPECT_EQ(calls, (fakes::Journal{"banners.HideAllBanners()", "banners.ShowCurrentPresetBanners()"}));
    ASSERT_TRUE(until([&] { return m->appOpenAd != nullptr; }, 3));
    // The successor has been loaded for 5 s and still isn't shown: only the launch ad opens by
    // itself on loading.
    d.advanceReal(5);
    EXPECT_FALSE(sim.adOnScreen());
    // The launch load and the one after closing; waiting has added none.
    EXPECT_EQ(requestsFor(kAppOpen), 2);
}

// The journal holds only the calls expected on the second network, and firstShown tells whether
// the held ad appears.
struct ExpiryCase {
    const char* name;
    int hour, minute;
    bool secondReady;
    bool firstShown;
    fakes::Journal second;
};

TEST_F(AppOpen, AForegroundEventShowsTheHeldAdWithinFourHoursOfItsLoadElseTheSecondNetworks) {
    const std::vector<ExpiryCase> cases = {
        {"13:59: the held ad", 13, 59, true, true, {}},
        {"14:01, second ready: the second network's", 14, 1, true, false,
         {"second.IsAppOpenReady()", "second.ShowAppOpen()"}},
        {"14:01, second not ready: nothing", 14, 1, false, false, {"second.IsAppOpenReady()"}},
    };
    setClock(10, 0);
    auto* m = makeUnit<AppOpenAdManager>("AppOpenAdManager");
    // The launch ad held back, so each case's ad is one loaded at 10:00 and waiting.
    m->setDontShowAppOpenNow(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ad's age counts from its load, so the clock goes back to 10:00 before each new one.
        // At 13:59 it is 3 h 59 min old and still shown; at 14:01 it is 4 h 1 min old and refused.
        setClock(10, 0);
        m->LoadAppOpenAd(false);
        d.advanceReal(2);  // every load asked so far has answered
        ASSERT_TRUE(m->appOpenAd && m->appOpenAd->canShowAd());
        secondAppOpen.ready = c.secondReady;
        setClock(c.hour, c.minute);
        // After the load and before the event, so the comparison covers the foreground event
        // alone.
        calls.clear();
        foreground();
        EXPECT_EQ(onScreen(AdKind::AppOpen), c.firstShown);
        // Banner calls are filtered out, as the first case also hides banners.
        EXPECT_EQ(fakes::only(calls, "second."), c.second);
        // A shown ad waits for the test to end it. Left open, it would make the next case's
        // foreground event meet an occupied screen.
        if (sim.adOnScreen()) {
            sim.finishAdOnScreen(true);
            d.step(2);
        }
    }
}

TEST_F(AppOpen, AForegroundEventWhileAnAppOpenAdIsUpAsksTheSecondNetworkInstead) {
    setClock(10, 0);
    makeUnit<AppOpenAdManager>("AppOpenAdManager");
    ASSERT_TRUE(until([&] { return onScreen(AdKind::AppOpen); }, 3));
    calls.clear();
    foreground();
    // The second network is asked but has nothing ready, so no show call follows. The ad on screen
    // is neither shown again nor reloaded, which the request count confirms.
    EXPECT_EQ(fakes::only(calls, "second."), (fakes::Journal{"second.IsAppOpenReady()"}));
    EXPECT_EQ(requestsFor(kAppOpen), 1);
}

TEST_F(AppOpen, AfterBackgroundTheForegroundShowsTheHeldAd) {
    auto* m = launchedAndClosed();
    foreground();
    EXPECT_TRUE(onScreen(AdKind::AppOpen));
    EXPECT_TRUE(m->isShowingAd);
    // The whole journal is compared: with a held ad to show, the second network isn't even asked
    // whether it is ready.
    EXPECT_EQ(calls, (fakes::Journal{"banners.HideAllBanners()"}));
}

TEST_F(AppOpen, TheHoldKeepsTheLaunchAdBackUntilAForegroundEvent) {
    setClock(10, 0);
    auto* m = makeUnit<AppOpenAdManager>("AppOpenAdManager");
    // Set through the port, the way other layers reach it, and before any frame has run, so it is
    // in force when the launch ad finishes loading.
    ports::get<ports::AppOpenAds>()->setDontShowAppOpenNow(true);
    ASSERT_TRUE(until([&] { return m->appOpenAd != nullptr; }, 3));
    // The ad is loaded by now, so these 3 s show that it is held back and not merely late.
    d.advanceReal(3);
    EXPECT_FALSE(sim.adOnScreen());
    // Level selection clears the hold; the held ad waits for the next foreground event.
    m->setDontShowAppOpenNow(false);
    d.step(2);
    EXPECT_FALSE(sim.adOnScreen());
    foreground();
    EXPECT_TRUE(onScreen(AdKind::AppOpen));
}

TEST_F(AppOpen, AFailedLaunchLoadIsNeverRetriedAndForegroundEventsUseTheSecondNetwork) {
    // Has to come before the unit is created, as the launch load is the only one made here.
    sim.steer(AdNetwork::First, AdKind::AppOpen, kAppOpen).fill = false;
    makeUnit<AppOpenAdManager>("AppOpenAdManager");
    d.advanceReal(3);
    // Exactly one error: a retry that failed as well would have added another.
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_TRUE(t.errors[0].starts_with("app open ad failed to load an ad with error : ")) << t.errors[0];
    // From here on a retry would succeed, so an unchanged request count means that none was made,
    // not that it failed again.
    sim.steer(AdNetwork::First, AdKind::AppOpen, kAppOpen).fill = true;
    secondAppOpen.ready = true;
    for (int i = 0; i < 3; ++i) foreground();
    d.advanceReal(3);
    EXPECT_EQ(requestsFor(kAppOpen), 1);
    // Round brackets on purpose: they build a journal of three equal entries, one for each
    // foreground event.
    EXPECT_EQ(fakes::only(calls, "second.ShowAppOpen"), fakes::Journal(3, "second.ShowAppOpen()"));
}

TEST_F(AppOpen, ThePlaceholderIdFailsQuietlyAndTheGameGoesOnWithoutTheAd) {
    // Overrides the id the fixture has set, before the unit reads it.
    AdsSettings::Instance().SetAdmobAppOpenId(AdsSettings::admobAppOpenLabel);
    makeUnit<AppOpenAdManager>("AppOpenAdManager");
    d.advanceReal(3);
    EXPECT_FALSE(sim.adOnScreen());
    EXPECT_FALSE(t.logged("app open ad failed"));
    // The placeholder is still asked for once; only the error message is left out, unlike after a
    // failed load with a real id.
    EXPECT_EQ(requestsFor(AdsSettings::admobAppOpenLabel), 1);
}

TEST_F(AppOpen, AnAdPastFourHoursIsNeverReplacedDuringTheRun) {
    launchedAndClosed();
    // The held ad was loaded at 10:00 and is now 4 h 1 min old, just past its limit.
    setClock(14, 1);
    for (int i = 0; i < 2; ++i) foreground();
    d.advanceReal(3);
    EXPECT_FALSE(sim.adOnScreen());
    // The launch load and the one after closing. Neither the two foreground events nor the wait
    // after them asks for a third, so the expired ad stays in place.
    EXPECT_EQ(requestsFor(kAppOpen), 2);
}

TEST_F(AppOpen, AnAdThatFailsToOpenIsLoggedAndReplacedAndTheSecondNetworkIsNotAsked) {
    auto* m = launchedAndClosed();
    // The held ad is loaded already, and the setting still takes effect when it is opened.
    sim.steer(AdNetwork::First, AdKind::AppOpen, kAppOpen).failToOpen = true;
    foreground();
    d.step(2);
    EXPECT_TRUE(t.logged("App open ad failed to open full screen content with error : "));
    // The launch ad, its successor that failed to open, and the replacement for that one.
    EXPECT_EQ(requestsFor(kAppOpen), 3);
    // A flag left on here would make later foreground events behave as if an ad were still up.
    EXPECT_FALSE(m->isShowingAd);
    EXPECT_TRUE(fakes::only(calls, "second.").empty());
}

}  // namespace
