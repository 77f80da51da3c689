#pragma once
// The exit dialog fixed for the main menu: Yes quits the game; No closes it as
// the generic dialog does.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class ExitDialogButtonHandlerMainMenu : public engine::Component {
    TRELLIS_CLASS(ExitDialogButtonHandlerMainMenu)
public:
    void ExitNoPressed();
    void ExitYesPressed();
};

}  // namespace Trellis
