#pragma once
// Developer test panel: its operations are bound to the panel's buttons; no code calls them.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class PrefsHandler : public engine::Component {
    TRELLIS_CLASS(PrefsHandler)
public:
    void deleteAllPrefs();
    // Completes the current level through the level controller, when there is one.
    void levelComplete();
    // Sets the balance to exactly 100000 (replaces it, does not add).
    void coinsGift();
};
