/*
 * Decides whether a canvas object takes part in adaptation, by component or by exact name, so
 * renaming a canvas that has no component unmarks it.
 */
#include "ui/screen/CanvasResolutionMarker.h"

#include "platform/core/GameObject.h"

TRELLIS_REGISTER(CanvasResolutionMarker)
void CanvasResolutionMarker::bind(engine::ClassBuilder<CanvasResolutionMarker>&) {}

bool CanvasResolutionMarker::isMarked(const engine::GameObject& canvasObject) {
    return canvasObject.getComponent<CanvasResolutionMarker>() || canvasObject.name() == "Canvas(Portrait)" ||
           canvasObject.name() == "Canvas(Landscape)";
}
