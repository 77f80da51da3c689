#pragma once
// Interface widgets as components. Headless there is nothing to draw: a widget is its state,
// which input scripts press and the transcript reads.
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Registry.h"

namespace engine {

class Text : public Component {
    TRELLIS_CLASS(Text)
public:
    std::string text;
    Color color;
    void SetText(std::string value) { text = std::move(value); }
};

class Slider : public Component {
    TRELLIS_CLASS(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    float value() const { return value_; }
    // Clamped to [minValue, maxValue], as a slider does.
    void setValue(float v);
    void SetValue(float v) { setValue(v); }

private:
    float value_ = 0;
};

class Button : public Component {
    TRELLIS_CLASS(Button)
public:
    bool interactable = true;
    ActionList onClick;
    // A press on an inactive or non-interactable button does nothing; returns whether it ran.
    bool press();
    void SetInteractable(bool on) { interactable = on; }
};

}  // namespace engine
