// The rewarded-video flow: each request makes its reward the one listener of the facade's event
// and asks the rewarded chain; a video watched to the end pays once through the wallet (with the
// success sound) or counts one video for the level selection's shown level; no video, or one
// closed early, pays nothing and leaves the listener for a later reward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeAdUnits.h"
#include "ads/AdsHandler.h"
#include "ads/RewardedVideoHandler.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ports/Port.h"
#include "shell/menus/LevelManager.h"
#include "shell/progress/Wallet.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::AdsHandler;
using Trellis::RewardedVideoHandler;
using Trellis::Wallet;

namespace {

// Member order matters here: w and d refer into t, and the fakes write into calls, so t and calls
// are declared before whatever uses them. All the fakes share one journal, which lets a test check
// the order of ads and sounds across both networks.
struct Rewarded : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "ads-rewarded"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();
    fakes::Journal calls;
    fakes::FakeFirstRewarded first{calls};
    fakes::FakeSecondNetwork second{calls};
    fakes::FakeSounds sounds{calls};
    AdsHandler* ads = nullptr;
    RewardedVideoHandler* flow = nullptr;

    // The start-up scene's ad object: facade and flow, kept across loads.
    void SetUp() override {
        GameObject* o = w.createObject("AdsHandler");
        ads = o->addComponent<AdsHandler>();
        flow = o->addComponent<RewardedVideoHandler>();
        w.dontDestroyOnLoad(o);
    }
    std::size_t listeners() { return AdsHandler::rewardedVideoCompletionEvent().listenerCount(); }
    // Drops the PostEvent entries, so an expected list names only the ads shown and the sounds
    // played, in the order they happened.
    fakes::Journal shownAndSounds() {
        fakes::Journal out;
        for (const std::string& e : calls)
            if (!e.starts_with("PostEvent")) out.push_back(e);
        return out;
    }
};

struct Offer {
    int coins;
    bool videoReady;
    bool watchedToEnd;
};

// The offers of one case run in order on the same flow. paid is the total change over all of them,
// and sounds counts the success sounds over the whole case.
struct CoinCase {
    const char* name;
    std::vector<Offer> offers;
    int paid;
    int sounds;
};

// No frame is stepped here: the fake video plays and pays inside AddCoinsOnVideoReward, so the
// balance can be read straight after the call. In the second case the 100 offer's listener is
// still in place when the 50 offer replaces it, so the wallet goes from 1000 to 1050, not 1150.
TEST_F(Rewarded, ACoinOfferPaysOnceForTheVideoWatchedToTheEnd) {
    const std::vector<CoinCase> cases = {
        {"watched", {{100, true, true}}, 100, 1},
        {"100 closed early, then 50 watched: 50 once", {{100, true, false}, {50, true, true}}, 50, 1},
        {"closed early", {{100, true, false}}, 0, 0},
        {"no video ready", {{100, false, false}}, 0, 0},
        {"an offer of nothing", {{0, true, true}}, 0, 1},
    };
    for (const CoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flow and its listener carry over from case to case, so the wallet and the journal
        // are reset for each one.
        Wallet::set(1000);
        calls.clear();
        for (const Offer& offer : c.offers) {
            first.video = offer.videoReady;
            first.watchToEnd = offer.watchedToEnd;
            flow->AddCoinsOnVideoReward(offer.coins);
            // Holds after every offer, paid or not. A second listener would pay an older offer
            // along with the newest one.
            EXPECT_EQ(listeners(), 1u);
        }
        EXPECT_EQ(Wallet::balance(), 1000 + c.paid);
        // The sound follows the watched video, not the amount: the offer of 0 coins still expects
        // one sound with the balance unchanged.
        EXPECT_EQ(static_cast<int>(fakes::only(calls, "playSuccessfulEventSound").size()), c.sounds);
    }
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Rewarded, TheCoinOfferReachesTheFlowThroughItsPort) {
    ASSERT_EQ(ports::get<ports::RewardedFlow>(), flow);
    Wallet::set(0);
    second.rewarded = true;
    second.watchToEnd = true;
    ports::get<ports::RewardedFlow>()->AddCoinsOnVideoReward(250);
    // Compared unfiltered: the first network, having no video, leaves no entry before the chain
    // reaches the second.
    EXPECT_EQ(calls, (fakes::Journal{"second.ShowRewarded()", "playSuccessfulEventSound()"}));
    EXPECT_EQ(Wallet::balance(), 250);
}

TEST_F(Rewarded, AnOfferWithNoVideoIsPaidByTheNextRewardedAdEvenAtAnInterstitialMoment) {
    Wallet::set(0);
    // No fake has a video yet, so this call only leaves the 100-coin listener behind.
    flow->AddCoinsOnVideoReward(100);
    EXPECT_TRUE(shownAndSounds().empty());
    EXPECT_EQ(listeners(), 1u);

    // No interstitial anywhere, but a rewarded video has loaded since: a loading moment shows it.
    first.video = true;
    first.watchToEnd = true;
    ads->showLoadingAd(false);
    // Gives the loading moment 30 frames to show its ad and pay before the journal is read.
    d.step(30);
    EXPECT_EQ(shownAndSounds(), (fakes::Journal{"first.ShowAdMobRewardedAd(video)", "playSuccessfulEventSound()"}));
    EXPECT_EQ(Wallet::balance(), 100);
}

TEST_F(Rewarded, ANegativeOfferIsRefusedBeforeAnyVideo) {
    Wallet::set(500);
    first.video = true;
    first.watchToEnd = true;
    flow->AddCoinsOnVideoReward(-100);
    EXPECT_TRUE(t.logged("a coin offer of -100 coins is refused"));
    // The fake clears video once it has shown one, so a flag that is still true proves nothing was
    // played.
    EXPECT_TRUE(first.video) << "no video shown for a reward that can't be paid";
    EXPECT_EQ(Wallet::balance(), 500);
}

TEST_F(Rewarded, TheLatestHandlerServesAndWhenItGoesTheOneStillAliveServesAgain) {
    RewardedVideoHandler* later = w.createObject("LaterFlow")->addComponent<RewardedVideoHandler>();
    EXPECT_EQ(ports::get<ports::RewardedFlow>(), later);
    EXPECT_EQ(RewardedVideoHandler::Instance.get(), later);
    w.destroy(later->gameObject());
    // The destroyed handler gets one frame to go before the port and Instance are read again.
    d.step();
    EXPECT_EQ(ports::get<ports::RewardedFlow>(), flow);
    EXPECT_EQ(RewardedVideoHandler::Instance.get(), flow);
    // This object also carries the AdsHandler, so ads must not be used after this point.
    w.destroy(flow->gameObject());
    d.step();
    EXPECT_EQ(ports::get<ports::RewardedFlow>(), nullptr);
}

// --- the level unlock of level selection ---

const std::string kPanel = "Canvas/LevelSelectionPanel/";

// Runs the flow against the real LevelSelection scene. A fatal assertion inside open or
// pressWatchVideo returns only from that helper, not from the test calling it.
struct LevelUnlock : Rewarded {
    void open(const char* scene) {
        ASSERT_TRUE(t.engine().scenes().openNow(scene));
        d.step();
    }
    GameObject* find(const std::string& path) { return w.activeScene().findByPath(path); }
    std::string caption() { return find(kPanel + "WatchVideoButton/Label")->getComponent<Text>()->text; }
    void pressWatchVideo() { ASSERT_TRUE(find(kPanel + "WatchVideoButton")->getComponent<Button>()->press()); }
};

TEST_F(LevelUnlock, AWatchedVideoCountsOnceForTheShownLevelAndALaterRewardCountsAgain) {
    open("LevelSelection");
    ASSERT_TRUE(find(kPanel + "NextButton")->getComponent<Button>()->press());  // level 1, locked
    ASSERT_EQ(caption(), "Watch 3 Videos To Unlock");

    first.video = true;
    first.watchToEnd = true;
    pressWatchVideo();
    EXPECT_EQ(caption(), "Watch 2 Videos To Unlock");
    // The stored number is the videos still to watch: one of 3 was watched, so 2 are left. The
    // default of -1 tells a missing key from a stored count.
    EXPECT_EQ(t.engine().prefs().getInt("AdCounter1", -1), 2);

    // Nothing ready: nothing counted, the listener stays.
    pressWatchVideo();
    // Showing the first video used it up, so the second press finds none and the count stays at 2.
    EXPECT_EQ(caption(), "Watch 2 Videos To Unlock");
    EXPECT_EQ(listeners(), 1u);

    // The listener stays after it ran: a rewarded ad at a later interstitial moment counts again.
    first.video = true;
    ads->CallAds();
    d.step(30);
    // The count went from 2 to 1, and with one video left the caption drops the number.
    EXPECT_EQ(caption(), "Watch Video To Unlock");
    // Two equal entries, one from the first press and one from CallAds; the press without a video
    // leaves none.
    EXPECT_EQ(fakes::only(calls, "first."), fakes::Journal(2, "first.ShowAdMobRewardedAd(video)"));
}

TEST_F(LevelUnlock, ARewardWithNoLevelSelectionOpenDoesNothing) {
    open("LevelSelection");
    // With no video ready this only leaves the listener, which outlives the scene change because
    // the flow's object is kept across loads.
    flow->ShowLevelUnlockRewarded();
    open("MainMenu");
    ASSERT_EQ(Trellis::LevelManager::Instance.get(), nullptr);
    first.video = true;
    first.watchToEnd = true;
    ads->showRewardedVideoAd();
    // The video does play, so the missing AdCounter1 key below comes from the listener finding no
    // level selection, not from an ad that never ran.
    EXPECT_EQ(fakes::only(calls, "first."), (fakes::Journal{"first.ShowAdMobRewardedAd(video)"}));
    EXPECT_FALSE(t.engine().prefs().hasKey("AdCounter1"));
    EXPECT_TRUE(t.errors.empty());
}

}  // namespace
