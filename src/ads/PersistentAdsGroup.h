#pragma once
// The start-up scene's ad object, kept across scene loads so that its facade serves every later
// scene (loading, level selection, gameplay, results). A second group — the start-up scene opened
// again — destroys its own object, so only the first group's units serve.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class PersistentAdsGroup : public engine::Component {
    TRELLIS_CLASS(PersistentAdsGroup)
public:
    // Keeping moves the object to the kept scene, which must not happen while its scene is still
    // being switched on: done before the first frame.
    void start() override;
};

}  // namespace Trellis
