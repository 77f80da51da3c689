/*
 * Registers a collider with the physics world while it is enabled; `state_` is set by the world
 * and is null outside that time.
 */
#include "platform/physics/Collider.h"

#include <cstdio>

#include "platform/core/Context.h"

namespace engine {

void Collider::bind(ClassBuilder<Collider>& b) {
    b.field("center", &Collider::center).field("isTrigger", &Collider::isTrigger);
}

Collider::~Collider() {
    // Normally gone already (onDisable); this covers a component freed without its lifecycle.
    if (world_) world_->removeCollider(*this, true);
}

void Collider::onEnable() {
    world_ = &physics();
    world_->addCollider(*this);
}

void Collider::onDisable() {
    // Not quiet: open contacts get their exit messages before this returns, unless a dispatch is
    // already running.
    if (world_) world_->removeCollider(*this, false);
    world_ = nullptr;
}

// `state_` is cleared before `world_`, so testing it alone is enough.
Rigidbody* Collider::attachedRigidbody() const { return state_ ? world_->bodyOf(*state_) : nullptr; }

bool Collider::inPhysicsWorld() const { return state_ && world_->isValid(*state_); }

std::string describeVec(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return buf;
}

std::string describeNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

}  // namespace engine
