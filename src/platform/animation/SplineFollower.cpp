/*
 * Moves an object at constant speed along a smooth curve through its points. startFollowing()
 * samples the curve into positions and running lengths, and update() adds to the distance
 * travelled and looks up the position with at(). Nothing moves until startFollowing() has found at
 * least two points.
 */
#include "platform/animation/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/core/Time.h"

namespace engine {

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the tangents, so neighbouring
// segments join smoothly.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

TRELLIS_REGISTER(SplineFollower)
void SplineFollower::bind(ClassBuilder<SplineFollower>& b) {
    b.field("points", &SplineFollower::points)
        .field("speed", &SplineFollower::speed)
        .field("loop", &SplineFollower::loop)
        .field("playOnStart", &SplineFollower::playOnStart)
        .field("faceAlongPath", &SplineFollower::faceAlongPath)
        .field("onPathEnd", &SplineFollower::onPathEnd);
    b.op("StartFollowing", &SplineFollower::StartFollowing).op("StopFollowing", &SplineFollower::StopFollowing);
    b.getter("isRunning", &SplineFollower::isRunning).getter("travelled", &SplineFollower::travelled);
}

void SplineFollower::start() {
    if (playOnStart) startFollowing();
}

void SplineFollower::assignPath(const std::vector<Vec3>& path) {
    points = path;
    samples_.clear();
}

void SplineFollower::startFollowing() {
    sample();
    travelled_ = 0;
    running_ = samples_.size() >= 2;
    if (running_) transform().setPosition(samples_.front());
}

// The curve's parameter doesn't advance evenly with distance, so the running lengths are what
// keeps the speed even. Four points on an open path give 3 * 16 + 1 = 49 samples.
void SplineFollower::sample() {
    samples_.clear();
    lengths_.clear();
    const std::size_t n = points.size();
    if (n < 2) return;
    constexpr int kPerSegment = 16;
    const std::size_t segments = loop ? n : n - 1;
    auto point = [&](std::ptrdiff_t i) {
        const auto count = static_cast<std::ptrdiff_t>(n);
        // The added count handles the negative remainder: with four points, -1 wraps to 3. An open
        // path repeats its end points instead.
        if (loop) return points[static_cast<std::size_t>(((i % count) + count) % count)];
        return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, count - 1))];
    };
    for (std::size_t s = 0; s < segments; ++s) {
        const auto i = static_cast<std::ptrdiff_t>(s);
        for (int k = 0; k < kPerSegment; ++k)
            samples_.push_back(catmullRom(point(i - 1), point(i), point(i + 1), point(i + 2),
                                          static_cast<float>(k) / kPerSegment));
    }
    // Each segment leaves out its own end, so the final point is added once here; for a loop that
    // is the first point again.
    samples_.push_back(loop ? points.front() : points.back());
    lengths_.push_back(0);
    for (std::size_t i = 1; i < samples_.size(); ++i)
        lengths_.push_back(lengths_.back() + (samples_[i] - samples_[i - 1]).length());
}

Vec3 SplineFollower::at(float distance) const {
    // Finds the first sample beyond the distance, then interpolates from the one before. With
    // lengths 0, 1, 3 and distance 2, that is halfway between the second and third samples.
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    if (it == lengths_.end()) return samples_.back();
    const std::size_t i = static_cast<std::size_t>(it - lengths_.begin());
    if (i == 0) return samples_.front();
    const float span = lengths_[i] - lengths_[i - 1];
    const float k = span > 0 ? (distance - lengths_[i - 1]) / span : 0;
    return samples_[i - 1] + (samples_[i] - samples_[i - 1]) * k;
}

void SplineFollower::update() {
    if (!running_ || lengths_.empty()) return;
    const float total = lengths_.back();
    travelled_ += std::max(0.0f, speed) * static_cast<float>(time().deltaTime);
    bool ended = false;
    // A loop wraps and doesn't end, unless its length is zero; then it ends like an open path.
    if (loop && total > 0) travelled_ = std::fmod(travelled_, total);
    else if (travelled_ >= total) {
        travelled_ = total;
        ended = true;
    }
    const Vec3 before = transform().position();
    const Vec3 now = at(travelled_);
    transform().setPosition(now);
    const Vec3 step = now - before;
    // Turns about the vertical axis only; a tiny or purely vertical step gives no heading, so the
    // old rotation stays.
    if (faceAlongPath && step.x * step.x + step.z * step.z > 1e-10f)
        transform().setEulerAngles({0, std::atan2(step.x, step.z) * 57.2957795f, 0});
    if (ended) {
        // Cleared before the event runs, so a handler that starts the path again isn't undone.
        running_ = false;
        onPathEnd.run();
    }
}

}  // namespace engine
