#pragma once
// The exit dialog fixed for the gameplay scene: Yes goes to the main menu through the loading
// scene; No closes it as the generic dialog does.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class ExitDialogButtonHandlerGamePlay : public engine::Component {
    TRELLIS_CLASS(ExitDialogButtonHandlerGamePlay)
public:
    void ExitNoPressed();
    void ExitYesPressed();
};

}  // namespace Trellis
