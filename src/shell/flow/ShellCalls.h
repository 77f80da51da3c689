#pragma once
// The shell's calls out of a scene: the hand-off to the loading scene, and the long-lived objects
// of layers above (sound manager, analytics facade), reached through their ports and skipped
// while nobody provides them.
#include <string>

#include "ports/Analytics.h"

namespace Trellis {

// Writes the target to "SceneToLoad" and opens the loading scene, which opens the target.
void loadThroughLoadingScene(const std::string& target);

// The sound manager's button click; nothing when there is no sound manager.
void playButtonClickSound();

// An analytics event about the level being played, valued with its 1-based number ("SelectedLevel"
// + 1); nothing when there is no analytics facade.
void postCurrentLevelEvent(ports::GameEvent gameEvent, ports::EventParameter eventParameter);

}  // namespace Trellis
