// The floating text, the typewriter and the pulsing button.
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"
#include "ui/animators/AnimateText.h"
#include "shell/animators/Typer.h"
#include "ui/animators/UIPopUpAnimationHandler.h"
#include "ui/UiFixtures.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::AnimateText;
using Trellis::Typer;

namespace {

// --- AnimateText ---

struct Floating : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-float"};
    HeadlessDriver& d = t.driver();
    GameObject* o = t.engine().world().createObject("CoinText");
    Text* text = o->addComponent<Text>();
    AnimateText* anim = o->addComponent<AnimateText>();

    // The object starts hidden, away from the origin, so a test can tell that showing it switches
    // it on and that the rise returns it to this place.
    void SetUp() override {
        o->transform().setPosition({5, 100, 0});
        o->setActive(false);
    }
    // Frames until the text object is hidden again, bounded.
    int runToEnd(int limit = 1000) {
        // The count starts at 1, so the result is the number of frames stepped. A rise that never
        // ends gives -1, which is why callers assert a result above zero.
        for (int i = 1; i <= limit; ++i) {
            d.step();
            if (!o->activeSelf()) return i;
        }
        return -1;
    }
};

TEST_F(Floating, ACoinGainRisesFadesAndComesBackToItsPlaceAtFullOpacity) {
    anim->showAnimatedText("+30");
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(text->text, "+30");
    // Both samples, after 30 and after 40 frames, must fall inside the rise. Once it ends, place
    // and opacity are restored and the comparisons would fail.
    d.step(30);
    const float midY = o->transform().position().y;
    const float midAlpha = text->color.a;
    EXPECT_GT(midY, 100.f);
    EXPECT_LT(midAlpha, 1.f);
    EXPECT_GT(midAlpha, 0.f);
    d.step(10);
    EXPECT_GT(o->transform().position().y, midY);
    EXPECT_LT(text->color.a, midAlpha);

    ASSERT_GT(runToEnd(), 0);
    EXPECT_NEAR(o->transform().position().x, 5.f, 1e-6);
    EXPECT_NEAR(o->transform().position().y, 100.f, 1e-6);
    EXPECT_EQ(anim->alphaValue, 1.f);
    EXPECT_EQ(text->color.a, 1.f);
}

TEST_F(Floating, TheNextShowStartsFromTheSamePlaceAndTakesAsLong) {
    anim->showAnimatedText("+30");
    const int first = runToEnd();
    ASSERT_GT(first, 0);
    // Opacity or height left over from the first show would change the length of the second, so
    // equal frame counts show that the restart is complete.
    anim->showAnimatedText("-100");
    EXPECT_EQ(text->text, "-100");
    EXPECT_EQ(runToEnd(), first);
}

TEST_F(Floating, AnOpacityThatLandsOnZeroStillEndsTheRise) {
    // Four frames of 0.25 s take the opacity from 1 to exactly 0.
    HeadlessDriver slow(t.engine(), 4);
    anim->showAnimatedText("+5");
    int frames = 0;
    // The bound of 50 frames turns a rise that never ends into a failed expectation instead of a
    // hang. The object should be hidden long before that.
    while (o->activeSelf() && frames < 50) {
        slow.step();
        ++frames;
    }
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(anim->alphaValue, 1.f);
}

TEST(FloatingWithoutText, IsReportedAndStillRunsItsCourse) {
    TestEngine t{ui_fixtures::root(), "ui-float-bare"};
    GameObject* o = t.engine().world().createObject("Bare");
    auto* anim = o->addComponent<AnimateText>();
    anim->showAnimatedText("+1");
    EXPECT_TRUE(t.logged("no Text on the object"));
    // With no text to fade, the object must still hide itself, or a missing component would leave
    // it on screen for good.
    ASSERT_TRUE(t.driver().stepUntil([&] { return !o->activeSelf(); }, 1000));
}

// --- Typer ---

// At 50 frames per second a frame is 0.02 s, so the default gap of 0.04 s is two frames.
struct Typing : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-typer"};
    HeadlessDriver d{t.engine(), 50};
    void SetUp() override { ASSERT_TRUE(t.engine().scenes().openNow("Chat")); }
    // The components are looked up at each call because a test may open the scene again, which
    // replaces the objects; a kept pointer would refer to the old ones.
    Typer* typer() { return t.engine().world().find("Line")->getComponent<Typer>(); }
    Text* text() { return t.engine().world().find("Line")->getComponent<Text>(); }
    // Completion is read from the scene: the object named Next can't be found until the sentence
    // is done.
    bool completed() { return t.engine().world().find("Next") != nullptr; }
};

TEST_F(Typing, TenLettersAppearEveryGapOfGameTimeAndCompleteAfterTheNextSentenceTime) {
    struct Case {
        double timeScale;
        int framesPerLetter;
    };
    // With ten letters at full speed, the tenth shows at frame 18, typing clears at 20 and
    // completion comes at 20 + 50 = 70. At half speed the same points are 36, 40 and 40 + 100 =
    // 140, so the limit of 200 frames covers both.
    for (Case c : {Case{1.0, 2}, Case{0.5, 4}}) {
        SCOPED_TRACE(c.timeScale);
        // Opening the scene again gives each case a fresh typer and makes Next unfindable, without
        // which the second case would count as completed at frame 0.
        ASSERT_TRUE(t.engine().scenes().openNow("Chat"));
        t.engine().setTimeScale(c.timeScale);
        const std::string sentence = "Find Sarah";
        typer()->showObjective(sentence);
        EXPECT_EQ(typer()->words, sentence);
        // Indexed by the number of letters shown, 0 to 10, hence one more than the sentence's
        // size. An entry still at -1 means that count was never seen, so skipping a letter fails
        // the check below.
        std::vector<int> firstShown(sentence.size() + 1, -1);  // frame at which n letters showed
        int isTypingCleared = -1, completedAt = -1;
        for (int frame = 0; frame <= 200 && completedAt < 0; ++frame) {
            // Frame 0 is examined before any step, because the first letter must already show when
            // showObjective returns.
            if (frame > 0) d.step();
            const std::size_t n = text()->text.size();
            if (firstShown[n] < 0) firstShown[n] = frame;
            EXPECT_EQ(text()->text, sentence.substr(0, n));
            if (!typer()->isTyping && isTypingCleared < 0) isTypingCleared = frame;
            if (completed()) completedAt = frame;
        }
        for (std::size_t n = 1; n <= sentence.size(); ++n)
            EXPECT_EQ(firstShown[n], static_cast<int>(n - 1) * c.framesPerLetter) << n << " letters";
        // The last letter also gets its gap: 10 gaps, then NextSentenceTime (1 s of game time).
        EXPECT_EQ(isTypingCleared, 10 * c.framesPerLetter);
        EXPECT_EQ(completedAt, 10 * c.framesPerLetter + static_cast<int>(50 / c.timeScale));
    }
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Typing, MultiByteLettersAreNeverShownHalfWritten) {
    typer()->showObjective("h\xC3\xA9llo");  // "héllo"
    // The first letter is recorded before any step. After that only changes are kept, so showing
    // the first byte of the two-byte letter alone would add a sixth entry and fail the comparison.
    std::vector<std::string> seen{text()->text};
    for (int i = 0; i < 20 && typer()->isTyping; ++i) {
        d.step();
        if (seen.back() != text()->text) seen.push_back(text()->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"h", "h\xC3\xA9", "h\xC3\xA9l", "h\xC3\xA9ll", "h\xC3\xA9llo"}));
}

TEST_F(Typing, AnEmptySentenceCompletesAfterTheNextSentenceTimeAlone) {
    typer()->showObjective("");
    EXPECT_FALSE(typer()->isTyping);
    // One second at 50 frames per second is 50 frames. No letter gap is added for an empty
    // sentence, so frame 49 is still too early and the next one completes it.
    d.step(49);
    EXPECT_FALSE(completed());
    d.step();
    EXPECT_TRUE(completed());
}

TEST_F(Typing, WithoutATextTheSentenceIsStillTimedAndCompletes) {
    GameObject* o = t.engine().world().createObject("Bare");
    auto* typer = o->addComponent<Typer>();
    typer->characterTimeGap = 0.02f;  // one frame per letter
    typer->startWriteText("abc");
    EXPECT_TRUE(t.logged("no Text on the object"));
    ASSERT_TRUE(d.stepUntil([&] { return !typer->isTyping; }, 100));
    // Three letters take three frames, the last letter's gap included. The driver has made no
    // steps before this, so its total is the length of the typing.
    EXPECT_EQ(d.frames(), 3u);
}

// --- UIPopUpAnimationHandler ---

struct Pulse : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-pulse"};
    HeadlessDriver& d = t.driver();
    GameObject* o = t.engine().world().createObject("PlayButton");
    UIPopUpAnimationHandler* pulse = o->addComponent<UIPopUpAnimationHandler>();
    float x() const { return o->transform().localScale().x; }
};

TEST_F(Pulse, GrowsByTheStepEachFrameToTheLimitThenShrinksToOneAndAgain) {
    d.step();  // start; the first update already grows
    // The 46 samples hold more than two full pulses: about ten frames up from 1 to 1.5 and about
    // ten down again.
    std::vector<float> xs{x()};
    for (int i = 0; i < 45; ++i) {
        d.step();
        xs.push_back(x());
    }
    EXPECT_NEAR(xs[0], 1.05f, 1e-5);
    EXPECT_NEAR(xs[1], 1.10f, 1e-5);
    // The bounds allow less than one step beyond each limit. Adding 0.05 repeatedly in float can
    // land just short of 1.5 or just above 1, and one more step is then taken before turning.
    const float top = *std::max_element(xs.begin(), xs.end());
    const float bottom = *std::min_element(xs.begin() + 1, xs.end());
    EXPECT_GE(top, 1.5f - 1e-5);
    EXPECT_LT(top, 1.55f + 1e-5);
    EXPECT_LE(bottom, 1.f + 1e-5);
    EXPECT_GT(bottom, 0.95f - 1e-5);
    // Every frame moves by exactly one step, on all three axes alike.
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(std::abs(xs[i] - xs[i - 1]), 0.05f, 1e-5);
    const Vec3 s = o->transform().localScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.y, s.z);
}

TEST_F(Pulse, StopLeavesScaleOneAtOnceAndStartResumes) {
    // Five frames grow the button to about 1.25, so the exact scale of one that follows can only
    // come from the stop. The next five frames show that it doesn't start again by itself.
    d.step(5);
    pulse->stopMoving();
    EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));
    d.step(5);
    EXPECT_EQ(o->transform().localScale(), (Vec3{1, 1, 1}));
    pulse->startMoving();
    d.step();
    EXPECT_NE(x(), 1.f);
}

TEST_F(Pulse, ANegativeStepIsReportedAndTheButtonStaysStill) {
    // The step is set before the first frame, so no growth has happened yet and the scale can be
    // compared exactly with 1.
    pulse->speedOfScalling = -0.05f;
    d.step(10);
    EXPECT_TRUE(t.logged("speedOfScalling is negative"));
    EXPECT_EQ(x(), 1.f);
}

}  // namespace
