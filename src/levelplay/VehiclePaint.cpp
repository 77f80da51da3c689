/*
 * Registers the paint component and binds its colour field by name.
 */
#include "levelplay/VehiclePaint.h"

TRELLIS_REGISTER(VehiclePaint)
void VehiclePaint::bind(engine::ClassBuilder<VehiclePaint>& b) { b.field("color", &VehiclePaint::color); }
