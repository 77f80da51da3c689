#pragma once
// Pushes the player (and optionally this object) when the player bumps into the object (an
// impulse and a spin) or walks into its trigger volume (a continuous force). Each side needs a
// rigid body; a missing one is logged and that side is left alone.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

class HitReaction : public engine::Component {
    TRELLIS_CLASS(HitReaction)
public:
    std::string PlayerTag = "Player";
    bool PlayerShowReaction = true;
    int playerHitForce = 30;
    engine::Vec3 playerHitDirection{10, 10, 10};
    int playerHitTorque = 10;
    engine::Vec3 playerHitTorqueDirection{0, 0, 0};
    bool ObjectShowReaction = false;
    int objectHitForce = 30;
    engine::Vec3 objectHitDirection{10, 10, 10};

    void onCollisionEnter(const engine::Collision& collision) override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    void react(engine::GameObject& player, bool bumped);
};
