#pragma once
// The shared interface sounds: the button click on its own source, event jingles on another.
// Scene-bound: each new sound manager replaces Instance and takes over the sounds port.
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/Sounds.h"

namespace Trellis {

class SoundManager : public engine::Component, public ports::Sounds {
    TRELLIS_CLASS(SoundManager)
public:
    static inline engine::Ref<SoundManager> Instance;

    // Added to this object once before the first frame; neither loops nor plays by itself.
    engine::Ref<engine::AudioSource> buttonClickAudioSource;
    engine::Ref<engine::AudioSource> eventAudioSource;

    void awake() override;
    void start() override { ensureSources(); }
    void onDestroy() override;

    // Restarts the click rather than overlapping two on the click source. No clip in the
    // settings: nothing plays.
    void playButtonClickSound() override;
    // Plays `clip` once on the event source; null plays nothing.
    void PlayClip(engine::AudioClip* clip);
    void PlayClip(const engine::AudioClip& clip) override;
    // The settings' jingles on the event source; nothing when the settings have none.
    void playSuccessfulEventSound() override;
    void playUnSuccessfulEventSound() override;
    // For scene actions, which name clips: the clip asset of that name (logged error when none).
    void PlayClipNamed(std::string clipName);

private:
    // Callers may reach the manager through Instance before its start (in their own awake or
    // start), so the sources are also made on first use.
    void ensureSources();
    engine::AudioSource* addSource();
};

}  // namespace Trellis
