#pragma once
// The names the shell spells preference keys and scenes with. Scene names are copied from the
// settings asset the first time any of them is asked for and stay fixed for the rest of the run.
// Each key carries the default its readers get while it is absent (PrefKey.h): one per key.
#include <string>
#include <string_view>

#include "shell/settings/PrefKey.h"

namespace Trellis {

class PrefsConstants {
public:
    static const std::string& MAIN_MENU_SCENE_NAME() { return names().mainMenu; }
    static const std::string& LOADING_SCENE_NAME() { return names().loading; }
    static const std::string& START_UP_LOADING_SCENE_NAME() { return names().startupLoading; }
    static const std::string& GAMEPLAY_SCENE_NAME() { return names().gamePlay; }
    static const std::string& GAME_COMPLETE_SCENE_NAME() { return names().gameComplete; }
    static const std::string& LEVEL_SELECTION_SCENE_NAME() { return names().levelSelection; }
    static const std::string& GARAGE_SCENE_NAME() { return names().garage; }

    // The 0-based index of the highest unlocked level (level progress is its writer).
    static constexpr PrefKey<int> UNLOCKED_LEVELS_COUNT{"UnlockedLevelsCount", 0};
    static constexpr PrefKey<int> SELECTED_LEVEL{"SelectedLevel", 0};
    // Written by level selection from its level list on every visit; the default serves a
    // gameplay scene opened without a visit (a development launch, a test).
    static constexpr PrefKey<int> TOTAL_LEVELS{"TotalLevels", 11};
    static constexpr PrefKey<int> FREE_MODE{"FreeMode", 0};
    // -1: no level started from level selection yet, so "the level after the last played" is 0.
    static constexpr PrefKey<int> LAST_PLAYED_LEVEL{"LastPlayedLevel", -1};
    static constexpr PrefKey<int> STARTING_ANIM{"StartingAnim", 0};            // + level index
    static constexpr PrefKey<int> UNLOCED_LEVEl{"UnlockedLevel", 0};          // + scene name + number
    static constexpr PrefKey<int> SELECTED_LEVEL_DETAIL{"SelectedLevelDetail", 0};
    // + level index. No fixed default: a level not yet counted has the selection screen's
    // videosCountToUnlockLevel still to watch (LevelProgress::videosLeft).
    static constexpr std::string_view AD_COUNTER = "AdCounter";
    static constexpr PrefKey<int> SELECTED_VEHICLE{"SelectedVehicle", 0};
    static constexpr PrefKey<int> UNLOCKED_VEHICLE{"UnlockedVehicle", 0};     // + vehicle index
    static constexpr PrefKey<int> VEHICLE_COLOR_PREF{"VehicleColorPref", 0};  // + colour index
    static constexpr SceneNameKey AFTER_LOADING_SCENE_NAME{"SceneToLoad", &MAIN_MENU_SCENE_NAME};
    // The coin balance; the wallet (progress/Wallet.h) is its only writer.
    static constexpr PrefKey<int> TOTAL_COINS{"TotalCoins", 0};
    static constexpr PrefKey<int> RATE_US_DIALOG_COUNT{"RateUsDialogCount", 0};
    static constexpr PrefKey<int> SETTINGS_HANDLER{"SettingsHandler", 1};     // + audio key name
    static constexpr PrefKey<int> WELCOME_BONUS_CLAIMED{"WelcomeBonusClaimed", 0};
    // Read and written only by the loading scene.
    static constexpr PrefKey<int> LEVEL_SELECTION_COUNT{"LevelSelectionCount", 0};
    // The developer screenshot tool's running picture number: the last one written.
    static constexpr PrefKey<int> IMAGE_NAME{"ImageName", 0};

    // A composite key: the prefix followed by the decimal index, no separator, no leading zeros
    // ("UnlockedVehicle" and 10 give "UnlockedVehicle10").
    static std::string key(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }

private:
    struct Names {
        std::string mainMenu, loading, startupLoading, gamePlay, gameComplete, levelSelection, garage;
    };
    static const Names& names();
};

}  // namespace Trellis
