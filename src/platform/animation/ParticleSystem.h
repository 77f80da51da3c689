#pragma once
// A particle system as a model, headless: there is nothing to draw, so a system is its emission
// over time. Playing, it emits `rateOverTime` particles a second for `duration` seconds (game
// time), plus `burst` at once at each start; each particle lives `lifetime` seconds. It stops by
// itself after its duration unless it loops; stop() ends the emission, and the living particles
// die out. Counts are exact: emission is accumulated per frame.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class ParticleSystem : public Component {
    TRELLIS_CLASS(ParticleSystem)
public:
    float duration = 5;
    bool loop = false;
    bool playOnAwake = true;
    float rateOverTime = 10;
    int burst = 0;
    float lifetime = 1;
    int maxParticles = 1000;

    void onEnable() override;
    void update() override;

    void play();
    void stop();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    int particleCount() const;
    int emittedCount() const { return static_cast<int>(emitted_); }

    void Play() { play(); }
    void Stop() { stop(); }

private:
    bool playing_ = false;
    double time_ = 0;     // into the current cycle
    double carry_ = 0;    // fraction of a particle owed to the next frame
    long long emitted_ = 0;
    // Birth times of the living particles, oldest first (a ring would do; the counts are small).
    std::vector<double> births_;
    double clock_ = 0;
};

}  // namespace engine
