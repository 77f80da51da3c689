#pragma once
// A passer-by of a town crowd: walks its route (world points, in order, round again when `loop`)
// on the NavMeshAgent of its object, one point after another. A hit stops it for good
// (stopWalking), as a frightened passer-by leaves its route.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/navigation/NavMeshAgent.h"

namespace engine {

class CrowdWalker : public Component {
    TRELLIS_CLASS(CrowdWalker)
public:
    std::vector<Vec3> waypoints;
    bool loop = true;
    float arriveDistance = 0.5f;  // metres from a point at which the next one is taken
    int currentWaypoint = 0;
    bool isWalking = true;

    void start() override;
    void update() override;
    void stopWalking();

private:
    void headFor(int index);
    NavMeshAgent* agent_ = nullptr;
};

}  // namespace engine
