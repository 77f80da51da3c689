/*
 * Plays interface sounds through two audio sources that it adds to its own object. Every play path
 * calls ensureSources first, so calls may come before start. Event sounds and clips chosen by name
 * all end in the reference overload of PlayClip.
 */
#include "ui/sound/SoundManager.h"

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "shell/settings/GameSettings.h"

namespace Trellis {

TRELLIS_REGISTER(SoundManager)
void SoundManager::bind(engine::ClassBuilder<SoundManager>& b) {
    b.op("playButtonClickSound", &SoundManager::playButtonClickSound);
    // Scene actions use the name "PlayClip" for the overload that takes a string.
    b.op("PlayClip", &SoundManager::PlayClipNamed);
}

void SoundManager::awake() {
    Instance = this;
    ports::provide<ports::Sounds>(this);
}

void SoundManager::onDestroy() { ports::withdraw<ports::Sounds>(this); }

engine::AudioSource* SoundManager::addSource() {
    auto* s = gameObject()->addComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    return s;
}

// Each source is made only if absent, so repeated calls add no duplicates.
void SoundManager::ensureSources() {
    if (!buttonClickAudioSource) buttonClickAudioSource = addSource();
    if (!eventAudioSource) eventAudioSource = addSource();
}

void SoundManager::playButtonClickSound() {
    ensureSources();
    engine::AudioSource* s = buttonClickAudioSource.get();
    if (s->isPlaying()) s->stop();
    s->playOneShot(GameSettings::getButtonClickSound());
}

// Takes the null case, so settings without a jingle can be passed straight in.
void SoundManager::PlayClip(engine::AudioClip* clip) {
    if (clip) PlayClip(*clip);
}

void SoundManager::PlayClip(const engine::AudioClip& clip) {
    ensureSources();
    eventAudioSource->playOneShot(&clip);
}

void SoundManager::playSuccessfulEventSound() { PlayClip(GameSettings::getSuccessfulEventSound()); }
void SoundManager::playUnSuccessfulEventSound() { PlayClip(GameSettings::getUnSuccessfulEventSound()); }

void SoundManager::PlayClipNamed(std::string clipName) {
    engine::AudioClip* clip = engine::resources().load<engine::AudioClip>(clipName);
    if (!clip) {
        engine::log().error("SoundManager: no audio clip named '" + clipName + "'");
        return;
    }
    // The pointer overload is chosen here, which forwards to the event source.
    PlayClip(clip);
}

}  // namespace Trellis
