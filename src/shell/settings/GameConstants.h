#pragma once
// The older flow's table of scene names and keys (start-up splash, simple menu, disco level). Its
// scene names differ in letter case from the shell's ("Gameplay", not "GamePlay"): each caller
// opens the scene of its own table.
#include <string>

class GameConstants {
public:
    static inline const std::string Splash = "Splash";
    static inline const std::string MainMenu = "MainMenu";
    static inline const std::string Gameplay = "Gameplay";
    static inline const std::string Forest = "Forest";
    static inline const std::string Disco = "Disco";
    static constexpr int TotalLevels = 9;
    static constexpr float FightDistance = 0.75f;

    static constexpr const char* FirstTime = "FirstTime";
    static constexpr const char* CurrentLevel = "CurrentLevel";
    static constexpr const char* LevelsUnlocked = "LevelsUnlocked";
    static constexpr const char* CashKey = "CashKey";
    static constexpr const char* Sound = "Sound";
    static constexpr const char* Music = "Music";

    // First-run initialisation of the older key set; does nothing once "FirstTime" exists.
    static void SetPrefs();
};
