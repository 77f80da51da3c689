#pragma once
// Marks a spawn point of a background character and says which animation the character plays
// there. The level controller reads it when it spawns the characters of a level.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

// The background characters' animations; the number is the value of the animator's int "Anim".
enum class AnimationType {
    NoAnimation,
    Talking,
    SittingClap,
    WarmingUp,
    Yelling,
    JumpingJack,
    SittingCheering,
    SittingTalking,
    SittingTalking2,
    SittingIdle,
    StandingIdle,
    StandingAruing,
    StandingTalkingSimple,
    FootBAllPlay,
    GoalKeepar,
    Puching,
    Kicking,
};

TRELLIS_ENUM(AnimationType, "NoAnimation", "Talking", "SittingClap", "WarmingUp", "Yelling", "JumpingJack",
             "SittingCheering", "SittingTalking", "SittingTalking2", "SittingIdle", "StandingIdle", "StandingAruing",
             "StandingTalkingSimple", "FootBAllPlay", "GoalKeepar", "Puching", "Kicking")

class AnimationHandlerOnStart : public engine::Component {
    TRELLIS_CLASS(AnimationHandlerOnStart)
public:
    AnimationType animationType = AnimationType::NoAnimation;
};
