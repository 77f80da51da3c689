#pragma once
// The exit dialog the back key opens: from the main menu its Yes quits the game, from anywhere
// else it goes to the main menu; No closes it and sets the time scale back.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class ExitDialogButtonHandler : public engine::Component {
    TRELLIS_CLASS(ExitDialogButtonHandler)
public:
    enum class ExitDialogScene { MainMenu = 0, OtherScene = 1 };

    engine::Ref<engine::Text> mainText;  // the dialog's question
    ExitDialogScene exitDialogScene = ExitDialogScene::MainMenu;

    void start() override;

    void ExitNoPressed();
    void ExitYesPressed();
    // Set by the back-key handler on a dialog it just opened; a number outside 0..1 is logged and
    // taken as OtherScene, which never quits.
    void SetExitDialogScene(int scene);

    // What every exit dialog's No does: resumed time scale, `dialog` destroyed, click, and the
    // back-key handler told the dialog is closed.
    static void closeDialog(engine::GameObject& dialog);
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::ExitDialogButtonHandler::ExitDialogScene, "MainMenu", "OtherScene")
