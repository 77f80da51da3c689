/*
 * Counts the markers still in force when it starts, and either keeps its object across scene loads
 * or withdraws.
 */
#include "ui/sound/StoreDontDestroy.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(StoreDontDestroy)
void StoreDontDestroy::bind(engine::ClassBuilder<StoreDontDestroy>&) {}

void StoreDontDestroy::start() {
    int markers = 0;
    for (StoreDontDestroy* m : engine::world().findObjectsOfType<StoreDontDestroy>())
        if (!m->removed_) ++markers;
    // The count includes this marker, so 1 means it is alone.
    if (markers > 1) {
        removed_ = true;
        engine::world().destroy(this);
        return;
    }
    engine::world().dontDestroyOnLoad(gameObject());
}
