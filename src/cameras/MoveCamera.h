#pragma once
// A camera's follow settings kept with it for the scene's use; it has no behaviour of its own and
// only remembers its own transform.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

class MoveCamera : public engine::Component {
    TRELLIS_CLASS(MoveCamera)
public:
    float distance = 1;
    float upDistance = 1;
    float snappyness = 5;
    engine::Vec3 Offset;
    engine::Ref<engine::GameObject> self;  // its own object, remembered before the first frame

    void start() override { self = gameObject(); }
};
