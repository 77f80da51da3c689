/*
 * Moves a chosen entry's object to the position and rotation of its marker, then activates it; the
 * other entries are left as they are.
 */
#include "minigames/ObjectMovement.h"

#include "platform/runtime/Engine.h"

void Entries::bind(engine::RecordBuilder<Entries>& b) {
    b.field("gameObject", &Entries::gameObject).field("transform", &Entries::transform);
}

TRELLIS_REGISTER(ObjectMovement)
void ObjectMovement::bind(engine::ClassBuilder<ObjectMovement>& b) {
    b.field("values", &ObjectMovement::values);
    b.op("setPositionAtIndex", &ObjectMovement::setPositionAtIndex);
}

void ObjectMovement::setPositionAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(values.size())) {
        engine::log().error("ObjectMovement on '" + gameObject()->path() + "': there is no entry " + std::to_string(index));
        return;
    }
    const Entries& e = values[static_cast<std::size_t>(index)];
    // An entry lacking its object or its marker is skipped without an error.
    if (!e.gameObject || !e.transform) return;
    e.gameObject->transform().setPosition(e.transform->transform().position());
    e.gameObject->transform().setEulerAngles(e.transform->transform().eulerAngles());
    // Activated last, so the object is not shown at its old place first.
    e.gameObject->setActive(true);
}
