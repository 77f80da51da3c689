#pragma once
// The result scene: shows the success or the failure screen of the level just ended and offers
// next level, restart and home. The next level on the last level replays the last level.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

class GameCompleteButtonHandler : public engine::Component {
    TRELLIS_CLASS(GameCompleteButtonHandler)
public:
    // How the last level ended, as the level controller's levelCompleteStatus numbers it
    // (0 Successful, 1 Fail). The shell doesn't link the level controller, so the program that
    // links both sets the source; unset reads 0, the controller's own initial value.
    static inline std::function<int()> levelCompleteStatusSource;

    int totalLevels = PrefsConstants::TOTAL_LEVELS.fallback;  // "TotalLevels" when created
    engine::Ref<engine::GameObject> levelCompleteScreen;
    engine::Ref<engine::GameObject> levelFailedScreen;

    void awake() override;
    void start() override;

    void NextLevelBtnClicked();
    void RestartBtnClicked();
    void BackToHomeBtnClicked();
};

}  // namespace Trellis
