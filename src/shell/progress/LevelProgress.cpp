/*
 * Applies the level selection and unlocking rules straight to the preference store, holding no
 * state between calls. Two routes raise the unlocked index: finishing the highest unlocked level,
 * or watching enough videos for the one after it. Finishing a level also pays its coins through
 * the wallet.
 */
#include "shell/progress/LevelProgress.h"

#include <algorithm>
#include <string>

#include "platform/runtime/Engine.h"
#include "shell/progress/Wallet.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

int LevelProgress::unlockedCount() { return readPref(PrefsConstants::UNLOCKED_LEVELS_COUNT); }
int LevelProgress::selectedLevel() { return readPref(PrefsConstants::SELECTED_LEVEL); }
int LevelProgress::totalLevels() { return readPref(PrefsConstants::TOTAL_LEVELS); }
void LevelProgress::setTotalLevels(int count) { writePref(PrefsConstants::TOTAL_LEVELS, std::max(count, 0)); }

bool LevelProgress::selectLevel(int level) {
    const int total = totalLevels();
    if (level < 0 || level >= total) {
        engine::log().error("LevelProgress: level " + std::to_string(level) + " is outside the " + std::to_string(total) +
                            " levels; not selected");
        return false;
    }
    writePref(PrefsConstants::SELECTED_LEVEL, level);
    return true;
}

void LevelProgress::resetSelection() { writePref(PrefsConstants::SELECTED_LEVEL, 0); }

// Bounded by the caller's levelCount, not by the stored total that selectLevel checks. With 5
// levels, 2 gives 3, 4 stays 4 and a stored -7 gives 0.
int LevelProgress::selectNextLevel(int levelCount) {
    const int last = std::max(levelCount - 1, 0);
    const int selected = selectedLevel();
    // Compared before adding, so a stored INT_MAX can't wrap.
    const int next = selected >= last ? last : std::max(selected + 1, 0);
    writePref(PrefsConstants::SELECTED_LEVEL, next);
    return next;
}

// With total 11 and unlocked 3, completing 3 gives 4, while completing 2 leaves 3.
int LevelProgress::unlockedAfterCompleting(int completed, int unlocked, int total) {
    if (completed != unlocked || unlocked >= total) return unlocked;
    return unlocked + 1;
}

bool LevelProgress::levelCompleted(int coinsReward) {
    const int unlocked = unlockedCount();
    const int after = unlockedAfterCompleting(selectedLevel(), unlocked, totalLevels());
    // Written before the wallet call, whose listeners run inside it and so already see the new
    // unlock.
    if (after != unlocked) writePref(PrefsConstants::UNLOCKED_LEVELS_COUNT, after);
    Wallet::add(coinsReward);
    return after != unlocked;
}

int LevelProgress::videosLeft(int level, int videosPerLevel) {
    return engine::prefs().getInt(PrefsConstants::key(PrefsConstants::AD_COUNTER, level), videosPerLevel);
}

LevelProgress::VideoReward LevelProgress::videoWatched(int level, int videosPerLevel) {
    // Widened: a hand-edited count at the top of the int range must not wrap into a match.
    if (static_cast<long long>(level) != static_cast<long long>(unlockedCount()) + 1 || level >= totalLevels()) return {};
    const int left = videosLeft(level, videosPerLevel) - 1;
    engine::prefs().setInt(PrefsConstants::key(PrefsConstants::AD_COUNTER, level), left);
    // With three videos per level the stored count goes 2, 1, 0 and the third video unlocks.
    // Further videos for that level then fail the test above and count for nothing.
    if (left > 0) return {true, false};
    writePref(PrefsConstants::UNLOCKED_LEVELS_COUNT, level);
    return {true, true};
}

}  // namespace Trellis
