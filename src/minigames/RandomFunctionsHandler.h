#pragma once
// The funny-stickers moment of a level: a close camera view with the level timer paused and the
// interface hidden, then back to the main camera, the timer and the interface. The animation
// model that the player's animation handler shows during such moments is hidden on the way back
// when the scene names it (`animPlayer`).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class RandomFunctionsHandler : public engine::Component {
    TRELLIS_CLASS(RandomFunctionsHandler)
public:
    engine::Ref<engine::GameObject> stickersCam;
    engine::Ref<engine::GameObject> stickersInHand;
    engine::Ref<engine::GameObject> animPlayer;

    void setFunnyStickersPoint(bool boolean);
    void setStickersInHand(bool boolean);
};
