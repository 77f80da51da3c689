/*
 * Registers the component and binds its follow settings; self is not bound, as start() fills it.
 */
#include "cameras/MoveCamera.h"

TRELLIS_REGISTER(MoveCamera)
void MoveCamera::bind(engine::ClassBuilder<MoveCamera>& b) {
    b.field("distance", &MoveCamera::distance)
        .field("upDistance", &MoveCamera::upDistance)
        .field("snappyness", &MoveCamera::snappyness)
        .field("Offset", &MoveCamera::Offset);
}
