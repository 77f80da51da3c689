#pragma once
// A character that walks the navigation mesh. Setting a destination computes the path at once
// (there is never a pending path); every frame the agent moves its object along the path's
// corners by speed x deltaTime of game time, kept on the mesh surface, and stops once it is
// within stoppingDistance of the path's end. An unreachable destination gives the path to the
// nearest reachable point (pathStatus Partial), as the usual engines do.
//
// A disabled agent (or one on an inactive object) does not move and forgets its path; isStopped
// holds it in place and keeps the path. Moving the object by other means is fine: the agent walks
// on from wherever the object is.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMesh.h"
#include "platform/core/Registry.h"

namespace engine {

class NavMeshAgent : public Component {
    TRELLIS_CLASS(NavMeshAgent)
public:
    float speed = 3.5f;           // metres per second
    float angularSpeed = 120;     // degrees per second the object turns to face where it walks
    float stoppingDistance = 0;   // metres short of the end at which it stops
    float baseOffset = 0;         // height of the object's origin above the mesh surface
    bool updateRotation = true;   // false: the agent never turns its object
    bool isStopped = false;
    // Walk in the mesh's crowd instead: agents that avoid each other (and keep `radius` apart),
    // steered by Detour's crowd once per frame. The path is the crowd's; corners are not kept.
    bool avoidOthers = false;
    float radius = 0.4f;

    // False (and no path) when the agent isn't live or either end is off the mesh.
    bool setDestination(Vec3 target);
    Vec3 destination() const { return destination_; }
    bool hasPath() const { return !corners_.empty(); }
    bool pathPending() const { return false; }
    PathStatus pathStatus() const { return status_; }
    // Along the path from the agent to the path's end; 0 without a path.
    float remainingDistance() const { return remaining_; }
    Vec3 velocity() const { return velocity_; }
    const std::vector<Vec3>& pathCorners() const { return corners_; }
    void resetPath();
    // Puts the object on the mesh point nearest `position` and drops the path; false (and no
    // move) when no mesh is near.
    bool warp(Vec3 position);

    void update() override;
    void onDisable() override;

private:
    void crowdUpdate(float dt);
    bool inCrowd();
    int crowdAgent_ = -1;
    std::uint64_t crowdGeneration_ = 0;
    Vec3 crowdTarget_;
    bool crowdMoving_ = false;

    Vec3 feet() const;
    float distanceAlongPath(Vec3 from) const;

    Vec3 destination_;
    std::vector<Vec3> corners_;
    std::size_t next_ = 0;  // the corner walked towards
    PathStatus status_ = PathStatus::Invalid;
    float remaining_ = 0;
    Vec3 velocity_;
};

}  // namespace engine
