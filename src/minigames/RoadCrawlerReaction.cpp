/*
 * Logs each collision and pushes the other object when it has a rigid body.
 */
#include "minigames/RoadCrawlerReaction.h"

#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(RoadCrawlerReaction)
void RoadCrawlerReaction::bind(engine::ClassBuilder<RoadCrawlerReaction>& b) {
    b.field("hitPower", &RoadCrawlerReaction::hitPower);
}

void RoadCrawlerReaction::onCollisionEnter(const engine::Collision& collision) {
    engine::log().info("player is collided" + (collision.gameObject ? collision.gameObject->name() : std::string()));
    if (!collision.rigidbody) return;
    // The default hitPower of 30 gives 300 on each axis; Acceleration mode makes the effect
    // independent of the body's mass.
    const float push = static_cast<float>(hitPower) * 10;
    collision.rigidbody->addForce({push, push, push}, engine::ForceMode::Acceleration);
}
