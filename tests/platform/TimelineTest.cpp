// The timeline player: signals fire once each in time order, pause and resume, wrap modes, moving
// the clock, and signals with bad times.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/animation/TimelinePlayer.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

// Notes what a signal asked for and where the timeline's clock stood: "one-a@1.00".
class TimelineProbe : public Component {
    TRELLIS_CLASS(TimelineProbe)
public:
    Ref<TimelinePlayer> timeline;
    std::vector<std::string> notes;
    void Note(std::string what) {
        char at[32];
        // An unset timeline gives "@-1.00", which no real clock position in these tests can be
        // mistaken for.
        std::snprintf(at, sizeof at, "@%.2f", timeline ? timeline->time() : -1.0);
        // The word "stopped" alone decides that the time is left off, so a signal given that name
        // would lose its time too.
        notes.push_back(what + (what == "stopped" ? "" : at));
    }
};

}  // namespace

TRELLIS_REGISTER(TimelineProbe)
void TimelineProbe::bind(ClassBuilder<TimelineProbe>& b) {
    b.field("timeline", &TimelineProbe::timeline);
    b.op("Note", &TimelineProbe::Note);
}

namespace {

using Strings = std::vector<std::string>;

// Members are built in the order declared: the engine comes first because the lines below it use
// it, and it is destroyed last.
struct Timelines : ::testing::Test {
    TestEngine t{platformFixtures(), "timeline"};
    HeadlessDriver& d = t.driver();
    GameObject* object = t.engine().world().createObject("Cutscene");
    TimelinePlayer* player = object->addComponent<TimelinePlayer>();  // playOnAwake with nothing to play yet
    TimelineProbe* probe = t.engine().world().createObject("Probe")->addComponent<TimelineProbe>();

    void SetUp() override {
        probe->timeline = player;
        // The stop comes before onStopped is set, so it can't leave a "stopped" in the notes a
        // test starts with.
        player->stop();
        player->onStopped = note("stopped").actions;
    }
    // Builds a signal with one action, a call of Note on the probe with the given word. SetUp
    // takes only the actions from it, so the default time of 0 plays no part there.
    TimelineSignal note(const char* what, float time = 0) {
        SceneAction a{probe, classInfoOf<TimelineProbe>()->op("Note"), std::string(what), what};
        return {time, {{a}}};
    }
    // A signal that notes, then pauses its timeline.
    TimelineSignal pauseAt(float time) {
        TimelineSignal s = note("pause", time);
        // Added after the note, so the word is noted first and the pause follows within the same
        // signal.
        s.actions.actions.push_back({player, classInfoOf<TimelinePlayer>()->op("Pause"), {}, "Pause"});
        return s;
    }
};

TEST_F(Timelines, SignalsFromASceneFireOnceEachInTimeOrderWhateverTheFrameSize) {
    // At scale 1 a frame is 1/60 s of game time, at 100 it is 1.67 s and covers several signals.
    // The notes must be equal in both, so during a signal the clock has to read that signal's own
    // time, not the end of the frame.
    for (double scale : {1.0, 100.0}) {
        TestEngine scene{platformFixtures(), "timeline-scene"};
        scene.engine().setTimeScale(scale);
        ASSERT_TRUE(scene.engine().scenes().openNow("Timeline")) << (scene.errors.empty() ? "" : scene.errors.front());
        auto* director = scene.engine().world().find("Director")->getComponent<TimelinePlayer>();
        auto* log = scene.engine().world().find("Log")->getComponent<TimelineProbe>();
        EXPECT_EQ(director->state(), TimelineState::Playing) << "plays on awake";
        ASSERT_TRUE(scene.driver().advanceGame(4, 1000));
        EXPECT_EQ(log->notes, (Strings{"zero@0.00", "one-a@1.00", "one-b@1.00", "two@2.00", "stopped"}))
            << "scale " << scale;
        EXPECT_EQ(director->state(), TimelineState::Stopped);
        EXPECT_EQ(director->time(), 0);
        // Only the signal at -1 s is reported. The index in the message is its place in the
        // scene's list, not its place in time order.
        ASSERT_EQ(scene.errors.size(), 1u);
        EXPECT_NE(scene.errors[0].find("TimelinePlayer on 'Director': signals[4] at -1 s is before the start"),
                  std::string::npos)
            << scene.errors[0];
    }
}

TEST_F(Timelines, ASignalThatPausesHoldsTheClockAndLaterSignalsWaitForResume) {
    t.engine().setTimeScale(100);  // 1.67 s of game time per frame: the whole first second at once
    player->duration = 5;
    // "same-frame" shares its time with the pausing signal but is listed after it, so it has to
    // wait for the resume too.
    player->signals = {note("zero", 0), pauseAt(1), note("same-frame", 1), note("later", 1.5f), note("end", 4)};
    player->play();
    d.step();
    EXPECT_EQ(probe->notes, (Strings{"zero@0.00", "pause@1.00"}));
    EXPECT_EQ(player->state(), TimelineState::Paused);
    // The frame had 0.67 s left after the pause. That rest is dropped, not saved: the 0.5 s played
    // after the resume ends at 1.5.
    EXPECT_EQ(player->time(), 1) << "the clock stays at the pausing signal";
    d.step(10);
    EXPECT_EQ(player->time(), 1) << "pause holds time";
    EXPECT_EQ(probe->notes.size(), 2u);

    player->play();  // resumes, as resume() does
    EXPECT_EQ(player->state(), TimelineState::Playing);
    // Back to 1/60 s per frame, so that 30 frames end right on "later" at 1.5 and show that a
    // signal at the frame's last instant fires in that frame.
    t.engine().setTimeScale(1);
    d.step(30);  // 0.5 s
    EXPECT_EQ(probe->notes, (Strings{"zero@0.00", "pause@1.00", "same-frame@1.00", "later@1.50"}));
    EXPECT_NEAR(player->time(), 1.5, 1e-9);
    player->pause();
    player->resume();
    d.step(150);  // to 4 s
    EXPECT_EQ(probe->notes.back(), "end@4.00");
    EXPECT_EQ(probe->notes.size(), 5u) << "each signal once";
}

TEST_F(Timelines, WrapModesAtTheEnd) {
    struct Case {
        TimelineWrapMode mode;
        double scale;
        Strings notes;
        TimelineState state;
        double time;
    };
    // None ends with "stopped" and the clock at 0, while Hold stays Playing with the clock at the
    // duration. Looping for 2.5 s makes two full passes and half of a third, so "half" fires three
    // times. Two frames at scale 100 make 3.33 s: three passes and a third of the next, which has
    // fired "start" but not "half".
    const Case cases[] = {
        {TimelineWrapMode::None, 1, {"start@0.00", "half@0.50", "stopped"}, TimelineState::Stopped, 0},
        {TimelineWrapMode::Hold, 1, {"start@0.00", "half@0.50"}, TimelineState::Playing, 1},
        {TimelineWrapMode::Loop, 1, {"start@0.00", "half@0.50", "start@0.00", "half@0.50", "start@0.00", "half@0.50"},
         TimelineState::Playing, 0.5},
        // Frames of 1.67 s: every pass still fires its signals, in order.
        {TimelineWrapMode::Loop, 100, {"start@0.00", "half@0.50", "start@0.00", "half@0.50", "start@0.00", "half@0.50",
                                       "start@0.00"}, TimelineState::Playing, 1.0 / 3},
    };
    for (const Case& c : cases) {
        probe->notes.clear();
        t.engine().setTimeScale(c.scale);
        player->stop();
        // Cleared after the stop, because a Hold or Loop case is still playing when the next one
        // begins and its stop notes "stopped".
        probe->notes.clear();
        player->duration = 1;
        player->wrapMode = c.mode;
        player->signals = {note("start", 0), note("half", 0.5f)};
        player->play();
        d.step(c.scale == 1 ? 150 : 2);  // 2.5 s or 3.33 s of game time
        EXPECT_EQ(probe->notes, c.notes) << static_cast<int>(c.mode) << " at scale " << c.scale;
        EXPECT_EQ(player->state(), c.state) << static_cast<int>(c.mode);
        EXPECT_NEAR(player->time(), c.time, 1e-6) << static_cast<int>(c.mode);
    }
}

TEST_F(Timelines, StopRunsOnStoppedOnceAndPlayStartsOverFromZero) {
    player->duration = 2;
    player->signals = {note("start", 0), note("one", 1)};
    player->play();
    // 90 frames are 1.5 s. Had the next play() started over, the clock would read 0.
    d.step(90);
    player->play();  // already playing: goes on
    EXPECT_NEAR(player->time(), 1.5, 1e-9);
    player->stop();
    // The second stop finds the player already stopped, so "stopped" is noted once.
    player->stop();
    EXPECT_EQ(probe->notes, (Strings{"start@0.00", "one@1.00", "stopped"}));
    EXPECT_EQ(player->time(), 0);
    // Unlike the call made while playing, this one follows a stop, so it begins at 0 with both
    // signals armed again.
    player->play();
    d.step(60);
    EXPECT_EQ(probe->notes, (Strings{"start@0.00", "one@1.00", "stopped", "start@0.00", "one@1.00"}));
}

TEST_F(Timelines, MovingTheClockSkipsWhatLiesBetweenAndArmsWhatFollows) {
    player->duration = 3;
    player->signals = {note("one", 1), note("two", 2)};
    player->play();
    player->setTime(1.5);
    d.step(36);  // to 2.1
    EXPECT_EQ(probe->notes, (Strings{"two@2.00"})) << "the signal at 1 was jumped over";
    // Moving back from 2.1 arms "one" again, with the new time itself included. "two" lies ahead
    // once more, but a single frame doesn't reach it.
    player->setTime(1);
    d.step();
    EXPECT_EQ(probe->notes, (Strings{"two@2.00", "one@1.00"})) << "a signal at the new time fires again";
    player->setTime(99);
    EXPECT_EQ(player->time(), 3) << "clamped to the duration";

    // Set while stopped, the clock is where play() begins.
    player->stop();
    probe->notes.clear();
    // This has to follow stop(), which puts the clock back to 0.
    player->setTime(1.5);
    player->play();
    // One frame reaches about 1.52, past "one" and short of "two", so nothing is noted. The 30
    // frames after it carry the clock just over 2.
    d.step();
    EXPECT_TRUE(probe->notes.empty());
    d.step(30);
    EXPECT_EQ(probe->notes, (Strings{"two@2.00"}));
}

TEST_F(Timelines, DeactivationStopsWithoutOnStoppedAndPlayOnAwakeStartsAgain) {
    player->duration = 2;
    player->signals = {note("start", 0)};
    player->playOnAwake = true;
    player->play();
    d.step(30);
    // Deactivation resets state and clock as stop() does, but leaves out the onStopped actions.
    object->setActive(false);
    EXPECT_EQ(player->state(), TimelineState::Stopped);
    EXPECT_EQ(player->time(), 0);
    object->setActive(true);
    EXPECT_EQ(player->state(), TimelineState::Playing);
    d.step();
    EXPECT_EQ(probe->notes, (Strings{"start@0.00", "start@0.00"})) << "no onStopped on deactivation";
}

TEST_F(Timelines, SignalsOutsideTheTimelineAreReportedOnceAndNeverFire) {
    player->duration = 1;
    player->wrapMode = TimelineWrapMode::None;
    player->signals = {note("early", -0.5f), note("late", 1.5f), note("ok", 0.5f)};
    player->play();
    // 70 frames are 1.17 s, enough to pass the 1 s end, so each of the two plays runs out and
    // stops by itself.
    d.step(70);
    player->play();
    d.step(70);
    EXPECT_EQ(probe->notes, (Strings{"ok@0.50", "stopped", "ok@0.50", "stopped"}));
    // The second play meets the same two bad signals and adds no errors.
    ASSERT_EQ(t.errors.size(), 2u) << "reported at the first play only";
    EXPECT_NE(t.errors[0].find("'Cutscene': signals[0] at -0.5 s is before the start"), std::string::npos)
        << t.errors[0];
    EXPECT_NE(t.errors[1].find("signals[1] at 1.5 s is after the end (1 s) and never fires"), std::string::npos)
        << t.errors[1];
}

}  // namespace
