// The commands that steer the simulated ad networks: they change what the networks answer from
// then on, end the ad on screen, and the transcript and screen dump show what the networks do.
#include <gtest/gtest.h>

#include "app/RunnerFixture.h"
#include "platform/sims/AdSimulation.h"

namespace {

using app::Outcome;
using engine::AdError;
using engine::AdRequest;

// Scripts given to run and direct calls to the network functions reach the same simulation, so a
// test can steer with one and observe with the other.
struct Ads : testing_support::RunnerFixture {
    Ads() : RunnerFixture("ads", 10'000) {}
};

// Needs no fixture, since parseScript alone must turn each line down. The cases also cover kinds
// that exist on one network only: mrec belongs to the second, rewarded-interstitial to the first.
TEST(AdCommandsParse, RefusesUnknownUnitsAndValuesBeforeAnythingRuns) {
    struct Case {
        const char* text;
        // A fragment looked for inside the error's reason, not the whole text; "SECONDS" alone is
        // enough for the latency of -1.
        const char* reason;
    } cases[] = {
        {"ads fill third interstitial", "NETWORK must be one of first, second, found 'third'"},
        {"ads fill first video", "KIND must be one of banner, mrec, interstitial"},
        {"ads no-fill first mrec", "the first network has no mrec units"},
        {"ads fill second rewarded-interstitial", "the second network has no rewarded-interstitial units"},
        {"ads fill first", "missing KIND"},
        {"ads fill first banner id extra", "unexpected 'extra'"},
        {"ads latency first interstitial -1", "SECONDS"},
        {"ads latency first interstitial", "missing SECONDS"},
        {"ads fail-open first banner", "banners don't open"},
        {"ads player first rewarded skim", "BEHAVIOUR must be one of watch, close-early, wait, found 'skim'"},
        {"ads expire second mrec", "banners don't expire"},
        {"ads watch now", "unexpected 'now'"},
        {"consent region mars", "REGION must be one of eea, other"},
        {"consent answer maybe", "ANSWER must be one of consent, decline, form-error"},
        {"consent form", "missing FORM"},
        {"consent update later", "OUTCOME must be one of succeeds, fails"},
        {"app sleep", "unknown app 'sleep' (known: background, foreground)"},
        {"expect ad-on-screen first", "missing KIND"},
    };
    for (const auto& c : cases) {
        auto parsed = app::parseScript(c.text, "bad.script");
        // Null when the script parsed without error, so the assertion below must come before e is
        // read.
        auto* e = std::get_if<app::ScriptError>(&parsed);
        ASSERT_TRUE(e) << c.text;
        EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.text << "\n  gave: " << e->reason;
    }
}

// no-fill names one id while latency names the whole kind, so the two ids answer differently:
// ca-two fills after the new 0.5 s, and ca-one fails after 1 s.
TEST_F(Ads, SteeringChangesWhatTheUnitAnswersFromThenOn) {
    ASSERT_EQ(run("ads no-fill first interstitial ca-one\nads latency first interstitial 0.5"), Outcome::Completed);
    std::vector<std::string> answers;
    for (const char* id : {"ca-one", "ca-two"})
        engine::firstNetwork().loadInterstitial(id, AdRequest{}, [&answers, id](auto ad, std::optional<AdError> e) {
            // The error is read only when there is no ad. id is captured by value because the
            // callback runs after the loop has moved on.
            answers.push_back(std::string(id) + (ad ? " filled" : " " + e->message));
        });
    // The id's own behaviour was made before the kind's latency changed: it still answers after 1 s.
    ASSERT_EQ(run("wait-real 0.5"), Outcome::Completed);
    EXPECT_EQ(answers, (std::vector<std::string>{"ca-two filled"}));
    // Time carries over between runs, so this second half second brings the total to 1 s, when
    // ca-one answers.
    ASSERT_EQ(run("wait-real 0.5"), Outcome::Completed);
    EXPECT_EQ(answers, (std::vector<std::string>{"ca-two filled", "ca-one no fill"}));
    // Lines starting with "ads:" come from the commands, those starting with "sdk:" from the
    // networks as they are asked and answer.
    EXPECT_TRUE(wrote("ads: first interstitial \"ca-one\": no fill from now on"));
    EXPECT_TRUE(wrote("sdk: first interstitial \"ca-two\": request (no settings)"));
    EXPECT_TRUE(wrote("sdk: first interstitial \"ca-one\": failed to load: no fill"));
}

TEST_F(Ads, TheScriptEndsTheAdOnScreenAndOnlyAWatchedOneRewards) {
    struct Case {
        const char* finish;
        int rewards;
        const char* line;
    } cases[] = {{"ads watch", 1, "reward earned"}, {"ads close", 0, "closed early"}};
    for (const auto& c : cases) {
        // Empties the transcript, so that c.line can only be found in what this case wrote.
        out.str("");
        // With the player on wait, the ad stays up until a command ends it.
        ASSERT_EQ(run("ads player first rewarded wait"), Outcome::Completed);
        std::shared_ptr<engine::RewardedAd> ad;
        engine::firstNetwork().loadRewarded("ca-r", AdRequest{}, [&ad](auto a, auto) { ad = a; });
        // Loading answers later through the callback, so the script has to let time pass before ad
        // is set.
        ASSERT_EQ(run("wait-real 2"), Outcome::Completed);
        ASSERT_TRUE(ad);
        int rewards = 0;
        ad->show([&rewards](const engine::Reward&) { ++rewards; });
        // The ad is expected both before and after 30 real seconds, which shows it doesn't end by
        // itself. The frame after the finishing command lets the close go through before the
        // screen is expected to be empty.
        ASSERT_EQ(run("frames 1\nexpect ad-on-screen first rewarded\nscreen\nwait-real 30\nexpect ad-on-screen first rewarded\n" +
                      std::string(c.finish) + "\nframes 1\nexpect no-ad-on-screen"),
                  Outcome::Completed)
            << out.str();
        EXPECT_EQ(rewards, c.rewards) << c.finish;
        EXPECT_TRUE(wrote("    full-screen ad: first rewarded \"ca-r\"")) << out.str();
        EXPECT_TRUE(wrote(c.line)) << c.finish;
    }
}

TEST_F(Ads, TheScreenDumpShowsTheBannersInForceOverTheScene) {
    auto strip = engine::firstNetwork().createBannerView("ca-b", engine::AdSize::Banner, engine::AdPosition::Bottom);
    auto box = engine::firstNetwork().createBannerView("ca-box", engine::AdSize::MediumRectangle, engine::AdPosition::Center);
    strip->loadAd({});
    box->loadAd({});
    // Hidden after its load was asked for, so the box has an ad requested and still must not be
    // listed.
    box->hide();
    // The second network is initialised and given a second before its banner is created, unlike
    // the first, whose views are made at once.
    engine::secondNetwork().initializeSdk();
    ASSERT_EQ(run("wait-real 1"), Outcome::Completed);
    engine::secondNetwork().createBanner("max-b", engine::AdViewPosition::TopCenter);
    engine::secondNetwork().showBanner("max-b");
    ASSERT_EQ(run("wait-real 2\nscreen"), Outcome::Completed);
    // The closing line break pins the end of the line, so an entry with anything after the id
    // would not match.
    EXPECT_TRUE(wrote("    banner: first 320x50 at bottom \"ca-b\"\n")) << out.str();
    EXPECT_TRUE(wrote("    banner: second 320x50 at top centre \"max-b\"\n")) << out.str();
    EXPECT_FALSE(wrote("ca-box\"\n    ")) << "a hidden view isn't on screen";
}

TEST_F(Ads, BackgroundAndForegroundReachTheAppStateNotifier) {
    std::vector<engine::AppState> heard;
    // Subscribed before the script runs. The expected list holds just the two changes, so
    // subscribing must not report a state by itself.
    engine::firstNetwork().subscribeAppState([&heard](engine::AppState s) { heard.push_back(s); });
    ASSERT_EQ(run("app background\nframes 1\napp foreground\nframes 1"), Outcome::Completed);
    EXPECT_EQ(heard, (std::vector<engine::AppState>{engine::AppState::Background, engine::AppState::Foreground}));
}

TEST_F(Ads, ConsentCommandsSetWhatTheServiceAnswers) {
    ASSERT_EQ(run("consent region eea\nconsent answer form-error"), Outcome::Completed);
    std::optional<engine::FormError> formError;
    // The form is asked for from inside the update's callback, so it comes only after the update
    // has answered. The update's own error is ignored; formError is set by the form alone.
    engine::consentService().update({}, [&formError](std::optional<engine::FormError>) {
        engine::consentService().loadAndShowConsentFormIfRequired(
            [&formError](std::optional<engine::FormError> e) { formError = e; });
    });
    // The screen is dumped after 1 s, while the form is still up; the further 3 s let it end with
    // its error.
    ASSERT_EQ(run("wait-real 1\nscreen\nwait-real 3"), Outcome::Completed);
    EXPECT_TRUE(wrote("    consent form\n")) << out.str();
    ASSERT_TRUE(formError);
    // In the eea region a form that ended in an error leaves no consent, so ads stay off.
    EXPECT_FALSE(engine::consentService().canRequestAds());
}

}  // namespace
