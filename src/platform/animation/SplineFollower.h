#pragma once
// Follows a path: a Catmull-Rom spline through `points` (world positions), at `speed` metres a
// second of game time measured along the curve, facing the way it goes. Assign a path (or set
// the points), start it, and `onPathEnd` runs when the end is reached; a looping path closes on
// itself and never ends.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

// A point of the Catmull-Rom segment between p1 and p2 (p0 and p3 its neighbours), t in 0..1.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

class SplineFollower : public Component {
    TRELLIS_CLASS(SplineFollower)
public:
    std::vector<Vec3> points;
    float speed = 5;
    bool loop = false;
    bool playOnStart = true;
    bool faceAlongPath = true;
    ActionList onPathEnd;

    void start() override;
    void update() override;

    void assignPath(const std::vector<Vec3>& path);
    void startFollowing();
    void stopFollowing() { running_ = false; }
    bool isRunning() const { return running_; }
    float travelled() const { return travelled_; }

    void StartFollowing() { startFollowing(); }
    void StopFollowing() { stopFollowing(); }

private:
    // The curve sampled into a polyline with the distance along it at each sample.
    void sample();
    Vec3 at(float distance) const;
    std::vector<Vec3> samples_;
    std::vector<float> lengths_;
    float travelled_ = 0;
    bool running_ = false;
};

}  // namespace engine
