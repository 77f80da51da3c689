/*
 * Playback is worked out from timestamps: play() notes the clip and its start, playOneShot()
 * stores an end time, and the queries compare these with unscaled time when asked. Both starts
 * report to AudioListener with the volume heard at that moment, so later volume or mute changes
 * send no new report. Nothing clears playing_ when a clip runs out; isPlaying() and time() find
 * that from the clock.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(AudioSource)
void AudioSource::bind(ClassBuilder<AudioSource>& b) {
    b.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute);
    b.op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop)
        .op("SetVolume", &AudioSource::SetVolume)
        .op("SetMute", &AudioSource::SetMute)
        .op("SetLoop", &AudioSource::SetLoop);
}

namespace {
double now() { return engine::time().unscaledTime; }
float clamp01(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }
}  // namespace

float AudioSource::heardVolume(float scale) const {
    // Scale 0.5, source volume 0.8 and listener volume 0.5 give 0.2. The first two are clamped
    // before multiplying, so a scale of 2 counts as 1.
    return mute ? 0.0f : clamp01(scale) * clamp01(volume) * AudioListener::volume();
}

void AudioSource::play() {
    if (!clip) return;
    playing_ = clip;
    startedAt_ = now();
    AudioListener::reportPlayed({*clip, *this, false, heardVolume(1)});
}

void AudioSource::playOneShot(const AudioClip* sound, float volumeScale) {
    if (!sound) return;
    double t = now();
    std::erase_if(oneShotEnds_, [t](double end) { return end <= t + kTimeEpsilon; });
    oneShotEnds_.push_back(t + sound->length);
    AudioListener::reportPlayed({*sound, *this, true, heardVolume(volumeScale)});
}

void AudioSource::stop() {
    playing_ = nullptr;
    oneShotEnds_.clear();
}

double AudioSource::elapsed() const { return now() - startedAt_; }

bool AudioSource::isPlaying() const {
    // loop is read live: clearing it 5 s into a looping 2 s clip ends the clip at once, as 5 is
    // not below 2.
    if (playing_ && playing_->length > 0 && (loop || elapsed() + kTimeEpsilon < playing_->length)) return true;
    return oneShotsPlaying() > 0;
}

double AudioSource::time() const {
    // A clip of no length never sounds, looping or not (a loop of it would never end).
    if (!playing_ || playing_->length <= 0) return 0;
    double e = elapsed(), length = playing_->length;
    if (!loop) return e + kTimeEpsilon < length ? e : 0;
    // The epsilon puts a wrap that lands a rounding error short of a whole loop at 0, not near length.
    double wrapped = std::fmod(e + kTimeEpsilon, length) - kTimeEpsilon;
    // Taking the epsilon off again can leave a value just below 0 right after a wrap, which reads
    // as 0.
    return wrapped > 0 ? wrapped : 0;
}

int AudioSource::oneShotsPlaying() const {
    double t = now();
    return static_cast<int>(std::count_if(oneShotEnds_.begin(), oneShotEnds_.end(),
                                          [t](double end) { return end > t + kTimeEpsilon; }));
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

}  // namespace engine
