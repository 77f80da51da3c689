#include "shell/flow/ShellCalls.h"

#include "platform/runtime/Engine.h"
#include "platform/core/Registry.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

void loadThroughLoadingScene(const std::string& target) {
    engine::prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, target);
    engine::scenes().loadScene(PrefsConstants::LOADING_SCENE_NAME());
}

void playButtonClickSound() { engine::callOnInstance("SoundManager", "playButtonClickSound"); }

void postAnalyticsEvent(std::string_view gameEvent, int value, std::string_view eventParameter) {
    std::string line(gameEvent);
    line += ' ';
    line += std::to_string(value);
    line += ' ';
    line += eventParameter;
    engine::callOnInstance("FlurryEventsHandler", "PostEventLine", line);
}

}  // namespace Trellis
