#pragma once
// The shared interface sounds, provided by the scene's sound manager: the button click on its own
// source, and clips (the settings' success and failure jingles among them) on the event source.
namespace engine {
class AudioClip;
}

namespace ports {

class Sounds {
public:
    // Restarts the click rather than overlapping two.
    virtual void playButtonClickSound() = 0;
    // Plays `clip` once on the event source.
    virtual void PlayClip(const engine::AudioClip& clip) = 0;
    // The settings' success and failure jingles; nothing when the settings have none.
    virtual void playSuccessfulEventSound() = 0;
    virtual void playUnSuccessfulEventSound() = 0;

protected:
    ~Sounds() = default;
};

}  // namespace ports
