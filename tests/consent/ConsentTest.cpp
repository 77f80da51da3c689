// The consent gate and the age gate on the simulated networks: the age bands, the shipped gate
// scene on a first and a later launch, the hint, the privacy link, and the consent service's
// answers.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "consent/AgeScreenHandler.h"
#include "consent/ConsentFormManager.h"
#include "consent/NeutralAgeScreen.h"
#include "platform/sims/AdSimulation.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace Trellis;
using engine::MaxAdContentRating;
using testing_support::TestEngine;

namespace {

// One row of the age table. The expected values are optional because a row can demand that a
// setting stays unset: an empty optional equals only another empty one, so "unset" and "false" are
// different results here.
struct BandCase {
    int age;
    std::optional<MaxAdContentRating> rating;
    std::optional<bool> tags;  // child-directed, under-age-of-consent and age-restricted alike
};

// The ages sit on both sides of each limit: 6/7 moves G to PG, 12/13 moves PG to T, 17/18 moves T
// to MA. The tags flip once, between 12 and 13. Zero and negative ages are no age at all, so
// rating, tags and flag must all be empty.
TEST(AgeBand, EachAgeGetsItsRatingTagsAndFlag) {
    const std::vector<BandCase> cases = {
        {1, MaxAdContentRating::G, true},   {6, MaxAdContentRating::G, true},   {7, MaxAdContentRating::PG, true},
        {12, MaxAdContentRating::PG, true}, {13, MaxAdContentRating::T, false}, {17, MaxAdContentRating::T, false},
        {18, MaxAdContentRating::MA, false}, {99, MaxAdContentRating::MA, false}, {0, std::nullopt, std::nullopt},
        {-4, std::nullopt, std::nullopt},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.age);
        const AgeBand band = AgeBand::forAge(c.age);
        EXPECT_EQ(band.configuration.maxAdContentRating, c.rating);
        EXPECT_EQ(band.configuration.tagForChildDirectedTreatment, c.tags);
        EXPECT_EQ(band.configuration.tagForUnderAgeOfConsent, c.tags);
        EXPECT_EQ(band.ageRestrictedUser, c.tags);
    }
}

// The shipped gate scene on the simulated networks, with the simulation's lines kept.
struct Gate : ::testing::Test {
    // Before the engine, so it outlives the lines the engine's teardown still writes.
    std::vector<std::string> sdk;
    TestEngine t{engine::defaultAssetRoot(), "consent-gate"};
    engine::HeadlessDriver& d = t.driver();
    engine::AdSimulation& sim = engine::adSimulation();

    // Subscribes before a test opens a scene, so the log also holds the lines of the gate's
    // startup. The callback captures this fixture and appends to its sdk.
    Gate() {
        sim.subscribe([this](const std::string& line) { sdk.push_back(line); });
    }
    bool open() { return t.engine().scenes().openNow("AgeGate"); }
    std::string scene() { return t.engine().scenes().activeSceneName(); }
    engine::GameObject* find(const char* path) { return t.engine().world().find(path); }
    // False for a missing object as well as for one that is switched off, itself or through a
    // parent. That lets a predicate go on asking about the age screen after its scene has been
    // left.
    bool active(const char* path) {
        engine::GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    // This helper, ageText() and press() dereference what find() returns, so they need the gate
    // scene open and the path present in it.
    engine::Slider& slider() { return *find("AgeCanvas/AgeScreen/AgeSlider")->getComponent<engine::Slider>(); }
    std::string ageText() { return find("AgeCanvas/AgeScreen/AgeText")->getComponent<engine::Text>()->text; }
    bool press(const char* path) { return find(path)->getComponent<engine::Button>()->press(); }
    bool submit() { return press("AgeCanvas/AgeScreen/SubmitButton"); }
    // Searches all the lines since the fixture was built; the log is never cleared. Once true it
    // stays true, and a false means the fragment has not been written at any point so far.
    bool said(const std::string& fragment) const {
        return std::any_of(sdk.begin(), sdk.end(), [&](const std::string& l) { return l.find(fragment) != l.npos; });
    }
    // Gives up after the given number of frames and then returns false, so a small limit also
    // tests that the change comes promptly.
    bool stepUntilScene(const std::string& name, int frames = 2000) {
        return d.stepUntil([&] { return scene() == name; }, frames);
    }
    bool firstStarted() const { return said("first: initialised"); }
    // Until the screen shows and has run its first frame (its controls are wired at its start).
    bool screenUp() {
        if (!d.stepUntil([&] { return active("AgeCanvas/AgeScreen"); }, 600)) return false;
        d.step();
        return true;
    }
};

TEST_F(Gate, AFirstLaunchShowsTheScreenOnceTheSdkHasStartedAndASubmitLeavesWithTheAgesSettings) {
    ASSERT_TRUE(open());
    d.step();
    EXPECT_FALSE(active("AgeCanvas/AgeScreen")) << "not before the first network has started";
    ASSERT_TRUE(d.stepUntil([&] { return firstStarted(); }, 600));
    d.step();
    ASSERT_TRUE(active("AgeCanvas/AgeScreen"));
    EXPECT_EQ(ageText(), "0");

    slider().setValue(7.9f);
    EXPECT_EQ(ageText(), "7") << "whole years, towards zero";
    slider().setValue(12);
    EXPECT_EQ(ageText(), "12");
    ASSERT_TRUE(submit());
    // The default of -1 is no age a player could choose, so a key that was never written fails the
    // check.
    EXPECT_EQ(t.engine().prefs().getInt("UserAge", -1), 12);
    EXPECT_TRUE(t.engine().prefs().hasKey("AgeVerification"));
    // 12 is the last age treated as a child: PG with both tags true. At 13 the same line would
    // read T and false, so an age that came out one too high would show here.
    EXPECT_TRUE(said("first: request configuration: rating PG, child-directed true, under-age-of-consent true"));
    EXPECT_TRUE(said("second: age-restricted true"));
    // Five frames are enough because the network has already started; after a submit, only the
    // scene change is left to wait for.
    ASSERT_TRUE(stepUntilScene("StartupLoading", 5));
    EXPECT_TRUE(stepUntilScene("MainMenu")) << "the launch always ends in the main menu";
    EXPECT_EQ(t.errors, std::vector<std::string>{});
}

TEST_F(Gate, ASliderValueIsSubmittedInWholeYears) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(screenUp());
    slider().setValue(7.9f);
    EXPECT_EQ(ageText(), "7");
    ASSERT_TRUE(submit());
    // The stored age is what proves the cut from 7.9 to 7. The settings line below could not,
    // since 7 and 8 both lie in the PG band.
    EXPECT_EQ(t.engine().prefs().getInt("UserAge", -1), 7);
    EXPECT_TRUE(said("first: request configuration: rating PG, child-directed true, under-age-of-consent true"));
}

TEST_F(Gate, SubmittingZeroShowsTheHintForTwoRealSecondsAfterTheLastTap) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(screenUp());
    // At this scale the 3.6 real seconds advanced below are only 0.036 s of game time, so a hint
    // timed by the game clock would still be showing at the last check.
    t.engine().setTimeScale(0.01f);  // the hint's time is real time
    ASSERT_TRUE(submit());
    d.step();
    EXPECT_TRUE(active("AgeCanvas/AgeScreen/SelectAgeTip"));
    d.advanceReal(1.5);
    ASSERT_TRUE(submit());
    d.advanceReal(1.9);
    EXPECT_TRUE(active("AgeCanvas/AgeScreen/SelectAgeTip")) << "3.4 s after the first tap, 1.9 s after the second";
    // Brings the time since the second tap to 2.1 s, just past the two seconds. The second tap
    // restarts the wait; without that the hint would have gone at 2 s after the first.
    d.advanceReal(0.2);
    EXPECT_FALSE(active("AgeCanvas/AgeScreen/SelectAgeTip"));
    // A refused submit must leave neither key behind: AgeVerification alone is enough to make the
    // next launch skip the screen.
    EXPECT_FALSE(t.engine().prefs().hasKey("UserAge"));
    EXPECT_FALSE(t.engine().prefs().hasKey("AgeVerification"));
    EXPECT_EQ(scene(), "AgeGate");

    slider().setValue(5);
    ASSERT_TRUE(submit());
    EXPECT_FALSE(active("AgeCanvas/AgeScreen/SelectAgeTip")) << "a real submit hides the hint";
    EXPECT_TRUE(said("rating G, child-directed true"));
}

TEST_F(Gate, ALaterLaunchNeverShowsTheScreenAndLeavesOnlyOnceTheSdkHasStarted) {
    t.engine().prefs().setInt("UserAge", 18);
    t.engine().prefs().setInt("AgeVerification", 7);  // any value: the key's presence counts
    ASSERT_TRUE(open());
    bool everShown = false, leftBeforeStart = false;
    // The predicate is also the probe. It notes the screen and the scene each time it is called,
    // because a check after the loop would miss a screen that appeared briefly or a scene left too
    // early.
    ASSERT_TRUE(d.stepUntil(
        [&] {
            everShown = everShown || active("AgeCanvas/AgeScreen");
            if (scene() != "AgeGate" && !firstStarted()) leftBeforeStart = true;
            return scene() == "StartupLoading";
        },
        600));
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(leftBeforeStart);
    EXPECT_TRUE(said("first: request configuration: rating MA, child-directed false, under-age-of-consent false"));
    EXPECT_TRUE(said("second: age-restricted false"));
    EXPECT_TRUE(stepUntilScene("MainMenu"));
}

// A missing age acts like the 0 row of the band table: no rating, no tags, no flag. The
// verification key still counts, so the launch goes on without asking again.
TEST_F(Gate, AVerifiedLaunchWithoutAStoredAgeSetsNothingAndStillGoesOn) {
    t.engine().prefs().setInt("AgeVerification", 1);
    ASSERT_TRUE(open());
    ASSERT_TRUE(stepUntilScene("StartupLoading", 600));
    EXPECT_TRUE(said("first: request configuration: no settings"));
    EXPECT_FALSE(said("age-restricted")) << "the second network is told nothing";
}

TEST_F(Gate, ASecondSubmitBeforeTheSceneChangesLeavesOnce) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(screenUp());
    slider().setValue(9);
    // Both calls go straight to the gate with no frame between them, so the second arrives while
    // the gate scene is still open. Its age of 30 would ask for a different rating if it were
    // accepted.
    NeutralAgeScreen::Instance->submitBtnPressed(9);
    NeutralAgeScreen::Instance->submitBtnPressed(30);
    // Counts the lines, since said() cannot tell one configuration from two.
    EXPECT_EQ(std::count_if(sdk.begin(), sdk.end(),
                            [](const std::string& l) { return l.find("request configuration") != l.npos; }),
              1);
    ASSERT_TRUE(stepUntilScene("StartupLoading", 5));
}

TEST(AgeGateAlone, AGateWithoutItsScreenSaysSoAndALaterLaunchStillGoesOn) {
    TestEngine t{engine::defaultAssetRoot(), "consent-no-screen"};
    t.engine().prefs().setInt("AgeVerification", 1);
    // The gate is built in code, without the shipped scene, so its ageScreen stays unset. The key
    // is stored beforehand to make this a later launch, and the error is expected before any frame
    // has run.
    auto* gate = t.engine().world().createObject("Gate")->addComponent<NeutralAgeScreen>();
    gate->sceneToLoadAfterVerification = "MainMenu";
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find("NeutralAgeScreen: no ageScreen is set"), std::string::npos) << t.errors[0];
    EXPECT_TRUE(t.driver().stepUntil([&] { return t.engine().scenes().activeSceneName() == "MainMenu"; }, 600));
}

struct LinkCase {
    NeutralAgeScreen::Privacy_Links type;
    const char* expected;
};

TEST_F(Gate, ThePrivacyButtonOpensThePageOfTheLinkType) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(screenUp());
    std::vector<std::string> opened;
    // The address arrives as a string_view, so it is copied into a string to be compared after the
    // callback has returned.
    t.engine().app().subscribeOpenUrl([&](std::string_view url) { opened.emplace_back(url); });
    NeutralAgeScreen& gate = *NeutralAgeScreen::Instance;
    gate.privacyUrl = "https://example.org/privacy?app=school";
    const std::vector<LinkCase> cases = {
        {NeutralAgeScreen::Privacy_Links::Marlow, "https://marlowgames.blogspot.com/p/privacypolicy.html"},
        {NeutralAgeScreen::Privacy_Links::Kestrel, "https://kestrelstudio.blogspot.com/p/privacy-policy.html"},
        {NeutralAgeScreen::Privacy_Links::Other, "https://example.org/privacy?app=school"},
    };
    // Marlow and Kestrel have fixed pages even though privacyUrl is set; only Other uses
    // privacyUrl. The count after the loop checks that each press opened exactly one page.
    for (const LinkCase& c : cases) {
        gate.privacyLinkType = c.type;
        ASSERT_TRUE(press("AgeCanvas/AgeScreen/PrivacyPolicyButton"));
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), c.expected);
    }
    EXPECT_EQ(opened.size(), cases.size());

    // The button outlives the gate and can still be pressed. The gate reference must not be used
    // from here on.
    t.engine().world().destroy(gate.gameObject());
    d.step();
    ASSERT_TRUE(press("AgeCanvas/AgeScreen/PrivacyPolicyButton"));
    EXPECT_EQ(opened.size(), cases.size()) << "without a gate nothing opens";
}

// The consent gate alone on an object, against the simulated consent service.
struct ConsentCase {
    // The form and the SDK start are expected separately because neither follows from the other:
    // outside the EEA the SDK starts with no form, and a form that fails counts as shown yet
    // starts nothing.
    const char* name;
    engine::ConsentBehaviour behaviour;
    bool formShown;
    bool sdkStarted;
    const char* error;  // a fragment of the error logged, or nothing
};

engine::ConsentBehaviour consent(engine::ConsentRegion region, engine::ConsentAnswer answer, bool updateFails = false) {
    engine::ConsentBehaviour b;
    b.region = region;
    b.answer = answer;
    b.updateFails = updateFails;
    return b;
}

TEST(ConsentGate, TheFormShowsWhereRequiredAndTheSdkStartsOnlyWhenAdsMayBeRequested) {
    using engine::ConsentAnswer;
    using engine::ConsentRegion;
    // Declining still starts the SDK: what counts is that the service allows ad requests, not that
    // the player agreed. With a failed update no form appears, whatever answer the row holds.
    const std::vector<ConsentCase> cases = {
        {"outside the EEA", consent(ConsentRegion::Other, ConsentAnswer::Consent), false, true, nullptr},
        {"EEA, consents", consent(ConsentRegion::EEA, ConsentAnswer::Consent), true, true, nullptr},
        {"EEA, declines", consent(ConsentRegion::EEA, ConsentAnswer::Decline), true, true, nullptr},
        {"EEA, the form fails", consent(ConsentRegion::EEA, ConsentAnswer::FormError), true, false,
         "Consent form error 4: the consent form failed to load"},
        {"the update fails", consent(ConsentRegion::EEA, ConsentAnswer::Consent, true), false, false,
         "Consent information update error 2"},
    };
    for (const ConsentCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> sdk;  // outlives the engine, whose teardown still writes lines
        TestEngine t{engine::defaultAssetRoot(), "consent-form"};
        engine::AdSimulation& sim = engine::adSimulation();
        // Set before the component is added, so that its first request already meets this case's
        // region and answer.
        sim.behaviour().consent = c.behaviour;
        sim.subscribe([&](const std::string& line) { sdk.push_back(line); });
        auto said = [&](const char* f) {
            return std::any_of(sdk.begin(), sdk.end(), [&](const std::string& l) { return l.find(f) != l.npos; });
        };
        t.engine().world().createObject("Consent")->addComponent<ConsentFormManager>();
        t.driver().advanceReal(5);
        // The request is the same in each case, even outside the EEA: the region under test
        // belongs to the simulated service's reply, not to what the gate asks for.
        EXPECT_TRUE(said("consent: update (under-age-of-consent false, debug geography EEA, 1 test device)"));
        EXPECT_EQ(said("consent: form shown"), c.formShown);
        // Looks for the beginning of the start, "initialising", whereas the gate fixture waits for
        // "initialised", its end.
        EXPECT_EQ(said("first: initialising"), c.sdkStarted);
        if (c.error) {
            ASSERT_EQ(t.errors.size(), 1u);
            EXPECT_NE(t.errors[0].find(c.error), std::string::npos) << t.errors[0];
        } else {
            EXPECT_EQ(t.errors, std::vector<std::string>{});
        }
    }
}

TEST(ConsentGate, AnswersStillActAfterTheGateIsGoneAndResetForgetsTheConsent) {
    TestEngine t{engine::defaultAssetRoot(), "consent-gone"};
    engine::AdSimulation& sim = engine::adSimulation();
    sim.behaviour().consent = consent(engine::ConsentRegion::EEA, engine::ConsentAnswer::Consent);
    auto* gate = t.engine().world().createObject("Consent")->addComponent<ConsentFormManager>();
    // One frame lets the gate begin its request; it is then destroyed, and the five seconds that
    // follow give the answers time to arrive without it.
    t.driver().step();
    t.engine().world().destroy(gate->gameObject());
    t.driver().advanceReal(5);
    EXPECT_TRUE(engine::consentService().canRequestAds());
    // A second component is created only to call Reset on it. No frame runs before the check, so
    // the consent must be forgotten at once.
    t.engine().world().createObject("ResetControl")->addComponent<ConsentFormManager>()->Reset();
    EXPECT_FALSE(engine::consentService().canRequestAds());
}

}  // namespace
