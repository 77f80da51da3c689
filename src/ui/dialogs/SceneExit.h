#pragma once
// The older flow's back key: opens "SchoolSceneMenu" directly on the frame the key goes down.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class SceneExit : public engine::Component {
    TRELLIS_CLASS(SceneExit)
public:
    void update() override;
};
