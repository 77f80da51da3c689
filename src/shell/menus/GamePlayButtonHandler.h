#pragma once
// The gameplay scene's pause, resume, restart and home buttons. Pausing slows the game to the
// paused time scale and silences it; resume, restart and home set both back.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

class GamePlayButtonHandler : public engine::Component {
    TRELLIS_CLASS(GamePlayButtonHandler)
public:
    engine::Ref<engine::GameObject> pauseScreen;
    int totalLevels = PrefsConstants::TOTAL_LEVELS.fallback;  // "TotalLevels" when created; not used further

    void awake() override;

    void PauseBtnClicked();
    void ResumeBtnClicked();
    void RestartBtnClicked();
    void BackToHomeBtnClicked();

private:
    void showPauseScreen(bool on);
};

}  // namespace Trellis
