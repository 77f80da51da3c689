#pragma once
// Moves the player's object: by the joystick, or along the navigation mesh to a destination.
//
// Every frame, while the joystick is held, the object moves on the ground plane by the stick's
// direction x speed x deltaTime (game time): stick x is world +x, stick y is world +z. It turns
// to face where it moves. Where a navigation mesh lies under the object, the move slides along
// the mesh and stops at walls and edges; elsewhere it is free on the plane.
//
// walkTo / walkToObject compute the mesh path at once and follow its corners at the same speed
// until the object is within stoppingDistance of the path's end; it then counts as arrived. A walk
// to an object also arrives, and stops, as soon as the mover's colliders touch a trigger volume
// of that object or of one below it (the target zone of a level is reached at its edge).
// Holding the stick takes over and drops the walk. A disabled mover (or one on an inactive object)
// stands still and forgets its walk.
//
// Give the object a kinematic Rigidbody and a collider: physics takes kinematic bodies' poses
// from their transforms at each step, so trigger volumes the player walks into report it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/widgets/Joystick.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class PlayerMover : public Component {
    TRELLIS_CLASS(PlayerMover)
public:
    float speed = 5;               // metres per second of game time
    float stoppingDistance = 0.2f;  // metres short of a walk's end at which it has arrived
    float baseOffset = 0;          // height of the object's origin above the ground it walks on
    // The stick it follows; left empty, the first Joystick of the scene (shown or not) at start.
    Ref<Joystick> joystick;

    // False (and no walk) when the mover isn't live or no path reaches the destination. A
    // destination already within stoppingDistance counts as arrived at once.
    bool walkTo(Vec3 destination);
    bool walkToObject(GameObject* target);
    void stop();

    bool isWalking() const { return !corners_.empty(); }
    // The last walk reached its end (reset by the next walk, stop, or the stick).
    bool hasArrived() const { return arrived_; }
    // It arrived by touching the target's trigger, during a physics step (so physics has seen it).
    bool arrivedInTrigger() const { return arrived_ && inTrigger_; }
    const std::vector<Vec3>& pathCorners() const { return corners_; }
    // Along the path from the object to the walk's end; 0 when not walking.
    float remainingDistance() const;

    void WalkTo(GameObject* target) { walkToObject(target); }
    void Stop() { stop(); }

    void start() override;
    void update() override;
    void onDisable() override;
    void onTriggerEnter(Collider& other) override { reachedTrigger(other); }
    void onTriggerStay(Collider& other) override { reachedTrigger(other); }

private:
    Vec3 feet() const;
    // Moves the feet from `from` to `to` (kept on the mesh when there is one) and faces the move.
    Vec3 step(Vec3 from, Vec3 to);
    void followPath(float budget);
    void arrive(bool inTrigger = false);
    void reachedTrigger(Collider& other);

    std::vector<Vec3> corners_;
    std::size_t next_ = 0;  // the corner walked towards
    Ref<GameObject> target_;  // of walkToObject, while walking
    bool arrived_ = false;
    bool inTrigger_ = false;
};

}  // namespace engine
