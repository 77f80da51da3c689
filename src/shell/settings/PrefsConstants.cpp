#include "shell/settings/PrefsConstants.h"

#include "shell/settings/GameSettings.h"

namespace Trellis {

const PrefsConstants::Names& PrefsConstants::names() {
    static const Names n{GameSettings::getMainMenuSceneName(),       GameSettings::getLoadingSceneName(),
                         GameSettings::getStartupLoadingSceneName(), GameSettings::getGamePlaySceneName(),
                         GameSettings::getGameCompleteSceneName(),   GameSettings::getLevelSelectionSceneName(),
                         GameSettings::getGarageSceneName()};
    return n;
}

}  // namespace Trellis
