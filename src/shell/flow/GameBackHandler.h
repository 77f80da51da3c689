#pragma once
// The device back key in any scene: the first press opens the exit dialog and slows the game to
// the paused time scale, the next closes it and sets the time scale back. The dialog's own
// buttons (a layer above) clear isDialogOpen through Instance when they close it.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class GameBackHandler : public engine::Component {
    TRELLIS_CLASS(GameBackHandler)
public:
    static inline engine::Ref<GameBackHandler> Instance;

    engine::Ref<engine::GameObject> exitDialogPrefab;  // the exit dialog template
    engine::Ref<engine::GameObject> exitDialog;        // the open dialog
    bool isDialogOpen = false;

    void awake() override { Instance = this; }
    void update() override;

    // What a press of the back key does; public for scene actions and tests.
    void onBackKey();
};

}  // namespace Trellis
