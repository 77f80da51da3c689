/*
 * Puts the objective text for a given level index into a text widget, leaving the previous text in
 * place when the index has no entry.
 */
#include "shell/menus/ObjectiveOnLevelSelection.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(ObjectiveOnLevelSelection)
void ObjectiveOnLevelSelection::bind(engine::ClassBuilder<ObjectiveOnLevelSelection>& b) {
    b.field("levelObjectiveText", &ObjectiveOnLevelSelection::levelObjectiveText)
        .field("levelObjectives", &ObjectiveOnLevelSelection::levelObjectives);
    b.op("Textindex", &ObjectiveOnLevelSelection::Textindex);
}

// Valid indexes are 0 to size - 1, so an empty list refuses every index. The check comes before
// the cast, which would turn a negative index into a huge one.
void ObjectiveOnLevelSelection::Textindex(int index) {
    if (index < 0 || index >= static_cast<int>(levelObjectives.size())) {
        engine::log().error("ObjectiveOnLevelSelection: no objective for level index " + std::to_string(index) + " (" +
                            std::to_string(levelObjectives.size()) + " objectives)");
        return;
    }
    if (levelObjectiveText) levelObjectiveText->SetText(levelObjectives[static_cast<std::size_t>(index)]);
}
