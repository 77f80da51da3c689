#pragma once
// The older flow's table of scene names and keys (start-up splash, simple menu, disco level). Its
// scene names differ in letter case from the shell's ("Gameplay", not "GamePlay"): each caller
// opens the scene of its own table. Each key carries the default its readers get while it is
// absent; the first-run initialisation writes the values a fresh install starts from.
#include <string>

#include "shell/settings/PrefKey.h"

class GameConstants {
public:
    static inline const std::string Splash = "Splash";
    static inline const std::string MainMenu = "MainMenu";
    static inline const std::string Gameplay = "Gameplay";
    static inline const std::string Forest = "Forest";
    static inline const std::string Disco = "Disco";
    static constexpr int TotalLevels = 9;
    static constexpr float FightDistance = 0.75f;

    static constexpr Trellis::PrefKey<int> FirstTime{"FirstTime", 0};  // only its presence counts
    static constexpr Trellis::PrefKey<int> CurrentLevel{"CurrentLevel", 0};
    // A count, not an index; absent (never initialised) opens no level.
    static constexpr Trellis::PrefKey<int> LevelsUnlocked{"LevelsUnlocked", 0};
    static constexpr Trellis::PrefKey<int> CashKey{"CashKey", 0};
    static constexpr Trellis::PrefKey<int> Sound{"Sound", 1};
    static constexpr Trellis::PrefKey<int> Music{"Music", 1};

    // First-run initialisation of the older key set; does nothing once "FirstTime" exists. Run by
    // both launch scenes (the splash and the start-up loading scene).
    static void SetPrefs();
};
