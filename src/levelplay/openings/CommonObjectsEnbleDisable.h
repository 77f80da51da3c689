#pragma once
// The start-of-play shortcut of levels driven by a cut-scene: bound to an animation or timeline
// event, it has the level controller place the vehicle, prepare the level, point the navigation
// line at the first target (when the level has targets) and show the objective — without ending
// the cut-scene, which plays on behind the objective screen.
//
// The two object lists are scene data the shortcut leaves alone.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class CommonObjectsEnbleDisable : public engine::Component {
    TRELLIS_CLASS(CommonObjectsEnbleDisable)
public:
    std::vector<engine::Ref<engine::GameObject>> enableObjects;
    std::vector<engine::Ref<engine::GameObject>> disbaleObjects;

    void startLevelPlay();
};
