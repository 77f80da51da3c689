#pragma once
// The base of the collider components (BoxCollider, SphereCollider, CapsuleCollider) and the
// record a collision message carries. A collider joins the physics world while it is live
// (enabled, on an active object) and leaves it on disable or destroy. It belongs to the nearest
// live Rigidbody on its object or a parent; without one it is static.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"

namespace engine {

class Rigidbody;

// What onCollisionEnter / onCollisionExit receive, seen from the receiving object: the other
// side, where they touch, the normal pointing out of the other collider towards this one, and the
// other's velocity relative to this one. An exit carries the last contact seen.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other's body, or null when it is static
    Vec3 point;
    Vec3 normal;
    Vec3 relativeVelocity;
};

class Collider : public Component {
    TRELLIS_CLASS(Collider)  // abstract: its fields are taken over by each shape class
public:
    Vec3 center;  // offset of the shape from the object's origin, in the object's local units
    bool isTrigger = false;

    ~Collider() override;

    // The body this collider is part of, or null when it is static or not in the world.
    Rigidbody* attachedRigidbody() const;
    // False while the collider is not live or its data is bad (the reason was logged).
    bool inPhysicsWorld() const;

    // A shape in the collider's frame, world scale applied. Capsules lie along `axis` (0 x, 1 y,
    // 2 z); `height` is their full length, caps included.
    struct Shape {
        enum Kind { Box, Sphere, Capsule } kind = Box;
        Vec3 halfExtents;
        float radius = 0;
        float height = 0;
        int axis = 1;
        bool operator==(const Shape&) const = default;
    };
    // Fills `out` for the object's world scale, or says what is wrong with the fields.
    virtual bool describe(Vec3 scale, Shape& out, std::string& problem) const = 0;

    // Joining and leaving the world are tied to being live; subclasses can't break that.
    void onEnable() final;
    void onDisable() final;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsWorld::ColliderState* state_ = nullptr;
};

// "(x, y, z)" and "x" in the shortest form, for messages.
std::string describeVec(Vec3 v);
std::string describeNumber(float v);

}  // namespace engine
