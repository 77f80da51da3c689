#pragma once
// The older flow's back key: opens "SchoolSceneMenu" directly on the frame the key goes down.
#include "platform/Component.h"
#include "platform/Registry.h"

class SceneExit : public engine::Component {
    TRELLIS_CLASS(SceneExit)
public:
    void update() override;
};
