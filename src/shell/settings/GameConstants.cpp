#include "shell/settings/GameConstants.h"

#include "platform/runtime/Engine.h"

using Trellis::writePref;

void GameConstants::SetPrefs() {
    if (engine::prefs().hasKey(FirstTime)) return;
    writePref(CurrentLevel, 0);
    writePref(LevelsUnlocked, 1);
    writePref(CashKey, 0);
    writePref(Sound, 1);
    writePref(Music, 1);
    // Written last: a run killed half-way through initialises again at the next start.
    writePref(FirstTime, 1);
}
