/*
 * Keeps a level's unlock flag and the selected level in the preference store, with the asset's own
 * list deciding which indexes exist. A list index is turned into a stored key by way of the
 * entry's scene name and level number, so flags follow the entry's content and not its position.
 * Moving to the next level reads the last played index, checks that level's flag and then records
 * it as selected. Index checks come before list access, since the key builder itself makes none.
 */
#include "shell/menus/LevelSelectionDetails.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/PrefsConstants.h"

using Trellis::PrefsConstants;

void LevelsDetails::bind(engine::RecordBuilder<LevelsDetails>& b) {
    b.field("scene_Name", &LevelsDetails::scene_Name)
        .field("levelNo", &LevelsDetails::levelNo)
        .field("levelSprite", &LevelsDetails::levelSprite)
        .field("objective", &LevelsDetails::objective);
}

TRELLIS_REGISTER(LevelSelectionDetails)
void LevelSelectionDetails::bind(engine::ClassBuilder<LevelSelectionDetails>& b) {
    b.field("selectedLevelDetail", &LevelSelectionDetails::selectedLevelDetail)
        .field("isToShowObjective", &LevelSelectionDetails::isToShowObjective)
        .field("levelsDetails", &LevelSelectionDetails::levelsDetails);
    b.op("unlockLevel", &LevelSelectionDetails::unlockLevel).op("setLastToNextLevel", &LevelSelectionDetails::setLastToNextLevel);
}

bool LevelSelectionDetails::validIndex(int index, const char* operation) const {
    if (index >= 0 && index < static_cast<int>(levelsDetails.size())) return true;
    engine::log().error(std::string("LevelSelectionDetails.") + operation + ": no entry " + std::to_string(index) + " (" +
                        std::to_string(levelsDetails.size()) + " entries)");
    return false;
}

// The index must already be in range; unlockFlag reads the list without checking.
std::string LevelSelectionDetails::unlockKey(int index) const {
    return unlockFlag(index).name;
}

// The enumerator's value indexes the name table, so the names must stay in the order of the
// values. An entry with Snow (2) and level 3 adds "Snow3" to the key. Changing a name or level
// number leads to a different flag, and earlier progress stays under the old one.
Trellis::ComposedKey<int> LevelSelectionDetails::unlockFlag(int index) const {
    const LevelsDetails& entry = levelsDetails[static_cast<std::size_t>(index)];
    const auto names = engine::EnumNames<Scene_Name>::names();
    return PrefsConstants::UNLOCED_LEVEl.at(std::string(names[static_cast<std::size_t>(entry.scene_Name)]) +
                                            std::to_string(entry.levelNo));
}

void LevelSelectionDetails::unlockLevel(int index) {
    if (!validIndex(index, "unlockLevel")) return;
    Trellis::writePref(unlockFlag(index), 1);
}

bool LevelSelectionDetails::isUnlockedLevel(int index) const {
    if (!validIndex(index, "isUnlockedLevel")) return false;
    return Trellis::readPref(unlockFlag(index)) == 1;
}

// The pointer goes into levelsDetails, so it is good only until that vector changes.
const LevelsDetails* LevelSelectionDetails::getCurrentLevelDetail() const {
    const int index = Trellis::readPref(PrefsConstants::SELECTED_LEVEL_DETAIL);
    return validIndex(index, "getCurrentLevelDetail") ? &levelsDetails[static_cast<std::size_t>(index)] : nullptr;
}

// With 4 entries, last played 1 gives 2, and last played 3 gives 4, which equals the size and
// wraps to 0. A larger stored value is passed on as it is and refused later by validIndex.
int LevelSelectionDetails::nextAfterLastPlayed() const {
    const int next = Trellis::readPref(PrefsConstants::LAST_PLAYED_LEVEL) + 1;
    return next == static_cast<int>(levelsDetails.size()) ? 0 : next;
}

bool LevelSelectionDetails::isUnlockedLastToNextPlayedLevel() const { return isUnlockedLevel(nextAfterLastPlayed()); }

int LevelSelectionDetails::setLastToNextLevel() {
    // A locked next level leaves both the field and the stored selection unchanged.
    if (!isUnlockedLastToNextPlayedLevel()) return Trellis::readPref(PrefsConstants::SELECTED_LEVEL_DETAIL);
    selectedLevelDetail = nextAfterLastPlayed();
    Trellis::writePref(PrefsConstants::SELECTED_LEVEL_DETAIL, selectedLevelDetail);
    return selectedLevelDetail;
}
