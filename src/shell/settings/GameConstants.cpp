#include "shell/settings/GameConstants.h"

#include "platform/runtime/Engine.h"

void GameConstants::SetPrefs() {
    engine::Preferences& p = engine::prefs();
    if (p.hasKey(FirstTime)) return;
    p.setInt(CurrentLevel, 0);
    p.setInt(LevelsUnlocked, 1);
    p.setInt(CashKey, 0);
    p.setInt(Sound, 1);
    p.setInt(Music, 1);
    // Written last: a run killed half-way through initialises again at the next start.
    p.setInt(FirstTime, 1);
}
