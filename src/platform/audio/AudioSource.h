#pragma once
// A sound source as a timed model: there is no audio device headless, so a clip "plays" for its
// length in real (unscaled) time and the source answers isPlaying and time from the clock. Nothing
// runs per frame. A looping clip plays until stopped; one-shots overlap the main clip and each
// other and are tracked apart from it.
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class AudioSource : public Component {
    TRELLIS_CLASS(AudioSource)
public:
    AudioClip* clip = nullptr;
    float volume = 1;  // 0..1; values outside are heard clamped
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;  // a muted source still plays (isPlaying, time), unheard

    // Starts `clip` from its beginning (restarting it if it plays). No clip: nothing, no error.
    void play();
    // Plays `sound` once on top of whatever plays, at volume × volumeScale. No clip: nothing.
    void playOneShot(const AudioClip* sound, float volumeScale = 1);
    // Stops the main clip and every one-shot.
    void stop();
    // The main clip or a one-shot is still sounding.
    bool isPlaying() const;
    // Seconds into the main clip (wrapped when it loops); 0 when it doesn't play.
    double time() const;
    int oneShotsPlaying() const;

    // playOnAwake plays each time the source becomes live; a source that stops being live stops.
    void onEnable() override;
    void onDisable() override;

    void Play() { play(); }
    void Stop() { stop(); }
    void SetVolume(float v) { volume = v; }
    void SetMute(bool on) { mute = on; }
    void SetLoop(bool on) { loop = on; }

private:
    double elapsed() const;
    float heardVolume(float scale) const;

    const AudioClip* playing_ = nullptr;  // what play() started; changing `clip` takes effect at the next play()
    double startedAt_ = 0;                // real time
    std::vector<double> oneShotEnds_;     // real times; ended ones are dropped at the next one-shot
};

}  // namespace engine
