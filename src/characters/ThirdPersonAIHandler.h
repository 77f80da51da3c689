#pragma once
// The straight-line attacker: no navigation mesh. Once its approach is switched on it turns toward
// `Target` and walks (closer than `walkDistance`) or runs along its own forward direction until it
// is within `stoppingDistance`; there, fighting, it raises its attack bool (unless it is being hit
// itself) and takes `hitPower` off the target's PlayerFightController at once and again every
// `timeToDecreasePower` seconds while it stays in reach.
//
// A target that is gone, or switched off (the player hidden for a scripted scene), is neither
// approached nor hit.
#include <string>

#include "characters/PlayerFightController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"

class ThirdPersonAIHandler : public engine::Component {
    TRELLIS_CLASS(ThirdPersonAIHandler)
public:
    engine::Ref<engine::GameObject> Target;
    float stoppingDistance = 0;   // metres
    float rotatingSpeed = 3;      // radians per second
    float walkAnimationSpeed = 0.5f;
    float walkMovingSpeed = 5;    // metres per second
    float walkDistance = 3;       // metres: closer walks, at or beyond runs
    float runAnimationSpeed = 0.7f;
    float runMovingSpeed = 5;
    float timeToDecreasePower = 2;  // seconds between two hits
    bool isFight = false;
    std::string enemyFightBool = "EnemyFight";
    std::string getHitBool = "GetHitBool";
    int hitPower = 15;
    bool isfollowing = false;
    bool IsDecreaseHealth = true;

    void start() override;
    void update() override;

    void isfollowingenable() { isfollowing = true; }
    // One hit now; the next may come `timeToDecreasePower` seconds later.
    void powerTimedController();
    void DrecreaseHelath() { IsDecreaseHealth = true; }
    void haltCharacter();

private:
    void setAttack(bool on);

    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<PlayerFightController> targetHealth_;
};
