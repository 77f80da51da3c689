#pragma once
// One part of a level that can be switched off while the player is elsewhere.
#include <string>

#include "platform/GameObject.h"
#include "platform/Registry.h"

struct EnvironmentSectors {
    std::string desc;  // for the authors
    engine::Ref<engine::GameObject> sectorObject;
    static void bind(engine::RecordBuilder<EnvironmentSectors>& b);
};
