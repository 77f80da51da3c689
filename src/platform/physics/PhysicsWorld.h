#pragma once
// The physics service: a Bullet dynamics world the engine steps once per fixed step (0.02 s of
// game time, one Bullet step of exactly that length, no interpolation), so a run with the same
// inputs gives the same poses.
//
// One step, in order:
//   1. kinematic bodies, and static or trigger colliders whose transform moved, take their
//      transforms; a dynamic body whose transform was moved by code is teleported there;
//      changed fields (sizes, isKinematic, mass, ...) are applied
//   2. Bullet steps
//   3. dynamic bodies write their poses back to their transforms
//   4. contacts: the touching pairs are compared with the last step's, then trigger enter / stay /
//      exit and collision enter / exit are delivered to the live components of both objects
//
// Which pairs are reported: at least one side has a Rigidbody (static-static pairs never are), a
// trigger on either side makes a trigger pair, and a collision needs a dynamic body on one side.
// So a static trigger volume entered by a kinematic capsule reports, a kinematic body resting on a
// static floor does not. Colliders of one body never pair with each other.
//
// A collider that leaves the world (disabled, deactivated, destroyed) while touching something
// ends its pairs at once: both sides' live components get the exit then, while the leaving
// collider is still alive to be named. Objects being destroyed and objects of a scene that is
// closing get no messages. Callbacks may destroy objects, disable colliders or add new ones:
// pairs are collected first and delivered after, and a pair that ended meanwhile is skipped.
//
// Joints (Joint.h) take hold in step 1 once both their bodies are in the world, are solved by
// Bullet in step 2 and, when broken there, are released and logged before the poses are written
// back; a body leaving the world releases the joints on it first.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Context.h"

namespace engine {

class Collider;
class GameObject;
class Joint;
class Log;
class Rigidbody;
class World;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// How Rigidbody::addForce applies its vector.
enum class ForceMode {
    Force,           // newtons, over the next step
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
    Acceleration,    // metres per second squared, over the next step, whatever the mass
};

class PhysicsWorld {
public:
    PhysicsWorld(World& world, Log& log);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);

    // One physics step of `dt` seconds; the engine calls it right after the fixedUpdate phase.
    void step(double dt);
    std::uint64_t stepCount() const { return steps_; }

    // Queries see the world as of the last step plus colliders added since; syncTransforms()
    // first applies transforms moved in between.
    void syncTransforms();
    // The nearest collider the ray meets within maxDistance; triggers only when asked.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, bool includeTriggers = false);
    // The same, passing through every collider whose object (a body's object, for its colliders)
    // `skip` names: an aiming ray that sees past the thrower's own balls in flight.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out,
                 const std::function<bool(const GameObject&)>& skip, bool includeTriggers = false);
    // Every collider touching the sphere, each once, in the order they joined the world.
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, bool includeTriggers = false);

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t jointCount() const { return joints_.size(); }

    // The engine is going away: no more contact messages, while its objects are destroyed.
    void beginShutdown() { shuttingDown_ = true; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    struct Bullet;
    struct JointState;
    struct ColliderState;
    struct BodyState;
    struct Pair;
    struct Event;

    // --- used by Collider and Rigidbody as they go live and dead ---
    // `quiet`: called from a destructor, so nothing may touch the component or its object.
    void addCollider(Collider& c);
    void removeCollider(Collider& c, bool quiet);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb, bool quiet);
    Rigidbody* bodyOf(const ColliderState& s) const;
    bool isValid(const ColliderState& s) const;
    Vec3 velocity(const BodyState& b) const;
    void setVelocity(BodyState& b, Vec3 v);
    Vec3 angularVelocity(const BodyState& b) const;
    void setAngularVelocity(BodyState& b, Vec3 v);
    void addForce(BodyState& b, Vec3 force, ForceMode mode);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    bool isHolding(const JointState& s) const;
    void syncJoint(JointState& s, double dt);
    void releaseJoint(JointState& s);
    void releaseJointsOf(const BodyState& b);
    void breakJoints();

    Bullet& bullet();
    BodyState* findOwner(GameObject* object) const;
    void attach(ColliderState& s);
    void detach(ColliderState& s);
    void rebuildCompound(BodyState& b);
    void applyBodySettings(BodyState& b, bool force);
    void syncCollider(ColliderState& s);
    void syncBody(BodyState& b);
    void writeBack(BodyState& b);
    void collectPairs();
    void endPairsOf(ColliderState& s);
    void dispatch();
    void deliver(Event& e);

    World& world_;
    Log& log_;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<Bullet> bullet_;  // made when the first collider or body arrives
    std::vector<std::unique_ptr<ColliderState>> colliders_;
    std::vector<std::unique_ptr<BodyState>> bodies_;
    std::vector<std::unique_ptr<JointState>> joints_;
    std::vector<Pair> pairs_;    // touching now, sorted by the sides' join order
    std::vector<Pair> scratch_;  // the pairs being collected; swapped with pairs_
    std::vector<Event> events_;  // being delivered
    std::uint64_t nextSeq_ = 1;
    std::uint64_t steps_ = 0;
    bool dispatching_ = false;
    bool shuttingDown_ = false;
};

// The current engine's PhysicsWorld (made by the engine; valid while one exists).
inline PhysicsWorld& physics() { return *Context::current()->find<PhysicsWorld>(); }

}  // namespace engine
