#include "shell/flow/GameBackHandler.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(GameBackHandler)
void GameBackHandler::bind(engine::ClassBuilder<GameBackHandler>& b) {
    b.field("exitDialogPrefab", &GameBackHandler::exitDialogPrefab)
        .field("exitDialog", &GameBackHandler::exitDialog)
        .field("isDialogOpen", &GameBackHandler::isDialogOpen);
    b.op("onBackKey", &GameBackHandler::onBackKey);
}

namespace {

// The dialog's button handler is a layer above: its exitDialogScene (0 MainMenu, 1 OtherScene) is
// set through its operation, on the new dialog's own component, found by class name.
void setExitDialogScene(engine::GameObject& dialog, int scene) {
    for (auto& c : dialog.components()) {
        const engine::ClassInfo* info = c->classInfo();
        if (!info || info->name != "ExitDialogButtonHandler") continue;
        const engine::OpInfo* op = info->op("SetExitDialogScene");
        if (op && op->arg == engine::ArgKind::Int) op->call(*c, engine::ArgValue{scene});
        return;
    }
    engine::log().error("GameBackHandler: the exit dialog '" + dialog.path() + "' has no ExitDialogButtonHandler");
}

}  // namespace

void GameBackHandler::update() {
    if (engine::input().backKeyDown()) onBackKey();
}

void GameBackHandler::onBackKey() {
    if (isDialogOpen) {
        engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
        if (exitDialog) engine::world().destroy(exitDialog.get());
        exitDialog = nullptr;
        isDialogOpen = false;
        return;
    }
    if (!exitDialogPrefab) {
        // Pausing without a dialog would leave the player no button to resume with.
        engine::log().error("GameBackHandler: no exit dialog template on '" + gameObject()->path() + "'");
        return;
    }
    isDialogOpen = true;
    exitDialog = engine::world().instantiate(*exitDialogPrefab);
    const bool inMainMenu = engine::scenes().activeSceneName() == GameSettings::getMainMenuSceneName();
    setExitDialogScene(*exitDialog, inMainMenu ? 0 : 1);
    engine::engine().setTimeScale(GameSettings::getPausedTimeScale());
}

}  // namespace Trellis
