#pragma once
// The navigation-mesh chaser: fight opponents, guards and the capturing guard. Without a target it
// looks for the player (or, failing that, a friend of the player) within 5 m; once following it
// turns toward its target, walks there on its agent and, in reach, attacks at most once a second
// (the attack state's entry hook takes the health 0.3 s later) or, as a capture-only guard, fails
// the level 4 s later.
//
// Its target is a weak reference: a target destroyed, or left behind in a scene that closed,
// reads as none, and the chaser searches again instead of chasing a dangling object.
#include <string>
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

class ThirdPersonNavMeshFollow : public engine::Component {
    TRELLIS_CLASS(ThirdPersonNavMeshFollow)
public:
    static constexpr float kSearchRadius = 5;    // metres
    static constexpr float kAttackPause = 1;     // seconds between two attack starts
    static constexpr float kHitDelay = 0.3f;     // seconds from the attack state to the hit
    static constexpr float kCaptureFailDelay = 4;

    bool isToFindTargets = true;
    bool isFollowing = false;
    bool isToFight = false;
    bool isToCaptureOnly = false;
    engine::Ref<engine::GameObject> targetTransform;
    float rotatingSpeed = 2;  // radians per second
    float walkAnimationSpeed = 0.5f;
    int hitPower = 10;
    float catchingDistance = 2.2f;
    std::string enemyFightBool;
    float currentDistance = 0;
    bool isWaiting = false;

    void start() override;
    void update() override;

    // Takes the tuning of the level's FightHandler; the agent stops 0.5 m short of the reach.
    void setValues();
    void findTargets();
    // Waits `time` seconds (0: the next frame), then switches following and fighting to `on` and
    // enables the agent. Started on `host`, the caller's component.
    static void setFollwing(engine::Component& host, engine::Ref<ThirdPersonNavMeshFollow> chaser, bool on,
                            float time);
    void startFighting(float time) { setFollwing(*this, this, true, time); }
    void enableNavMeshAgent(bool on);
    void hitTarget();
    void hitTarget(float time) { invoke("hitTarget", time); }
    void setTarget(engine::GameObject* newTarget) { targetTransform = newTarget; }
    void stopHitting();

    engine::NavMeshAgent* agent() const { return agent_.get(); }

private:
    static engine::Routine followAfter(engine::Ref<ThirdPersonNavMeshFollow> chaser, bool on, float time);
    engine::Routine waitingRoutine(float wait);
    void setAttack(bool on);
    void setForward(float value);

    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::Rigidbody> body_;
};

// Turns `self` toward `target` about the vertical axis by at most `maxRadians`; pitch and roll
// become 0. Shared by every character that faces whom it goes after.
void turnToward(engine::Transform& self, engine::Vec3 target, float maxRadians);

// Moves the animator's float `name` toward `target` as a damping time of 0.1 s does over `dt`
// seconds: how the characters ease their "Forward" into a walk or a run.
void dampFloat(engine::Animator& animator, std::string_view name, float target, double dt);
