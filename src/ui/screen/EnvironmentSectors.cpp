/*
 * Exposes a sector's note and object under their field names.
 */
#include "ui/screen/EnvironmentSectors.h"

void EnvironmentSectors::bind(engine::RecordBuilder<EnvironmentSectors>& b) {
    b.field("desc", &EnvironmentSectors::desc).field("sectorObject", &EnvironmentSectors::sectorObject);
}
