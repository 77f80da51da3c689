#include "ui/sound/SoundManager.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"

namespace Trellis {

TRELLIS_REGISTER(SoundManager)
void SoundManager::bind(engine::ClassBuilder<SoundManager>& b) {
    b.op("playButtonClickSound", &SoundManager::playButtonClickSound);
    b.op("PlayClip", &SoundManager::PlayClipNamed);
}

engine::AudioSource* SoundManager::addSource() {
    auto* s = gameObject()->addComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->loop = false;
    return s;
}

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

void SoundManager::PlayClip(engine::AudioClip* clip) {
    ensureSources();
    eventAudioSource->playOneShot(clip);
}

void SoundManager::PlayClipNamed(std::string clipName) {
    engine::AudioClip* clip = engine::resources().load<engine::AudioClip>(clipName);
    if (!clip) {
        engine::log().error("SoundManager: no audio clip named '" + clipName + "'");
        return;
    }
    PlayClip(clip);
}

}  // namespace Trellis
