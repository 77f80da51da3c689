#pragma once
// The shell's calls out of a scene: the hand-off to the loading scene, and the long-lived objects
// of layers above (sound manager, analytics facade), reached by class name and skipped while absent.
#include <string>
#include <string_view>

namespace Trellis {

// Writes the target to "SceneToLoad" and opens the loading scene, which opens the target.
void loadThroughLoadingScene(const std::string& target);

// The sound manager's button click; nothing when there is no sound manager.
void playButtonClickSound();

// An analytics event with its value and parameter name. The facade's operations take one argument,
// so the three travel as one line "Event value Parameter" (names never hold spaces) to
// FlurryEventsHandler.PostEventLine; skipped while the facade is absent.
void postAnalyticsEvent(std::string_view gameEvent, int value, std::string_view eventParameter);

}  // namespace Trellis
