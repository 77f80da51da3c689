#pragma once
// The start-up scene's ad object, kept across scene loads so that its facade serves every later
// scene (loading, level selection, gameplay, results). A second group — the start-up scene opened
// again — destroys its own object, so only the first group's units serve.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace Trellis {

// The object an ad unit keeps alive and, as a duplicate, destroys: its parent, the ad group (itself
// when it has no parent).
inline engine::GameObject* adGroupOf(engine::GameObject* unitObject) {
    return unitObject->parent() ? unitObject->parent() : unitObject;
}

class PersistentAdsGroup : public engine::Component {
    TRELLIS_CLASS(PersistentAdsGroup)
public:
    // Keeping moves the object to the kept scene, which must not happen while its scene is still
    // being switched on: done before the first frame.
    void start() override;
};

}  // namespace Trellis
