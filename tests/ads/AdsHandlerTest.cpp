// The ad facade: which unit each moment asks, in which order, when (0.5 s of real time for the
// interstitial moments, judged after the wait), with which banner flag; its Instance and port; and
// the start-up scene's long-lived ad object that the shell's moments reach.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakeAdUnits.h"
#include "ads/AdMomentTally.h"
#include "ads/AdmobInterstitial.h"
#include "ads/AdmobRewarded.h"
#include "ads/AdsHandler.h"
#include "ads/AppLovinManager.h"
#include "ads/AppOpenAdManager.h"
#include "ads/BannerVisibilityManager.h"
#include "ads/RewardedVideoHandler.h"
#include "platform/sims/AdSimulation.h"
#include "platform/widgets/Button.h"
#include "ports/AppOpenAds.h"
#include "ports/BannerVisibility.h"
#include "ports/FirstNetworkInterstitials.h"
#include "ports/FirstNetworkRewarded.h"
#include "ports/LevelOutcome.h"
#include "ports/SecondNetworkAds.h"
#include "ports/SecondNetworkAppOpen.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::AdsHandler;

namespace {

// What is ready when the facade looks; a unit left absent counts as one with nothing ready.
struct Ready {
    // The case tables below fill these fields by position, so their order is part of each row:
    // {false, false, true, ...} means the first network's second interstitial is the earliest one
    // ready. Moving a field would change the meaning of the rows without a compile error.
    bool firstInterstitial = false;
    bool secondNetworkInterstitial = false;
    bool firstSecondInterstitial = false;
    bool rewardedVideo = false;
    bool rewardedInterstitial = false;
    bool secondNetworkRewarded = false;
    bool promotion = false;  // the promotion controller exists
};

// Members are built from top to bottom and the order matters: the world comes from the engine, the
// fakes write into the journal, and the facade is made last, in a world that already stands.
// Destruction runs the other way, so the fakes go before the journal and the engine they were
// built after.
struct Facade : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "ads-facade"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();
    fakes::Journal calls;
    fakes::FakeFirstInterstitials first{calls};
    fakes::FakeFirstRewarded rewarded{calls};
    fakes::FakeSecondNetwork second{calls};
    // The promotion has no readiness flag. Whether the object exists is the condition under test,
    // so it is created and reset instead of switched.
    std::optional<fakes::FakePromotion> promotion;
    AdsHandler* ads = makeFacade("AdsHandler");

    // The world owns the object and the component, and the caller gets a plain pointer that goes
    // stale once the object is destroyed.
    AdsHandler* makeFacade(const char* name) { return w.createObject(name)->addComponent<AdsHandler>(); }
    // Writes every flag, not just the true ones, so nothing carries over from the previous case.
    // With designated initialisers, set({.promotion = true}) also turns every network unit off.
    void set(const Ready& r) {
        first.first = r.firstInterstitial;
        first.second = r.firstSecondInterstitial;
        second.interstitial = r.secondNetworkInterstitial;
        second.rewarded = r.secondNetworkRewarded;
        rewarded.video = r.rewardedVideo;
        rewarded.rewardedInterstitial = r.rewardedInterstitial;
        // On an optional that already holds a fake, emplace destroys the old one before building
        // the new one, so two promotions never exist side by side.
        if (r.promotion) promotion.emplace(calls);
        else promotion.reset();
    }
    // 0.5 s of real time at 60 frames per second.
    static constexpr int kWaitFrames = 30;
};

// --- the interstitial chain ---

struct ChainCase {
    const char* name;
    Ready ready;
    // The whole journal is compared with this list, so a second ad shown after the right one fails
    // the case just as a wrong ad does.
    fakes::Journal shown;
};

// Each of the first five rows switches off the unit that served the row before, so the expected
// call is the earliest one left. In the last two rows the second network's rewarded ad stays
// ready, and the result depends on the promotion alone.
TEST_F(Facade, TheInterstitialChainShowsTheFirstReadyAdInItsOrder) {
    const std::vector<ChainCase> cases = {
        {"everything ready: the first network's first interstitial", {true, true, true, true, true, true, true},
         {"first.ShowInsterstitial(false)"}},
        {"then the second network's interstitial", {false, true, true, true, true, true, true},
         {"second.ShowInterstitial()"}},
        {"then the first network's second interstitial", {false, false, true, true, true, true, true},
         {"first.ShowSecondInsterstitial(false)"}},
        {"then the rewarded video", {false, false, false, true, true, true, true},
         {"first.ShowAdMobRewardedAd(video)"}},
        {"then the rewarded interstitial", {false, false, false, false, true, true, true},
         {"first.ShowAdMobRewardedAd(rewardedInterstitial)"}},
        // The second network's rewarded video is no interstitial fallback.
        {"then the promotion interstitial", {false, false, false, false, false, true, true},
         {"promotion.showInterstitialCrossPromotion()"}},
        {"nothing anywhere: silent", {false, false, false, false, false, true, false}, {}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        set(c.ready);
        ads->showLoadingAd(false);
        // The request by itself shows nothing. These 30 frames bring the routine to the point
        // where it walks the chain.
        d.step(kWaitFrames);
        EXPECT_EQ(calls, c.shown);
    }
    EXPECT_TRUE(t.errors.empty());
}

// The tally hears each moment once, when the facade has judged it: named, and whether a network's
// ad was ready (the promotion standing in doesn't count).
TEST_F(Facade, EachMomentIsTalliedOnceWithWhetherANetworksAdWasReady) {
    std::vector<std::string> heard;
    // The moment arrives as a view, so it is copied into a string before being kept. Subscribing
    // comes before the first request, since the test counts every moment from the start.
    Trellis::AdMomentTally::subscribe([&](std::string_view moment, bool filled) {
        heard.push_back(std::string(moment) + (filled ? " filled" : " empty"));
    });
    set({.firstInterstitial = true, .promotion = true});
    ads->showGameCompleteAd(false);
    EXPECT_TRUE(heard.empty()) << "judged after the 0.5 s wait, not at the request";
    d.step(kWaitFrames);
    set({.promotion = true});
    // The failed level is requested first but is heard after the pause and the rewarded request:
    // those two are judged inside their calls, while the level waits 30 frames. The promotion is
    // present, so the pause has something to show, yet it is still tallied as empty.
    ads->showGameFailAd(true);
    ads->showGamePauseAd(false);
    ads->showRewardedVideoAd();
    d.step(kWaitFrames);
    set({.secondNetworkRewarded = true});
    // Heard as filled without any further step, because the rewarded chain has no wait. The second
    // network's video is enough to count as a network's ad.
    ads->showRewardedVideoAd();
    EXPECT_EQ(heard, (std::vector<std::string>{"level complete filled", "pause empty", "rewarded empty",
                                               "level failed empty", "rewarded filled"}));
}

// Builds its own engine instead of using the fixture, because the fixture's fakes would be units
// to ask. Here the facade has to cope with finding none of them.
TEST(FacadeAlone, WithNoUnitAtAllEveryRequestEndsSilently) {
    TestEngine bare{defaultAssetRoot(), "ads-bare"};
    AdsHandler* alone = bare.engine().world().createObject("AdsHandler")->addComponent<AdsHandler>();
    alone->showGameCompleteAd(false);
    alone->showGamePauseAd(true);
    alone->showRewardedVideoAd();
    alone->showInterstitialCrossPromotion(1);
    alone->CallAds();
    // One second, twice the interstitial wait, so the delayed routines reach their end and would
    // log any error inside this test.
    bare.driver().step(60);
    EXPECT_TRUE(bare.errors.empty());
}

struct MomentCase {
    const char* name;
    // Takes the facade as a parameter, so the table needs no captures and the loop decides which
    // object is asked.
    std::function<void(AdsHandler&)> request;
    const char* shown;
};

// A level ends at time scale 0.01: a wait in game time would last 50 s.
TEST_F(Facade, InterstitialMomentsShowHalfASecondOfRealTimeLaterWithTheirBannerFlag) {
    const std::vector<MomentCase> cases = {
        {"level completed", [](AdsHandler& a) { a.showGameCompleteAd(false); }, "first.ShowInsterstitial(false)"},
        {"level failed", [](AdsHandler& a) { a.showGameFailAd(true); }, "first.ShowInsterstitial(true)"},
        {"back to home", [](AdsHandler& a) { a.showBackToHomeAd(false); }, "first.ShowInsterstitial(false)"},
        {"loading", [](AdsHandler& a) { a.showLoadingAd(false); }, "first.ShowInsterstitial(false)"},
        {"CallAds keeps the flag of the latest request",
         [](AdsHandler& a) {
             // CallAds takes no flag, so the case sets the field itself. The loading case before
             // it asked with false, so the true in the journal can come only from this assignment.
             a.isToShowBannerAfterInterstitial = true;
             a.CallAds();
         },
         "first.ShowInsterstitial(true)"},
    };
    // Set once for all the cases. At this scale 30 frames advance game time by just 0.005 s, so a
    // routine waiting in game time would still be silent when the journal is checked.
    t.engine().setTimeScale(0.01);
    for (const MomentCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // Set again for each case because showing the ad uses it up. Without this line the second
        // case would find nothing ready.
        first.first = true;
        c.request(*ads);
        // Stops one frame short, at 29/60 = 0.483 s, where nothing may have been shown. The single
        // step after it completes the half second, so the wait is pinned from both sides.
        d.step(kWaitFrames - 1);
        EXPECT_TRUE(calls.empty());
        d.step();
        EXPECT_EQ(calls, (fakes::Journal{c.shown}));
    }
}

TEST_F(Facade, TheChainJudgesWhatIsReadyAfterTheWait) {
    // Nothing at the request; the first interstitial finishes loading during the wait.
    ads->showGameCompleteAd(false);
    // The flag changes at frame 15 of 30. A facade that remembered readiness from the time of the
    // request would show nothing here.
    d.step(kWaitFrames / 2);
    first.first = true;
    d.step(kWaitFrames / 2);
    EXPECT_EQ(calls, (fakes::Journal{"first.ShowInsterstitial(false)"}));

    // Ready at the request, gone by the end of the wait: the next ready unit serves.
    calls.clear();
    first.first = true;
    second.interstitial = true;
    ads->showGameFailAd(true);
    // Cleared before any frame has run, so the unit was ready at the request and at no later time.
    // The banner flag leaves no trace in the expected call, because the second network's
    // interstitial takes none.
    first.first = false;
    d.step(kWaitFrames);
    EXPECT_EQ(calls, (fakes::Journal{"second.ShowInterstitial()"}));
}

// The first request ends its wait at frame 30 and the second, made at frame 12, at frame 42. A
// shared timer or a restarted wait would move or drop one of the two ads. The second routine falls
// to the other network because the first ad is already spent.
TEST_F(Facade, TwoRequestsWithinTheWaitRunTwoRoutines) {
    first.first = true;
    second.interstitial = true;
    ads->showGameCompleteAd(false);
    d.step(12);  // 0.2 s
    ads->showBackToHomeAd(false);
    // Steps 18 frames, which completes the first request's 30 and leaves the second with 12 still
    // to go.
    d.step(kWaitFrames - 12);
    EXPECT_EQ(calls, (fakes::Journal{"first.ShowInsterstitial(false)"}));
    d.step(12);
    EXPECT_EQ(calls, (fakes::Journal{"first.ShowInsterstitial(false)", "second.ShowInterstitial()"}));
}

// --- the pause chain ---

TEST_F(Facade, PauseAsksOnlyTheSecondNetworkThenThePromotionAtOnce) {
    // Only the second and the last column matter to a pause. The first network's units stay ready
    // in every row, so any use of them would show up in the journal.
    const std::vector<ChainCase> cases = {
        {"second network ready", {true, true, true, true, true, true, true}, {"second.ShowInterstitial()"}},
        {"second network not ready: the promotion, never the first network", {true, false, true, true, true, true, true},
         {"promotion.showInterstitialCrossPromotion()"}},
        {"neither", {true, false, true, true, true, true, false}, {}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        set(c.ready);
        ads->showGamePauseAd(true);
        EXPECT_EQ(calls, c.shown);  // no wait
        // The pause stores its banner flag too, although neither of the calls it can lead to
        // carries one.
        EXPECT_TRUE(ads->isToShowBannerAfterInterstitial);
        // Twice the interstitial wait, long enough for a delayed chain to have added its own call.
        d.step(kWaitFrames * 2);
        EXPECT_EQ(calls, c.shown) << "the pause starts no delayed chain";
    }
}

// --- the rewarded chain ---

TEST_F(Facade, TheRewardedChainTriesVideoThenSecondNetworkThenRewardedInterstitial) {
    // The order differs from the interstitial chain: the second network's rewarded ad sits between
    // the two rewarded kinds of the first network. The second row shows this, as the rewarded
    // interstitial is ready there and still loses.
    const std::vector<ChainCase> cases = {
        {"first network's video first", {true, true, true, true, true, true, true}, {"first.ShowAdMobRewardedAd(video)"}},
        {"then the second network's video", {true, true, true, false, true, true, true}, {"second.ShowRewarded()"}},
        {"only the rewarded interstitial", {false, false, false, false, true, false, false},
         {"first.ShowAdMobRewardedAd(rewardedInterstitial)"}},
        // Interstitials and the promotion are no rewarded fallback.
        {"no rewarded ad: nothing", {true, true, true, false, false, false, true}, {}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        set(c.ready);
        ads->showRewardedVideoAd();
        EXPECT_EQ(calls, c.shown);
        // The ad was shown inside the call. These extra frames check that no routine follows with
        // a second one.
        d.step(kWaitFrames * 2);
        EXPECT_EQ(calls, c.shown);
    }
}

// --- the promotion interstitial on its own ---

TEST_F(Facade, TheCrossPromotionMomentWaitsOnlyForAPositiveDelay) {
    promotion.emplace(calls);
    // The positive delay is handed to the promotion, which does its own waiting, so all three
    // calls are in the journal before any frame has run. Zero and negative delays take the
    // immediate call instead.
    ads->showInterstitialCrossPromotion(2.5f);
    ads->showInterstitialCrossPromotion(0);
    ads->showInterstitialCrossPromotion(-1);
    EXPECT_EQ(calls, (fakes::Journal{"promotion.showInterstitialPromoDelayed(2.500000)",
                                     "promotion.showInterstitialCrossPromotion()",
                                     "promotion.showInterstitialCrossPromotion()"}));
    calls.clear();
    // With the promotion gone, even a positive delay has nobody to be handed to, and the request
    // must end without a call.
    promotion.reset();
    ads->showInterstitialCrossPromotion(1);
    EXPECT_TRUE(calls.empty());
}

// --- Instance and port ---

TEST_F(Facade, TheFirstFacadeStaysInstanceAndAGoneOneIsReplacedByTheNext) {
    EXPECT_EQ(AdsHandler::Instance.get(), ads);
    EXPECT_EQ(ports::get<ports::AdMoments>(), ads);

    // The second facade is still created and stays in the world. It logs the message and leaves
    // both Instance and the port with the first.
    AdsHandler* late = makeFacade("LateAds");
    EXPECT_TRUE(t.logged("Already Instance defined"));
    EXPECT_EQ(AdsHandler::Instance.get(), ads);
    EXPECT_EQ(ports::get<ports::AdMoments>(), ads);

    // The newcomer never takes over, even once the first is gone.
    w.destroy(ads->gameObject());
    // Gives the destruction a frame to finish before Instance and the port are read. From here on
    // the fixture's ads pointer is stale and must not be used.
    d.step();
    EXPECT_EQ(AdsHandler::Instance.get(), nullptr);
    EXPECT_EQ(ports::get<ports::AdMoments>(), nullptr);
    (void)late;

    // Instance and the port are claimed when a facade is created, so a new one made while they are
    // empty takes both, while the older latecomer stays passed over.
    AdsHandler* next = makeFacade("NextAds");
    EXPECT_EQ(AdsHandler::Instance.get(), next);
    EXPECT_EQ(ports::get<ports::AdMoments>(), next);
}

TEST(FacadeEvent, TheCompletionEventStartsEmptyInEachEngine) {
    {
        // The inner scope ends this engine before the next one is built. The count of 1 proves
        // that the listener was really added, which gives the later 0 its meaning.
        TestEngine first{defaultAssetRoot(), "ads-event-1"};
        AdsHandler::rewardedVideoCompletionEvent().AddListener([] {});
        EXPECT_EQ(AdsHandler::rewardedVideoCompletionEvent().listenerCount(), 1u);
    }
    TestEngine second{defaultAssetRoot(), "ads-event-2"};
    EXPECT_EQ(AdsHandler::rewardedVideoCompletionEvent().listenerCount(), 0u);
}

// A round of Invoke runs the listeners that were there when it began. The first one clears the
// list and adds another while it is running, so the round in progress must not depend on the live
// list: "old second" still runs although it was removed, and "new" waits for the next Invoke.
TEST(FacadeEvent, AListenerThatReplacesTheListenersRunsOnceAndTheNewOneFromTheNextReward) {
    TestEngine t{defaultAssetRoot(), "ads-event-replace"};
    Trellis::CompletionEvent& event = AdsHandler::rewardedVideoCompletionEvent();
    std::vector<std::string> ran;
    event.AddListener([&] {
        ran.push_back("old");
        event.RemoveAllListeners();
        event.AddListener([&] { ran.push_back("new"); });
    });
    event.AddListener([&] { ran.push_back("old second"); });
    event.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"old", "old second"}));
    event.Invoke();
    EXPECT_EQ(ran, (std::vector<std::string>{"old", "old second", "new"}));
}

// --- the start-up scene's long-lived ad object ---

struct StartUp : ::testing::Test {
    // Unlike the Facade fixture, this one makes no facade of its own, since the start-up scene has
    // to bring it. The journal again stands before the fake that writes into it.
    TestEngine t{defaultAssetRoot(), "ads-startup"};
    SceneManager& sm = t.engine().scenes();
    HeadlessDriver& d = t.driver();
    fakes::Journal calls;
    fakes::FakeFirstInterstitials first{calls};

    // Returns the number of frames stepped before the scene was seen active: 0 when it already is,
    // -1 when the limit runs out. Callers therefore test for 0 or more and not for a true value.
    int framesUntil(const std::string& name, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (sm.activeSceneName() == name) return i;
            d.step();
        }
        return -1;
    }
};

TEST(StartUpScenes, EachLaunchSceneMakesAFacadeThatOutlivesItAndServesTheLoadingScenesMoments) {
    for (const char* launch : {"StartupLoading", "Splash"}) {
        SCOPED_TRACE(launch);
        // A new engine for each launch scene, so the second round can't find a facade kept from
        // the first.
        TestEngine run{defaultAssetRoot(), std::string("ads-launch-") + launch};
        fakes::Journal shown;
        fakes::FakeFirstInterstitials units{shown};
        units.first = true;
        ASSERT_TRUE(run.engine().scenes().openNow(launch));
        // Instance is read after one frame of the scene, and before the move to the menu, so that
        // the same pointer can be compared on the other side of the load.
        run.driver().step();
        AdsHandler* ads = AdsHandler::Instance.get();
        ASSERT_NE(ads, nullptr);
        EXPECT_EQ(ports::get<ports::AdMoments>(), ads);
        ASSERT_TRUE(run.driver().stepUntil([&] { return run.engine().scenes().activeSceneName() == "MainMenu"; }, 2000));
        EXPECT_EQ(AdsHandler::Instance.get(), ads) << "kept across the load";
        EXPECT_EQ(ports::get<ports::RewardedFlow>(), Trellis::RewardedVideoHandler::Instance.get());
        EXPECT_NE(ports::get<ports::RewardedFlow>(), nullptr);
        if (std::string(launch) == "StartupLoading") {  // the loading scene's trip to the menu
            EXPECT_EQ(shown, (fakes::Journal{"first.ShowInsterstitial(false)"}));
        }
        // Compared with an empty list instead of asking empty(), so that a failure prints the
        // logged errors.
        EXPECT_EQ(run.errors, std::vector<std::string>{});
    }
}

// The road of a level: launched through the start-up scene, the gameplay scene's own moments reach
// the kept facade. A level's end pauses the game at 0.01; the ad comes 0.5 s of real time later.
struct RoadCase {
    const char* name;
    // Receives the engine because each case runs in one of its own. The ports are looked up when
    // the moment is called, by which time the gameplay scene is open.
    std::function<void(TestEngine&)> moment;
    fakes::Journal shown;
};

TEST(StartUpScenes, TheGameplaySceneMomentsReachTheKeptFacade) {
    const std::vector<RoadCase> cases = {
        {"level completed", [](TestEngine&) { ports::get<ports::LevelOutcome>()->LevelCompleted(); },
         {"first.ShowInsterstitial(false)"}},
        {"level failed", [](TestEngine&) { ports::get<ports::LevelOutcome>()->levelFailed(); },
         {"first.ShowInsterstitial(true)"}},
        {"pause with the second network not ready: the promotion, never the first network",
         [](TestEngine& t) {
             GameObject* pause = t.engine().world().find("PauseCanvas/PauseButton");
             // A failed ASSERT leaves only this lambda, not the test. It still keeps the next line
             // from using a null object, and the case then goes on to its journal check.
             ASSERT_NE(pause, nullptr);
             ASSERT_TRUE(pause->getComponent<Button>()->press());
         },
         {"promotion.showInterstitialCrossPromotion()"}},
    };
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine t{defaultAssetRoot(), "ads-road"};
        // The shipped ids fill: the second network's own interstitial is kept from being ready.
        adSimulation().steer(AdNetwork::Second, AdKind::Interstitial).fill = false;
        fakes::Journal shown;
        // The fakes exist before the launch scene opens and live until the end of the case, so the
        // kept facade finds them through both scene changes.
        fakes::FakeFirstInterstitials first{shown};
        fakes::FakeSecondNetwork second{shown};
        fakes::FakePromotion promotion{shown};
        SceneManager& sm = t.engine().scenes();
        ASSERT_TRUE(sm.openNow("StartupLoading"));
        ASSERT_TRUE(t.driver().stepUntil([&] { return sm.activeSceneName() == "MainMenu"; }, 2000));
        // Drops whatever the trip to the menu has shown, so the comparison at the end covers just
        // the gameplay moment.
        shown.clear();
        ASSERT_TRUE(sm.openNow("GamePlay"));
        t.driver().step();
        // Made ready only now, so that nothing on the way to the gameplay scene can use the ad up.
        // In the pause case it stays ready and must still be ignored.
        first.first = true;
        c.moment(t);
        t.driver().step(29);
        // The pause shows its promotion at once, so an empty journal at frame 29 is expected only
        // of the level ends. Reading front() needs every row to name at least one call.
        if (c.shown.front().starts_with("first.")) {
            EXPECT_TRUE(shown.empty()) << "before 0.5 s of real time";
            EXPECT_FLOAT_EQ(t.engine().time().timeScale, 0.01f);
        }
        t.driver().step();
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(StartUp, TheShellsMomentsReachTheFacadeThroughThePort) {
    ASSERT_TRUE(sm.openNow("StartupLoading"));
    ASSERT_GE(framesUntil("MainMenu"), 0);
    // The launch itself passes through a loading trip that can ask for an ad, so its calls are
    // removed before the trip under test.
    calls.clear();
    // A trip to play: the loading scene asks for its ad 1.5 s in; it shows 0.5 s of real time later,
    // before the gameplay scene opens, and the facade is still there after.
    first.first = true;
    // The loading scene takes its destination from this preference, so it has to be written before
    // the scene is loaded.
    t.engine().prefs().setString("SceneToLoad", "GamePlay");
    sm.loadScene("Loading");
    d.step();
    ASSERT_GE(framesUntil("GamePlay"), 0);
    EXPECT_EQ(calls, (fakes::Journal{"first.ShowInsterstitial(false)"}));
    EXPECT_NE(AdsHandler::Instance.get(), nullptr);
}

TEST_F(StartUp, OpeningTheLaunchSceneAgainKeepsTheFirstAdObjectOnly) {
    ASSERT_TRUE(sm.openNow("StartupLoading"));
    d.step();
    AdsHandler* kept = AdsHandler::Instance.get();
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(sm.openNow("StartupLoading"));
    // The repeated scene brings a second ad object, and these frames let it log its message and
    // disappear before the facades are counted.
    d.step(2);
    EXPECT_TRUE(t.logged("Already Instance defined"));
    EXPECT_EQ(AdsHandler::Instance.get(), kept);
    EXPECT_EQ(t.engine().world().findObjectsOfType<AdsHandler>().size(), 1u);
    // The new group's rewarded flow went with it; the kept one serves the video buttons again.
    EXPECT_EQ(ports::get<ports::RewardedFlow>(), kept->gameObject()->getComponent<Trellis::RewardedVideoHandler>());
    // The comparison above would also hold if the port and the component were both null. This
    // check rules that out.
    EXPECT_NE(ports::get<ports::RewardedFlow>(), nullptr);
}

}  // namespace

// The launch scene's long-lived ad object serves every ad port the game and the units call, each
// through the component that owns the behaviour (nothing is left to a port nobody provides).
TEST(StartUpScenes, TheAdObjectProvidesEveryAdPort) {
    // Uses no fakes, because they would stand in for the components whose registration is being
    // checked.
    TestEngine run{defaultAssetRoot(), "ads-ports"};
    ASSERT_TRUE(run.engine().scenes().openNow("StartupLoading"));
    run.driver().step();
    auto* banners = Trellis::BannerVisibilityManager::Instance.get();
    auto* second = Trellis::AppLovinManager::Instance.get();
    ASSERT_NE(banners, nullptr);
    ASSERT_NE(second, nullptr);
    struct Case {
        const char* port;
        // A port is one of several bases of its component and can have an address of its own, so
        // each is cast to Component before it becomes a plain address. The comparison with the
        // Instance pointers relies on Component lying at the start of those classes.
        const void* provider;
        const void* expected;
    };
    const Case cases[] = {
        {"AdMoments", dynamic_cast<const Component*>(ports::get<ports::AdMoments>()), AdsHandler::Instance.get()},
        {"BannerPresets", dynamic_cast<const Component*>(ports::get<ports::BannerPresets>()), banners},
        {"BannerVisibility", dynamic_cast<const Component*>(ports::get<ports::BannerVisibility>()), banners},
        {"SecondNetworkAds", dynamic_cast<const Component*>(ports::get<ports::SecondNetworkAds>()), second},
        {"SecondNetworkAppOpen", dynamic_cast<const Component*>(ports::get<ports::SecondNetworkAppOpen>()), second},
        {"FirstNetworkInterstitials", dynamic_cast<const Component*>(ports::get<ports::FirstNetworkInterstitials>()),
         Trellis::AdmobInterstitial::Instance.get()},
        {"FirstNetworkRewarded", dynamic_cast<const Component*>(ports::get<ports::FirstNetworkRewarded>()),
         Trellis::AdmobRewarded::Instance.get()},
        {"AppOpenAds", dynamic_cast<const Component*>(ports::get<ports::AppOpenAds>()), Trellis::AppOpenAdManager::Instance.get()},
        {"RewardedFlow", dynamic_cast<const Component*>(ports::get<ports::RewardedFlow>()),
         Trellis::RewardedVideoHandler::Instance.get()},
    };
    for (const auto& c : cases) {
        // Checked apart from the equality below, since a port without a provider and a missing
        // Instance would otherwise match as two nulls.
        EXPECT_NE(c.provider, nullptr) << c.port;
        EXPECT_EQ(c.provider, c.expected) << c.port;
    }
}
