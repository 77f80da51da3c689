#pragma once
// Moves its object straight to PositionToMove over `speed` seconds of game time, facing it, from
// the first frame on; the move eases out (quadratic), as the tweening library's default does.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"

class RunToDirection : public engine::Component {
    TRELLIS_CLASS(RunToDirection)
public:
    engine::Ref<engine::GameObject> PositionToMove;
    float speed = 1;  // the move's duration in seconds

    void start() override;

private:
    engine::Routine move(engine::Vec3 from, engine::Vec3 to);
};
