#pragma once
// One part of a level that can be switched off while the player is elsewhere.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

struct EnvironmentSectors {
    std::string desc;  // for the authors
    engine::Ref<engine::GameObject> sectorObject;
    static void bind(engine::RecordBuilder<EnvironmentSectors>& b);
};
