/*
 * Models emission as a list of birth times on the component's own clock. Each update() advances
 * the clock, removes expired births, then works out how many particles are due and passes them to
 * emit(), which play() also uses for the burst.
 */
#include "platform/animation/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/Time.h"

namespace engine {

TRELLIS_REGISTER(ParticleSystem)
void ParticleSystem::bind(ClassBuilder<ParticleSystem>& b) {
    b.field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("burst", &ParticleSystem::burst)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("maxParticles", &ParticleSystem::maxParticles);
    b.op("Play", &ParticleSystem::Play).op("Stop", &ParticleSystem::Stop).op("Emit", &ParticleSystem::emit);
    b.getter("isPlaying", &ParticleSystem::isPlaying).getter("particleCount", &ParticleSystem::particleCount);
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::play() {
    playing_ = true;
    time_ = 0;
    carry_ = 0;
    emit(burst);
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::emit(int count) {
    // Particles beyond maxParticles are not created, and a negative count adds none.
    const int room = std::max(0, maxParticles - static_cast<int>(births_.size()));
    const int n = std::clamp(count, 0, room);
    births_.insert(births_.end(), static_cast<std::size_t>(n), clock_);
    emitted_ += n;
}

int ParticleSystem::particleCount() const { return static_cast<int>(births_.size()); }

void ParticleSystem::update() {
    const double dt = time().deltaTime;
    clock_ += dt;
    // The oldest die first.
    const double life = std::max(0.0f, lifetime);
    // Births are appended with a clock that moves forward, so the list is sorted and everything
    // before the first living one has expired.
    const auto alive = std::find_if(births_.begin(), births_.end(), [&](double b) { return clock_ - b < life; });
    births_.erase(births_.begin(), alive);
    // Comes after the removal so that particles still die out once emission has stopped.
    if (!playing_) return;
    double span = dt;
    // The last frame counts only up to the end: at 4.99 of 5 seconds, a step of 0.02 emits for
    // 0.01.
    if (!loop && time_ + dt > duration) span = std::max(0.0, duration - time_);
    time_ += dt;
    const double owed = carry_ + std::max(0.0f, rateOverTime) * span;
    // A hair of slack: a second made of sixty frame steps may sum to just under one.
    const int whole = static_cast<int>(std::floor(owed + 1e-9));
    // At 10 per second, a carry of 0.5 and a step of 0.07 owe 1.2: one is emitted and 0.2 carried.
    carry_ = owed - whole;
    emit(whole);
    if (loop && duration > 0 && time_ >= duration) time_ = std::fmod(time_, duration);
    else if (!loop && time_ >= duration) playing_ = false;
}

}  // namespace engine
