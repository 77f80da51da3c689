#pragma once
// Puts a copy of the vehicle chosen in the garage in front of a camera (under the object tagged
// `parentTag`, at `playerTarget`'s pose) and hides the vehicle itself; `setTriger` then plays the
// copy's animation by its trigger.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class PlayerInstantiateOnCamera : public engine::Component {
    TRELLIS_CLASS(PlayerInstantiateOnCamera)
public:
    engine::Ref<engine::GameObject> playerTarget;
    std::string parentTag;
    std::string throwSlingtriger;
    engine::Ref<engine::GameObject> chosenVehicle;  // taken before the first frame
    engine::Ref<engine::GameObject> playerCopy;

    void start() override;
    void playerClone();
    void setTriger();
};
