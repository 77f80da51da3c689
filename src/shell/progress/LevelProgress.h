#pragma once
// Saved level progress and its rules, in one place: the highest unlocked level
// ("UnlockedLevelsCount", a 0-based index: level i is playable when i is not above it), the level
// the gameplay scene is to play ("SelectedLevel"), the number of levels ("TotalLevels", written by
// level selection from its list, which holds exactly the gameplay scene's levels), the rules of a
// completed level and of unlocking by rewarded videos. Nothing else writes these keys.
namespace Trellis {

class LevelProgress {
public:
    static int unlockedCount();
    static bool isUnlocked(int level) { return level <= unlockedCount(); }
    static int selectedLevel();
    static int totalLevels();
    // Level selection's count of levels; a negative count is stored as 0.
    static void setTotalLevels(int count);

    // Stores the level to play. A level outside 0 .. totalLevels - 1 is refused with a logged
    // error (false): the gameplay scene would have no such level to play.
    static bool selectLevel(int level);
    // Level selection's visit starts over from level 0.
    static void resetSelection();
    // The next-level button: the selected level + 1, clamped to 0 .. levelCount - 1 (level 0 when
    // there are no levels), stored and returned. On the last level that replays the last level.
    static int selectNextLevel(int levelCount);

    // The highest unlocked level after completing `completed`: one more when `completed` was the
    // highest unlocked and the new count stays within `total`; otherwise unchanged (a replay of an
    // earlier level unlocks nothing).
    static int unlockedAfterCompleting(int completed, int unlocked, int total);
    // The selected level was completed: the unlock rule above on the stored values, and the coins
    // reward through the wallet (a negative reward is refused there). Returns whether it unlocked.
    static bool levelCompleted(int coinsReward);

    // Rewarded videos still to watch for `level`; `videosPerLevel` (the selection screen's) until
    // the first one is watched.
    static int videosLeft(int level, int videosPerLevel);
    struct VideoReward {
        bool counted = false;   // the video counted for `level`
        bool unlocked = false;  // and it was the last one: `level` is unlocked now
    };
    // A rewarded video for `level` was watched to the end. Only the level right after the highest
    // unlocked one counts videos (the reward listener may fire for a later ad while another level
    // is shown), and never one past the level count.
    static VideoReward videoWatched(int level, int videosPerLevel);
};

}  // namespace Trellis
