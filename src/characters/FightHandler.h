#pragma once
// The fight tuning of a level: one per scene that has chasers or fighters. Chasers copy their
// speeds, reach and hit power from it half a second after they start; hit characters take their
// trigger names from it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class FightHandler : public engine::Component {
    TRELLIS_CLASS(FightHandler)
public:
    static inline engine::Ref<FightHandler> Instance;  // the last one created

    float rotatingSpeed = 2;  // radians per second
    static constexpr float kWalkAnimationSpeed = 0.5f, kRunAnimationSpeed = 1.5f;
    float walkAnimationSpeed = kWalkAnimationSpeed;
    float runAnimationSpeed = kRunAnimationSpeed;
    int hitPower = 15;
    float catchingDistance = 2.2f;  // metres
    std::string enemyFightBool = "EnemyFight";
    std::string deathTrigger = "Death";
    std::string getHitTrigger = "GetHitTrigger";

    void awake() override { Instance = this; }
};
