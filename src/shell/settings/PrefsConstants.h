#pragma once
// The names the shell spells preference keys and scenes with. Scene names are copied from the
// settings asset the first time any of them is asked for and stay fixed for the rest of the run.
#include <string>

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

    static constexpr const char* UNLOCKED_LEVELS_COUNT = "UnlockedLevelsCount";
    static constexpr const char* SELECTED_LEVEL = "SelectedLevel";
    static constexpr const char* TOTAL_LEVELS = "TotalLevels";
    static constexpr const char* FREE_MODE = "FreeMode";
    static constexpr const char* LAST_PLAYED_LEVEL = "LastPlayedLevel";
    static constexpr const char* STARTING_ANIM = "StartingAnim";
    static constexpr const char* UNLOCED_LEVEl = "UnlockedLevel";
    static constexpr const char* SELECTED_LEVEL_DETAIL = "SelectedLevelDetail";
    static constexpr const char* AD_COUNTER = "AdCounter";
    static constexpr const char* SELECTED_VEHICLE = "SelectedVehicle";
    static constexpr const char* UNLOCKED_VEHICLE = "UnlockedVehicle";
    static constexpr const char* VEHICLE_COLOR_PREF = "VehicleColorPref";
    static constexpr const char* AFTER_LOADING_SCENE_NAME = "SceneToLoad";
    static constexpr const char* TOTAL_COINS = "TotalCoins";
    static constexpr const char* RATE_US_DIALOG_COUNT = "RateUsDialogCount";
    static constexpr const char* SETTINGS_HANDLER = "SettingsHandler";
    static constexpr const char* WELCOME_BONUS_CLAIMED = "WelcomeBonusClaimed";
    // Read and written only by the loading scene.
    static constexpr const char* LEVEL_SELECTION_COUNT = "LevelSelectionCount";

    // A composite key: the prefix followed by the decimal index, no separator, no leading zeros
    // ("UnlockedVehicle" and 10 give "UnlockedVehicle10").
    static std::string key(const char* prefix, int index) { return prefix + std::to_string(index); }

private:
    struct Names {
        std::string mainMenu, loading, startupLoading, gamePlay, gameComplete, levelSelection, garage;
    };
    static const Names& names();
};

}  // namespace Trellis
