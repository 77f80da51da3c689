#pragma once
// Optional scene references: a screen's panels, buttons and dialogs are scene content, and one the
// scene leaves unset (or an object already destroyed) is skipped rather than dereferenced.
#include "platform/core/GameObject.h"

namespace Trellis {

inline void setActive(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->setActive(on);
}

}  // namespace Trellis
