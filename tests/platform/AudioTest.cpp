// The timed audio model: clips sound for their length in real time, loops and one-shots, and the
// "sound played" reports with what the player hears.
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

// One report, kept as copied text, so it can be read without going back to the clip or the source.
struct Heard {
    std::string clip, source;
    bool oneShot;
    float volume;
};

// Frames last 1/60 s here as well, which turns the clip lengths into 90, 15 and 30 frames.
struct Audio : ::testing::Test {
    TestEngine t{platformFixtures(), "audio"};
    HeadlessDriver& d = t.driver();
    AudioClip* jingle = t.engine().resources().load<AudioClip>("Jingle");  // 1.5 s
    AudioClip* click = t.engine().resources().load<AudioClip>("Click");    // 0.25 s
    AudioClip* beep = t.engine().resources().load<AudioClip>("Beep");      // 0.5 s
    std::vector<Heard> heard;
    // The subscription is a static call that belongs to the engine in use, so t has to be built
    // before it.
    int hook = AudioListener::subscribe([this](const SoundPlayed& s) {
        heard.push_back({s.clip.name(), s.source.gameObject()->path(), s.oneShot, s.volume});
    });

    // Makes a new object on every call. A null clip is allowed and gives a source with nothing to
    // play.
    AudioSource* source(AudioClip* clip, const char* name = "Source") {
        auto* s = t.engine().world().createObject(name)->addComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
};

// Sound follows real time, so even a time scale of 0 must not hold it up.
TEST_F(Audio, AClipSoundsForItsLengthInRealTimeWhateverTheTimeScale) {
    ASSERT_NE(jingle, nullptr);
    for (double scale : {1.0, 0.01, 0.0}) {
        t.engine().setTimeScale(scale);
        // A new source for each scale keeps the passes apart.
        AudioSource* s = source(jingle);
        s->play();
        d.step(89);  // 1.4833 s of real time
        EXPECT_TRUE(s->isPlaying()) << "scale " << scale;
        EXPECT_NEAR(s->time(), 89 / 60.0, 1e-9) << "scale " << scale;
        d.step();  // 1.5 s
        EXPECT_FALSE(s->isPlaying()) << "scale " << scale;
        // Once the clip has ended, the time goes back to 0 and doesn't stay at 1.5.
        EXPECT_EQ(s->time(), 0) << "scale " << scale;
    }
}

TEST_F(Audio, ALoopSoundsUntilStoppedAndItsTimeWraps) {
    AudioSource* s = source(beep);
    s->loop = true;
    s->play();
    // 75 frames are 1.25 s; less two full loops of 0.5 s, 0.25 s remains.
    d.step(75);  // 1.25 s: two and a half loops
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25, 1e-9);
    d.step(15);  // 1.5 s: exactly three loops
    EXPECT_NEAR(s->time(), 0, 1e-9);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
    s->play();
    d.step(6);
    EXPECT_NEAR(s->time(), 0.1, 1e-9) << "play after stop starts from the beginning";
}

TEST_F(Audio, OneShotsOverlapAreTrackedApartAndStopWithTheSource) {
    AudioSource* s = source(jingle);
    s->play();
    s->playOneShot(click);
    s->playOneShot(beep);
    // The main clip isn't counted, so this is 2 and not 3.
    EXPECT_EQ(s->oneShotsPlaying(), 2);
    // The 0.5 s beep is halfway through at this point and is the one still counted.
    d.step(15);  // 0.25 s: the click has ended
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    EXPECT_NEAR(s->time(), 0.25, 1e-9) << "one-shots don't move the main clip";
    s->stop();
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_FALSE(s->isPlaying());

    // A one-shot alone keeps the source playing: the click button stops it before clicking again.
    AudioSource* clicks = source(nullptr, "Clicks");
    clicks->playOneShot(click);
    EXPECT_TRUE(clicks->isPlaying());
    if (clicks->isPlaying()) clicks->stop();
    clicks->playOneShot(click);
    // Without the stop, the first click would still be sounding and the count would be 2.
    EXPECT_EQ(clicks->oneShotsPlaying(), 1) << "restarted, not overlapped";
}

// A missing clip is treated as silence and not as a mistake: no report and no error.
TEST_F(Audio, WithoutAClipNothingPlaysAndNothingIsLogged) {
    AudioSource* s = source(nullptr);
    s->play();
    s->playOneShot(nullptr);
    d.step();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Audio, ReportsNameTheClipTheSourceAndTheVolumeHeard) {
    AudioSource* s = source(jingle, "Speaker");
    struct Case {
        float sourceVolume, listenerVolume, oneShotScale;
        bool mute;
        float heard;
    };
    // The volume heard is source times listener times one-shot scale, as in 0.5 x 0.5 x 0.5 =
    // 0.125. It stays within 0..1, so 2 is heard as 1 and -1 as 0, and muting gives 0.
    const Case cases[] = {
        {1, 1, 1, false, 1},     {0.5f, 1, 1, false, 0.5f}, {0.5f, 0.5f, 0.5f, false, 0.125f},
        {1, 1, 1, true, 0},      {2, 1, 1, false, 1},       {1, -1, 1, false, 0},
    };
    for (const Case& c : cases) {
        s->volume = c.sourceVolume;
        s->mute = c.mute;
        AudioListener::setVolume(c.listenerVolume);
        // Forgets the previous case, so that one report is expected each time. It arrives during
        // playOneShot, as no frame is stepped.
        heard.clear();
        s->playOneShot(click, c.oneShotScale);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].clip, "Click");
        EXPECT_EQ(heard[0].source, "Speaker");
        EXPECT_TRUE(heard[0].oneShot);
        EXPECT_FLOAT_EQ(heard[0].volume, c.heard)
            << c.sourceVolume << " x " << c.listenerVolume << " x " << c.oneShotScale << (c.mute ? " muted" : "");
    }
    AudioListener::unsubscribe(hook);
    s->play();
    // The one entry left is from the last case of the loop; play() must not add a second.
    EXPECT_EQ(heard.size(), 1u) << "an unsubscribed hook hears nothing";
}

TEST_F(Audio, PlayOnAwakePlaysEachTimeTheSourceGoesLiveAndStopsWhenItIsNot) {
    ASSERT_TRUE(t.engine().scenes().openNow("Audio")) << (t.errors.empty() ? "" : t.errors.front());
    GameObject* box = t.engine().world().find("Jukebox");
    auto* s = box->getComponent<AudioSource>();
    // The fixture's hook was in place before the scene opened, so it hears what starts during
    // loading.
    ASSERT_EQ(heard.size(), 1u) << "only the playOnAwake source sounds at load";
    EXPECT_EQ(heard[0].clip, "Jingle");
    EXPECT_FLOAT_EQ(heard[0].volume, 0.8f);
    EXPECT_FALSE(heard[0].oneShot);
    EXPECT_TRUE(s->isPlaying());
    box->setActive(false);
    EXPECT_FALSE(s->isPlaying());
    box->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    // Switching the object back on starts the clip again and reports it again.
    EXPECT_EQ(heard.size(), 2u);
}

// Uses no fixture, because it needs two engines one after the other. The inner block ends the
// first before the second starts.
TEST(AudioListenerVolume, BelongsToOneEngine) {
    {
        TestEngine first{platformFixtures(), "audio-first"};
        AudioListener::setVolume(0);
        AudioListener::subscribe([](const SoundPlayed&) { FAIL() << "a hook of an engine that is gone"; });
    }
    TestEngine second{platformFixtures(), "audio-second"};
    // The 0 set under the first engine must not carry over; a new engine starts at full volume.
    EXPECT_EQ(AudioListener::volume(), 1);
    auto* s = second.engine().world().createObject("S")->addComponent<AudioSource>();
    // This sound would reach the first engine's hook if it had survived, and that hook fails the
    // test.
    s->playOneShot(second.engine().resources().load<AudioClip>("Beep"));
}

}  // namespace
