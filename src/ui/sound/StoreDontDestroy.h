#pragma once
// Keeps one long-lived object across scene loads: the first marker keeps its object; a marker
// that finds another one already there removes itself and leaves its object in its scene.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class StoreDontDestroy : public engine::Component {
    TRELLIS_CLASS(StoreDontDestroy)
public:
    void start() override;

private:
    // Removal takes effect at the end of the frame; without this flag two markers starting in the
    // same frame would each count the other and both remove themselves, keeping nothing.
    bool removed_ = false;
};
