#pragma once
// A state behaviour of a sub-state machine: each time the animator on this object enters the
// machine named `stateMachine` (its states are "stateMachine/..."), the integer `parameter` is set
// to a random whole number from 1 to `range`, both included, which picks the variant the machine
// plays. Leaving it on the player resets the player's attack trigger, so an attack press still
// pending doesn't fire after the variant ended. Moves inside the machine change nothing.
//
// Headless runs draw the same numbers every time (per object), so a script's transcript repeats.
#include <random>
#include <string>
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class RandomBehaviour : public engine::Component, public engine::AnimatorStateListener {
    TRELLIS_CLASS(RandomBehaviour)
public:
    std::string stateMachine;  // the sub-state machine this behaviour is attached to
    std::string parameter;     // integer parameter
    int range = 1;             // below 1 counts as 1

    void awake() override;
    void onAnimatorStateEnter(const engine::AnimatorStateChange& change) override;
    void onAnimatorStateExit(const engine::AnimatorStateChange& change) override;

    int lastDrawn() const { return lastDrawn_; }  // 0 until the first entry

private:
    bool inMachine(std::string_view state) const;

    std::minstd_rand random_;
    int lastDrawn_ = 0;
};
