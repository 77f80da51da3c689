#pragma once
// The level pager of level selection: one level at a time with its picture and number, paging,
// the lock of locked levels, the start button of unlocked ones, and the rewarded-video unlock of
// the level right after the highest unlocked one. Progress lives in the preference store.
#include <vector>

#include "platform/core/Component.h"
#include "platform/widgets/Image.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class LevelManager : public engine::Component {
    TRELLIS_CLASS(LevelManager)
public:
    // The pager of the open scene, set when it is created.
    static inline engine::Ref<LevelManager> Instance;

    engine::Ref<engine::GameObject> StartBtn;
    engine::Ref<engine::Image> levelImage;
    engine::Ref<engine::GameObject> lockImage;
    engine::Ref<engine::Text> lvlNo;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> PrevBtn;
    engine::Ref<engine::GameObject> watchVideoBtn;  // its child text carries the caption
    int videosCountToUnlockLevel = 0;               // scene content
    std::vector<engine::Sprite*> levelsArray;       // one picture per level
    int currentIndex = 0;

    // "UnlockedLevelsCount": the 0-based index of the highest unlocked level. Level progress
    // (progress/LevelProgress.h) keeps it and the video count; the pager only reads them.
    static int UnlockedLevelsCount();
    // "AdCounter" + currentIndex: videos still to watch for the shown level.
    int RemainigAdVideos() const;

    void awake() override { Instance = this; }
    void start() override;

    void next();
    void prev();
    void selectLevel();
    void watchVideoBtnClicked();
    // A rewarded video for the shown level was watched to the end; it counts only while the shown
    // level is the one right after the highest unlocked.
    void levelUnlockByVideo();

    void showSelectedLevel();
    void updateAdText();
    // The level shown first: the highest unlocked, or once all are unlocked the one after the
    // last played (wrapping to 0).
    static int firstLevelToShow(int unlocked, int levelCount, int lastPlayed);

private:
    int levelCount() const { return static_cast<int>(levelsArray.size()); }
    void refreshPagingButtons();
};

}  // namespace Trellis
