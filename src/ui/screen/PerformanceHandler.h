#pragma once
// Switches level sectors on and off to save rendering work: level triggers enter and leave
// sectors, the opening animation switches them all on. Scene-bound: each new one replaces Instance.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ui/screen/EnvironmentSectors.h"

class PerformanceHandler : public engine::Component {
    TRELLIS_CLASS(PerformanceHandler)
public:
    static inline engine::Ref<PerformanceHandler> Instance;

    std::vector<EnvironmentSectors> environmentSectors;
    int lastEnteredSector = 0;  // 0 before any sector was entered

    void awake() override { Instance = this; }

    void enteredInSector(int sectorIndex);
    void exitSector();                // the last entered sector
    void exitSector(int sectorIndex);  // scene actions: "exitSectorIndex"
    void sectorsSetActive(bool boolean);

private:
    // Null, with a logged error naming the index, when there is no such sector or it has no object.
    engine::GameObject* sector(int sectorIndex);
};
