#pragma once
// Throws whatever runs into its object away: anything with a rigid body, not only the player, gets
// an acceleration of hitPower × 10 on each axis.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"

class RoadCrawlerReaction : public engine::Component {
    TRELLIS_CLASS(RoadCrawlerReaction)
public:
    int hitPower = 30;
    void onCollisionEnter(const engine::Collision& collision) override;
};
