#pragma once
// The objective text of the level shown in level selection.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class ObjectiveOnLevelSelection : public engine::Component {
    TRELLIS_CLASS(ObjectiveOnLevelSelection)
public:
    static inline engine::Ref<ObjectiveOnLevelSelection> Instance;

    engine::Ref<engine::Text> levelObjectiveText;
    std::vector<std::string> levelObjectives;  // one per level

    void awake() override { Instance = this; }
    // Shows entry `index`; an index the list doesn't have is logged and leaves the text alone.
    void Textindex(int index);
};
