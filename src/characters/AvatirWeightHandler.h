#pragma once
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

// Switches one animation layer of a character fully on (setWeight) or off (ReverseWeight).
class AvatirWeightHandler : public engine::Component {
    TRELLIS_CLASS(AvatirWeightHandler)
public:
    engine::Ref<engine::Animator> anim;
    int layerIndex = 1;

    void setWeight();
    void ReverseWeight();
};
