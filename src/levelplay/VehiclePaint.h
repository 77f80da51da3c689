#pragma once
// The paint of a vehicle model: the colour of its body material. Headless a model is nothing but
// this colour, which the garage reads at start and changes when a swatch is chosen.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

class VehiclePaint : public engine::Component {
    TRELLIS_CLASS(VehiclePaint)
public:
    engine::Color color;
};
