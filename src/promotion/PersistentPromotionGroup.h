#pragma once
// The start-up scene's promotion object (loader, cache, settings, display units, internet check),
// kept across scene loads. A second group — the start-up scene opened again — destroys its own
// object before its first frame, so the first group's units serve the whole run.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class PersistentPromotionGroup : public engine::Component {
    TRELLIS_CLASS(PersistentPromotionGroup)
public:
    void start() override;
};
