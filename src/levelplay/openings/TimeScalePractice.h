#pragma once
// A developer aid: key U makes the game run four times faster (again for sixteen, ...), key I
// puts it back to normal speed. The engine refuses a scale past its limit and keeps the last one.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class TimeScalePractice : public engine::Component {
    TRELLIS_CLASS(TimeScalePractice)
public:
    void update() override;
};
