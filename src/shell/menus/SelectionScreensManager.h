#pragma once
// The panels and exits of level selection: the level pager's panel, the game-mode panel with free
// mode (open once enough levels are unlocked, else a notice), and the ways out of the scene.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class SelectionScreensManager : public engine::Component {
    TRELLIS_CLASS(SelectionScreensManager)
public:
    static inline engine::Ref<SelectionScreensManager> Instance;

    int levelToUnlockForFreeMode = 5;
    engine::Ref<engine::GameObject> noticeScreen;  // free mode is still locked
    engine::Ref<engine::GameObject> levelSelectionPanel;
    engine::Ref<engine::GameObject> gameModePanel;

    void awake() override { Instance = this; }
    void start() override;

    void startGamePlay();
    void backToMainMenu();
    void backToGarage();
    void startFreeMode();
    void showLevelSelectionPanel();
    void showGameModePanel();
    void NoticeOkButton();
};

}  // namespace Trellis
