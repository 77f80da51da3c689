/*
 * Reads and writes typed preference keys through the engine's store, and keeps the one copy of the
 * scene names taken from the settings.
 */
#include "shell/settings/PrefsConstants.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"

namespace Trellis {

const PrefsConstants::Names& PrefsConstants::names() {
    // The order must follow the members of Names: all are strings, so a swapped pair would still
    // compile. Later GameSettings setters don't reach this copy.
    static const Names n{GameSettings::getMainMenuSceneName(),       GameSettings::getLoadingSceneName(),
                         GameSettings::getStartupLoadingSceneName(), GameSettings::getGamePlaySceneName(),
                         GameSettings::getGameCompleteSceneName(),   GameSettings::getLevelSelectionSceneName(),
                         GameSettings::getGarageSceneName()};
    return n;
}

int readPref(const PrefKey<int>& key) { return engine::prefs().getInt(key.name, key.fallback); }
int readPref(const ComposedKey<int>& key) { return engine::prefs().getInt(key.name, key.fallback); }
void writePref(const PrefKey<int>& key, int value) { engine::prefs().setInt(key.name, value); }
void writePref(const ComposedKey<int>& key, int value) { engine::prefs().setInt(key.name, value); }
// fallback() runs on each read, even when the key is present, so a read can be what first loads
// the settings.
std::string readPref(const SceneNameKey& key) { return engine::prefs().getString(key.name, key.fallback()); }
void writePref(const SceneNameKey& key, std::string_view value) { engine::prefs().setString(key.name, value); }

}  // namespace Trellis
