#pragma once
// Small helpers shared by level components.
#include <vector>

namespace engine {
class GameObject;
}

namespace Trellis::Utilities {

class HelperFunctions {
public:
    // As many entries as the object has direct children: those that are active themselves (all of
    // them with includeInActive), in child order, from the start; the rest stay null. A null
    // object gives an empty list.
    static std::vector<engine::GameObject*> getChilds(const engine::GameObject* getChildsOfObj, bool includeInActive);
};

}  // namespace Trellis::Utilities
