/*
 * Switches level sectors by index. Entering and leaving both look the object up through sector(),
 * which reports a bad index, so a wrong trigger changes nothing. Entering does not switch the
 * previous sector off, so several can be on together until each is left.
 */
#include "ui/screen/PerformanceHandler.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(PerformanceHandler)
void PerformanceHandler::bind(engine::ClassBuilder<PerformanceHandler>& b) {
    b.field("environmentSectors", &PerformanceHandler::environmentSectors)
        .field("lastEnteredSector", &PerformanceHandler::lastEnteredSector);
    b.op("enteredInSector", &PerformanceHandler::enteredInSector)
        .op("exitSector", static_cast<void (PerformanceHandler::*)()>(&PerformanceHandler::exitSector))
        .op("exitSectorIndex", static_cast<void (PerformanceHandler::*)(int)>(&PerformanceHandler::exitSector))
        .op("sectorsSetActive", &PerformanceHandler::sectorsSetActive);
}

// The range is tested before the vector is indexed. With 3 sectors, 0 to 2 are valid, and -1 or 3
// gives null.
engine::GameObject* PerformanceHandler::sector(int sectorIndex) {
    const int count = static_cast<int>(environmentSectors.size());
    engine::GameObject* o =
        sectorIndex >= 0 && sectorIndex < count ? environmentSectors[sectorIndex].sectorObject.get() : nullptr;
    if (!o)
        engine::log().error("PerformanceHandler on '" + gameObject()->path() + "': sector " +
                            std::to_string(sectorIndex) +
                            (sectorIndex >= 0 && sectorIndex < count ? " has no sectorObject"
                                                                     : " is not one of the " + std::to_string(count) +
                                                                           " sectors") +
                            "; nothing switched");
    return o;
}

void PerformanceHandler::enteredInSector(int sectorIndex) {
    if (engine::GameObject* o = sector(sectorIndex)) {
        o->setActive(true);
        // Recorded only after a successful switch, so a bad index never becomes the one
        // exitSector() uses.
        lastEnteredSector = sectorIndex;
    }
}

// The index is kept after leaving, so a second call switches the same sector off again.
void PerformanceHandler::exitSector() { exitSector(lastEnteredSector); }

void PerformanceHandler::exitSector(int sectorIndex) {
    if (engine::GameObject* o = sector(sectorIndex)) o->setActive(false);
}

// Entries without an object are skipped without an error, and lastEnteredSector stays as it was.
void PerformanceHandler::sectorsSetActive(bool boolean) {
    for (EnvironmentSectors& s : environmentSectors)
        if (s.sectorObject) s.sectorObject->setActive(boolean);
}
