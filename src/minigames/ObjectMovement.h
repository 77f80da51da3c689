#pragma once
// Puts one of several objects at its marked place and shows it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct Entries {
    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<engine::GameObject> transform;  // its place
    static void bind(engine::RecordBuilder<Entries>& b);
};

class ObjectMovement : public engine::Component {
    TRELLIS_CLASS(ObjectMovement)
public:
    std::vector<Entries> values;
    void setPositionAtIndex(int index);
};
