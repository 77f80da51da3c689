#pragma once
// The rate dialog's buttons: rate opens the store page and puts the counter at -2; not now
// closes the dialog and leaves the counter at 0.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class RateDialogButtonHandler : public engine::Component {
    TRELLIS_CLASS(RateDialogButtonHandler)
public:
    void rateUsButtonClicked();
    void notNowButtonClicked();
};

}  // namespace Trellis
