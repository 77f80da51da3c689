/*
 * Stateless helpers for a throw: aim finds what the ray meets, isBodyTagged judges whether that is
 * a target, and launch sends the ball. The caller owns the list of balls in flight and passes the
 * same one to aim and launch, since launch fills and prunes it and aim uses it to ignore those
 * balls.
 */
#include "minigames/Throwing.h"

#include "platform/animation/Animator.h"
#include "platform/core/Asset.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/device/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/settings/TagsDefiner.h"

namespace throwing {

engine::GameObject* aim(engine::GameObject* spawn, float range, const Balls& inFlight) {
    if (!spawn) return nullptr;
    engine::PhysicsWorld& physics = engine::physics();
    // Brings the physics scene up to date with the transforms, so the ray is tested against where
    // objects stand now.
    physics.syncTransforms();
    engine::RaycastHit hit;
    // A ball that is already gone reads as null here and so matches no object; the list needn't be
    // pruned before aiming.
    const auto isBall = [&](const engine::GameObject& o) {
        for (const auto& ball : inFlight)
            if (ball.get() == &o) return true;
        return false;
    };
    const bool met = inFlight.empty()
                         ? physics.raycast(spawn->transform().position(), spawn->transform().forward(), range, hit)
                         : physics.raycast(spawn->transform().position(), spawn->transform().forward(), range, hit, isBall);
    if (!met) return nullptr;
    return hit.collider ? hit.collider->gameObject() : nullptr;
}

void launch(engine::GameObject* ballTemplate, engine::GameObject* spawn, float speed, float lifetime, Balls& inFlight) {
    // Runs before the null checks, so gone balls are dropped even when nothing can be launched.
    std::erase_if(inFlight, [](const auto& ball) { return !ball; });
    if (!ballTemplate || !spawn) return;
    engine::World& world = engine::world();
    engine::GameObject* copy =
        world.instantiate(*ballTemplate, spawn->transform().position(), spawn->transform().rotation());
    // A speed of 100 gives a force of 10000. A template without a rigid body is still placed and
    // later destroyed, but gets no push.
    if (auto* body = copy->getComponent<engine::Rigidbody>())
        body->addForce(spawn->transform().forward() * (speed * 100), engine::ForceMode::Force);
    world.destroy(copy, lifetime);
    inFlight.emplace_back(copy);
}

bool isBodyTagged(const engine::GameObject* object, const std::string& tag) {
    return object && !tag.empty() && object->getComponent<engine::Rigidbody>() && object->compareTag(tag);
}

// Null until the tag table exists and names a player tag; fireTrigger accepts that null and does
// nothing.
engine::GameObject* findPlayer() {
    TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags || tags->playerTag.empty()) return nullptr;
    return engine::world().findWithTag(tags->playerTag);
}

void fireTrigger(engine::GameObject* object, const std::string& trigger) {
    if (!object) return;
    if (auto* animator = object->getComponent<engine::Animator>()) animator->setTrigger(trigger);
}

void playClip(const engine::AudioClip* clip) {
    if (!clip) return;
    if (auto* sounds = ports::get<ports::Sounds>()) sounds->PlayClip(*clip);
}

bool throwKeyDown() { return engine::input().keyDown('K'); }

}  // namespace throwing
