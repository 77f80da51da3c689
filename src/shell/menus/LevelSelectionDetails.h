#pragma once
// A data asset describing levels by scene for selection screens that list levels that way: each
// entry's unlock flag lives under "UnlockedLevel" + scene name + level number. The present
// selection scene pages with LevelManager instead; the level controller only holds a reference.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Sprite.h"
#include "shell/settings/PrefKey.h"

enum class Scene_Name { Gameplay = 0, Arabian_City = 1, Snow = 2, Sea_2 = 3 };
TRELLIS_ENUM(Scene_Name, "Gameplay", "Arabian_City", "Snow", "Sea_2")

struct LevelsDetails {
    Scene_Name scene_Name = Scene_Name::Gameplay;
    int levelNo = 0;
    engine::Sprite* levelSprite = nullptr;
    std::string objective;
    static void bind(engine::RecordBuilder<LevelsDetails>& b);
};

class LevelSelectionDetails : public engine::Asset {
    TRELLIS_CLASS(LevelSelectionDetails)
public:
    int selectedLevelDetail = 0;
    bool isToShowObjective = false;
    std::vector<LevelsDetails> levelsDetails;

    // "UnlockedLevel" + the entry's scene name + its level number ("UnlockedLevelGameplay3").
    std::string unlockKey(int index) const;
    // An index the list doesn't have is logged; unlockLevel then writes nothing and
    // isUnlockedLevel answers false.
    void unlockLevel(int index);
    bool isUnlockedLevel(int index) const;
    // The entry at "SelectedLevelDetail"; null (logged) when the list has no such entry.
    const LevelsDetails* getCurrentLevelDetail() const;
    // Whether the entry after "LastPlayedLevel" (0 after the last entry) is unlocked.
    bool isUnlockedLastToNextPlayedLevel() const;
    // Selects that entry when it is unlocked and returns the selected index.
    int setLastToNextLevel();

private:
    Trellis::ComposedKey<int> unlockFlag(int index) const;
    int nextAfterLastPlayed() const;
    bool validIndex(int index, const char* operation) const;
};
