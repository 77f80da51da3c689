#pragma once
// The entry hook of attack states: when the animation state machine on this object enters one of
// `states`, the attack lands 0.3 s later: the player's through its fight controller, an enemy's or
// a guard's through its chaser. Leaving or staying in the state does nothing.
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class OnExitEvent : public engine::Component, public engine::AnimatorStateListener {
    TRELLIS_CLASS(OnExitEvent)
public:
    static constexpr float kHitDelay = 0.3f;
    std::vector<std::string> states;  // the attack states that carry the hook

    void onAnimatorStateEnter(const engine::AnimatorStateChange& change) override;
};
