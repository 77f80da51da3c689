/*
 * Finds clips in a table by type, index or name and plays them through playClip on one shared
 * audio source, so each new clip replaces the one before. A sequence is a routine that makes the
 * same playClip calls and sleeps between them. Single sounds don't touch that routine: one played
 * in the middle of a sequence cuts off the current line, and the next line still comes at its
 * time. isInAnim is true while a sequence runs.
 */
#include "minigames/SoundsHandler.h"

#include "platform/runtime/Engine.h"
#include "ports/Port.h"

void SoundsDetails::bind(engine::RecordBuilder<SoundsDetails>& b) {
    b.field("audio_Type", &SoundsDetails::audio_Type).field("audioClip", &SoundsDetails::audioClip);
}

void SoundsAnimations::bind(engine::RecordBuilder<SoundsAnimations>& b) {
    b.field("isToAddCommonGap", &SoundsAnimations::isToAddCommonGap)
        .field("commonGap", &SoundsAnimations::commonGap)
        .field("audio_Types", &SoundsAnimations::audio_Types);
}

TRELLIS_REGISTER(SoundsHandler)
void SoundsHandler::bind(engine::ClassBuilder<SoundsHandler>& b) {
    b.field("audioSource", &SoundsHandler::audioSource)
        .field("soundsDetails", &SoundsHandler::soundsDetails)
        .field("soundsAnimations", &SoundsHandler::soundsAnimations)
        .field("isInAnim", &SoundsHandler::isInAnim);
    // Scene actions name a sound type by its name ("Laughing"), or an entry of the table by index.
    b.op("playAudio", &SoundsHandler::playAudioNamed)
        .op("playAudioAt", &SoundsHandler::playAudioAt)
        .op("playAnimationOfSounds", &SoundsHandler::playAnimationOfSounds);
}

void SoundsHandler::awake() {
    Instance = this;
    ports::provide<ports::LevelSounds>(this);
}

void SoundsHandler::onDestroy() { ports::withdraw<ports::LevelSounds>(this); }

// The first entry with the type wins, so a later duplicate is never reached. A type without an
// entry gives null, which playClip still puts on the source.
engine::AudioClip* SoundsHandler::getAudioClipOfType(Audio_Type type) const {
    for (const SoundsDetails& d : soundsDetails)
        if (d.audio_Type == type) return d.audioClip;
    return nullptr;
}

void SoundsHandler::playClip(engine::AudioClip* toPlayClip) {
    if (!audioSource) return;
    if (audioSource->isPlaying()) audioSource->stop();
    audioSource->clip = toPlayClip;
    audioSource->play();
}

void SoundsHandler::playAudio(Audio_Type type) { playClip(getAudioClipOfType(type)); }

void SoundsHandler::playAudio(int index) {
    if (index < 0 || index >= static_cast<int>(soundsDetails.size())) {
        engine::log().error("SoundsHandler on '" + gameObject()->path() + "': there is no sound " + std::to_string(index));
        return;
    }
    playClip(soundsDetails[static_cast<std::size_t>(index)].audioClip);
}

// The position of the name in the enum's name list becomes the enum value, so that list must keep
// the order of the values: "Laughing" is at position 8 and plays Audio_Type 8.
void SoundsHandler::playAudioNamed(std::string type) {
    const auto names = engine::EnumNames<Audio_Type>::names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == type) return playAudio(static_cast<Audio_Type>(i));
    engine::log().error("SoundsHandler on '" + gameObject()->path() + "': there is no sound type '" + type + "'");
}

void SoundsHandler::playAnimationOfSounds(int index) {
    if (index < 0 || index >= static_cast<int>(soundsAnimations.size())) {
        engine::log().error("SoundsHandler on '" + gameObject()->path() + "': there is no sound sequence " +
                            std::to_string(index));
        return;
    }
    // Without this, two sequences would cut into each other on the one source. It stops every
    // routine of this component, and the new sequence sets isInAnim again.
    stopAllRoutines();
    startRoutine(sequence(soundsAnimations[static_cast<std::size_t>(index)]));
}

// Takes its lines by value: the routine lives on across its waits, and a reference could outlast
// the entry it came from.
engine::Routine SoundsHandler::sequence(SoundsAnimations lines) {
    isInAnim = true;
    for (Audio_Type type : lines.audio_Types) {
        engine::AudioClip* clip = getAudioClipOfType(type);
        playClip(clip);
        // A 2 s clip with a common gap of 0.5 s waits 2.5 s; a missing clip waits for the gap
        // alone. The last line is waited for too, so isInAnim falls only after its gap.
        co_await engine::WaitForSeconds{(clip ? clip->length : 0.f) + (lines.isToAddCommonGap ? lines.commonGap : 0.f)};
    }
    isInAnim = false;
}
