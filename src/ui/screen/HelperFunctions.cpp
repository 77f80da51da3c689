/*
 * Lists an object's direct children in a vector of fixed length, with the kept ones packed at the
 * front.
 */
#include "ui/screen/HelperFunctions.h"

#include "platform/core/GameObject.h"

namespace Trellis::Utilities {

std::vector<engine::GameObject*> HelperFunctions::getChilds(const engine::GameObject* getChildsOfObj,
                                                            bool includeInActive) {
    if (!getChildsOfObj) return {};
    const auto& children = getChildsOfObj->children();
    // Callers must expect null entries: three children with the middle one inactive give first,
    // third, null.
    std::vector<engine::GameObject*> out(children.size(), nullptr);
    std::size_t next = 0;
    for (engine::GameObject* child : children)
        if (includeInActive || child->activeSelf()) out[next++] = child;
    return out;
}

}  // namespace Trellis::Utilities
