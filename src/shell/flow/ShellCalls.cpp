/*
 * Gathers the steps that shell screens share when they leave a scene, click or report an event.
 * State passes through the preference store: one key carries the target scene, another the
 * selected level.
 */
#include "shell/flow/ShellCalls.h"

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

void loadThroughLoadingScene(const std::string& target) {
    // Stored before the scene opens, because LoadingManager::start reads this key to learn its
    // target.
    engine::prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, target);
    engine::scenes().loadScene(PrefsConstants::LOADING_SCENE_NAME());
}

void playButtonClickSound() {
    if (auto* sounds = ports::get<ports::Sounds>()) sounds->playButtonClickSound();
}

void postCurrentLevelEvent(ports::GameEvent gameEvent, ports::EventParameter eventParameter) {
    auto* analytics = ports::get<ports::Analytics>();
    if (!analytics) return;
    // Widened: a hand-edited store holding the largest int must not overflow.
    const long long level = engine::prefs().getInt(PrefsConstants::SELECTED_LEVEL, 0);
    analytics->PostEvent(gameEvent, std::to_string(level + 1), eventParameter);
}

}  // namespace Trellis
