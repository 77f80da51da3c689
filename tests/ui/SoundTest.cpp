// The shared click and event sounds, and the sound switch of the settings screen.
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/widgets/Button.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "support/TestEngine.h"
#include "ui/sound/AudioSettingHandler.h"
#include "ui/sound/SoundManager.h"
#include "ui/UiFixtures.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::SoundManager;

namespace {

// Plays sounds through the shared manager and flips the sound switch in fixture scenes, checking
// what was played, at which volume, and what was stored. A listener subscription records each
// played sound, so the tests read a list instead of needing audio output. The switch travels from
// the preferences to the picture and the listener volume at start, and back to the preferences on
// a press. The manager is reached through its static instance or the sounds port, and both must
// follow it across scene loads.
struct Heard {
    std::string clip;
    float volume;
};

struct Sound : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-sound"};
    HeadlessDriver& d = t.driver();
    std::vector<Heard> heard;
    // Must stay declared after heard: members are built in order, and the callback writes into
    // that list. The clip's name is copied, so an entry does not depend on the clip staying
    // loaded.
    int hook = AudioListener::subscribe([this](const SoundPlayed& s) { heard.push_back({s.clip.name(), s.volume}); });

    void openSettings() {
        ASSERT_TRUE(t.engine().scenes().openNow("Settings"));
        d.step();  // start: the switch is applied
    }
    // Looked up on each call, so after a scene load it gives the new scene's toggle and not a
    // pointer into the old one.
    AudioSettingHandler* toggle() { return t.engine().world().find("Canvas/SoundButton")->getComponent<AudioSettingHandler>(); }
    Button* button() { return t.engine().world().find("Canvas/SoundButton")->getComponent<Button>(); }
    std::string spriteShown() {
        // A missing sprite reads as "none", so a comparison fails with a readable name instead of
        // a null access.
        Sprite* s = t.engine().world().find("Canvas/SoundButton")->getComponent<Image>()->sprite;
        return s ? s->name() : "none";
    }
    Preferences& prefs() { return t.engine().prefs(); }
};

TEST_F(Sound, TheStoredSwitchDecidesPictureAndVolumeAtStartAndAPressFlipsIt) {
    struct Case {
        const char* label;
        bool stored;
        int value;
        bool onAtStart;
    };
    const Case cases[] = {
        {"fresh install", false, 0, true},
        {"on", true, 1, true},
        {"off", true, 0, false},
        {"any other value is off", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the press in the previous case stored; without it the fresh install case
        // would hold only while it comes first.
        prefs().deleteAll();
        if (c.stored) prefs().setInt("SettingsHandlerAUDIO_PREF", c.value);
        AudioListener::setVolume(0.5f);  // whatever the previous scene left
        openSettings();
        EXPECT_EQ(spriteShown(), c.onAtStart ? "SoundOn" : "SoundOff");
        EXPECT_EQ(AudioListener::volume(), c.onAtStart ? 1.f : 0.f);

        // A press flips the state that was read, not the stored number: a stored 2 counts as off,
        // so the press turns the sound on and stores 1.
        toggle()->soundHandler();
        EXPECT_EQ(spriteShown(), c.onAtStart ? "SoundOff" : "SoundOn");
        EXPECT_EQ(AudioListener::volume(), c.onAtStart ? 0.f : 1.f);
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(prefs().getInt("SettingsHandlerAUDIO_PREF", -1), c.onAtStart ? 0 : 1);
    }
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Sound, TwoPressesReturnToTheStartAndTheStoredSwitchIsOneAgain) {
    openSettings();
    // Pressed through the button, so the scene's wiring to the handler is tested as well.
    ASSERT_TRUE(button()->press());
    ASSERT_TRUE(button()->press());
    EXPECT_EQ(prefs().getInt("SettingsHandlerAUDIO_PREF", -1), 1);
    EXPECT_EQ(spriteShown(), "SoundOn");
    EXPECT_EQ(AudioListener::volume(), 1.f);
}

TEST_F(Sound, TheSwitchPersistsAndMutesTheListenerInTheNextScene) {
    openSettings();
    ASSERT_TRUE(button()->press());  // its own click still sounds, then the sound goes off
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].volume, 1.f);

    // Turned up by hand, so the 0 found after the load can come only from the stored switch.
    AudioListener::setVolume(1);
    t.engine().scenes().loadScene("Settings");
    d.step(2);  // replaced at the end of a frame, started in the next
    EXPECT_EQ(AudioListener::volume(), 0.f);
    EXPECT_EQ(spriteShown(), "SoundOff");

    // A muted click is still reported to subscribers, and its reported volume includes the
    // listener's.
    SoundManager::Instance->playButtonClickSound();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].clip, "Click");
    EXPECT_EQ(heard[1].volume, 0.f);  // played, unheard
}

TEST_F(Sound, AnotherKeyNameKeepsItsOwnSwitch) {
    openSettings();
    // The stored key is "SettingsHandler" followed by this field, and it is put together at the
    // press, so a name changed after the start takes effect.
    toggle()->AUDIO_PREF = "MUSIC";
    toggle()->soundHandler();
    EXPECT_EQ(prefs().getInt("SettingsHandlerMUSIC", -1), 0);
    // Opening the screen has not written the default key either: the switch is stored only by a
    // press.
    EXPECT_FALSE(prefs().hasKey("SettingsHandlerAUDIO_PREF"));
}

TEST_F(Sound, AToggleWithoutItsPictureStillSwitchesTheSound) {
    GameObject* o = t.engine().world().createObject("Bare");
    auto* h = o->addComponent<AudioSettingHandler>();
    d.step();
    EXPECT_TRUE(t.logged("soundImage is not set"));
    // Nothing is stored yet, so the sound counts as on and this press turns it off.
    h->soundHandler();
    EXPECT_EQ(AudioListener::volume(), 0.f);
    EXPECT_EQ(prefs().getInt("SettingsHandlerAUDIO_PREF", -1), 0);
}

TEST_F(Sound, AQuickSecondClickRestartsTheClickInsteadOfOverlapping) {
    openSettings();
    SoundManager& m = *SoundManager::Instance;
    m.playButtonClickSound();
    d.step(6);  // 0.1 s into a 0.25 s click
    m.playButtonClickSound();
    // Clicks on this source never add up: the second one ended the first, though both were
    // reported as played.
    EXPECT_EQ(m.buttonClickAudioSource->oneShotsPlaying(), 1);
    EXPECT_EQ(heard.size(), 2u);
    d.step(14);  // 0.233 s after the restart: still sounding
    // Twenty frames, 0.333 s, have passed since the first click, so only a restarted one can still
    // be sounding.
    EXPECT_TRUE(m.buttonClickAudioSource->isPlaying());
    // The fifteenth frame after the restart reaches 15 / 60 = 0.25 s, the full length of the
    // click.
    d.step(1);
    EXPECT_FALSE(m.buttonClickAudioSource->isPlaying());
}

TEST_F(Sound, EventSoundsPlayOnTheirOwnSourceBesideTheClick) {
    openSettings();
    SoundManager& m = *SoundManager::Instance;
    m.PlayClip(t.engine().resources().load<AudioClip>("Jingle"));
    m.playButtonClickSound();
    EXPECT_TRUE(m.eventAudioSource->isPlaying());
    EXPECT_TRUE(m.buttonClickAudioSource->isPlaying());
    EXPECT_NE(m.eventAudioSource.get(), m.buttonClickAudioSource.get());

    m.PlayClip(nullptr);  // a missing jingle plays nothing
    m.PlayClipNamed("NoSuchClip");
    EXPECT_TRUE(t.logged("no audio clip named 'NoSuchClip'"));
    // Still just the jingle and the click: neither the null clip nor the unknown name was played.
    // Only the unknown name is expected to leave a log line.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Sound, ThroughTheSoundsPortClipsAndTheSettingsJinglesPlayOnTheEventSource) {
    openSettings();
    SoundManager& m = *SoundManager::Instance;
    ports::Sounds* sounds = ports::get<ports::Sounds>();
    // The port hands out the manager itself, so the calls below act on the same two sources.
    ASSERT_EQ(sounds, &m);
    sounds->PlayClip(*t.engine().resources().load<AudioClip>("Click"));
    sounds->playSuccessfulEventSound();
    sounds->playUnSuccessfulEventSound();  // the settings have none: nothing
    // Unlike clicks, event sounds overlap: the second does not cut off the first.
    EXPECT_EQ(m.eventAudioSource->oneShotsPlaying(), 2);
    EXPECT_FALSE(m.buttonClickAudioSource->isPlaying());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].clip, "Click");
    EXPECT_EQ(heard[1].clip, "Jingle");
}

TEST_F(Sound, ACallBeforeTheManagersFirstFrameStillPlaysAndAddsTheSourcesOnce) {
    GameObject* o = t.engine().world().createObject("Sounds");
    auto* m = o->addComponent<SoundManager>();
    ASSERT_EQ(SoundManager::Instance.get(), m);
    // The sources have to be created by this call, and the start that follows must find them
    // instead of adding another pair.
    m->playButtonClickSound();  // before start
    d.step(2);
    int sources = 0;
    // Counts the audio sources among the object's components; two means one for clicks and one for
    // events.
    for (auto& c : o->components()) sources += dynamic_cast<AudioSource*>(c.get()) != nullptr;
    EXPECT_EQ(sources, 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].clip, "Click");
    EXPECT_FALSE(m->buttonClickAudioSource->loop);
    EXPECT_FALSE(m->eventAudioSource->playOnAwake);
}

TEST_F(Sound, EachNewManagerReplacesTheInstanceAndAnUnloadedOneReadsAsAbsent) {
    openSettings();
    // Kept only to compare addresses; the object behind it is gone after the load.
    SoundManager* first = SoundManager::Instance.get();
    t.engine().scenes().loadScene("Settings");
    d.step(2);
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_NE(SoundManager::Instance.get(), first);
    // The old scene's manager went after the new one came: the new one keeps the port.
    EXPECT_EQ(ports::get<ports::Sounds>(), SoundManager::Instance.get());
    // This scene brings no manager, so both the instance and the port must read as empty instead
    // of pointing at the destroyed one.
    t.engine().scenes().loadScene("Plain");
    d.step(2);
    EXPECT_FALSE(SoundManager::Instance);
    EXPECT_EQ(ports::get<ports::Sounds>(), nullptr);
}

TEST(SoundWithoutSettings, NoClickSoundInTheSettingsPlaysNothing) {
    TestEngine t{testing_support::platformFixtures(), "ui-noclick"};  // no "Game Settings" there
    std::vector<std::string> heard;
    AudioListener::subscribe([&](const SoundPlayed& s) { heard.push_back(s.clip.name()); });
    auto* m = t.engine().world().createObject("Sounds")->addComponent<SoundManager>();
    t.driver().step();
    m->playButtonClickSound();
    // Repeated because a second click normally restarts the first; with no clip that must also
    // pass without sound or error.
    m->playButtonClickSound();
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(m->buttonClickAudioSource->isPlaying());
    EXPECT_TRUE(t.errors.empty());
}

}  // namespace
