/*
 * Reads the sound switch from the preferences and applies it to the listener volume and the
 * picture. Both start and a button press end in show, which keeps the two in step.
 */
#include "ui/sound/AudioSettingHandler.h"

#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(AudioSettingHandler)
void AudioSettingHandler::bind(engine::ClassBuilder<AudioSettingHandler>& b) {
    b.field("soundImage", &AudioSettingHandler::soundImage)
        .field("onSoundImage", &AudioSettingHandler::onSoundImage)
        .field("offsoundIamge", &AudioSettingHandler::offsoundIamge)
        .field("AUDIO_PREF", &AudioSettingHandler::AUDIO_PREF);
    b.op("soundHandler", &AudioSettingHandler::soundHandler);
}

bool AudioSettingHandler::soundOn() const { return engine::prefs().getInt(prefKey(), 1) == 1; }

void AudioSettingHandler::start() {
    if (!soundImage)
        engine::log().error("AudioSettingHandler on '" + gameObject()->path() +
                            "': soundImage is not set; the sound switch works without its picture");
    show(soundOn());
}

void AudioSettingHandler::soundHandler() {
    // Any stored value but 1 reads as off, so a stored 5 becomes 1 on the next press.
    const bool nowOn = !soundOn();
    engine::prefs().setInt(prefKey(), nowOn ? 1 : 0);
    show(nowOn);
}

void AudioSettingHandler::show(bool on) {
    // Set before the picture is checked, so the switch works without one.
    engine::AudioListener::setVolume(on ? 1.f : 0.f);
    if (soundImage) soundImage->sprite = on ? onSoundImage : offsoundIamge;
}
