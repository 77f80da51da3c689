#pragma once
// Health, hit reactions and death of every character that can be hit: the round opponent, school
// guards and the player's friend. A hit starts a non-friend character chasing; an emptied health
// is handled once, in the next frame: the round controller counts the knock-out, the character
// stops, its bar hides and its object goes 2.5 s later. Hits on a character that has died are
// ignored.
//
// It provides the fight-health-bar port, through which the round countdown shows the bars.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Slider.h"
#include "ports/FightHealthBar.h"

class ThirdPersonNavMeshFollow;

class EnemyHealthController : public engine::Component, public ports::FightHealthBar {
    TRELLIS_CLASS(EnemyHealthController)
public:
    static inline engine::Ref<EnemyHealthController> Instance;  // the last one created

    int opponentHealth = 100;
    engine::ActionList afterDeathEvent;
    engine::Ref<engine::Slider> healthSlider;  // replaced at awake by the first slider among the children
    bool haveHealth = true;
    bool isAlive = true;
    std::string deathTrigger = "Death";
    std::string getHitTrigger = "GetHitTrigger";

    void awake() override;
    void onDestroy() override;
    void start() override;
    void update() override;

    void updatePower(int power);
    void HealthBar() override;
    void OffEnemy();
    void takeTriggerNames();

private:
    void die();

    engine::Ref<engine::Animator> animator_;
    engine::Ref<ThirdPersonNavMeshFollow> chaser_;
};
