#pragma once
// The rate-us counter ("RateUsDialogCount"): the result screen adds one for a won level and
// subtracts one for a lost one; above 1 the rate dialog opens and the count starts again at 0.
// Rating stores -2, so four more net wins bring the dialog back. Scene-bound: each new one
// replaces Instance and takes over the rate-us counter port.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/RateUsCounter.h"

namespace Trellis {

class RateUsDialog : public engine::Component, public ports::RateUsCounter {
    TRELLIS_CLASS(RateUsDialog)
public:
    static inline engine::Ref<RateUsDialog> Instance;

    engine::Ref<engine::GameObject> rateUsDialogPrefab;  // the rate dialog template
    engine::Ref<engine::GameObject> rateUsDialog;        // the one last opened

    void awake() override;
    void onDestroy() override;

    void addRateUsCount() override;
    void subtractRateUsCount() override;
};

}  // namespace Trellis
