#pragma once
// A line of interface text. Headless a widget is its state, which scripts and the transcript read.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class Text : public Component {
    TRELLIS_CLASS(Text)
public:
    std::string text;
    Color color;
    // In canvas units; 0 lets the window choose by where the text sits (a title, a label).
    float fontSize = 0;
    TextAlignment alignment = TextAlignment::Center;
    void SetText(std::string value) { text = std::move(value); }
    void SetEnabled(bool on) { setEnabled(on); }
};

}  // namespace engine

TRELLIS_ENUM(engine::TextAlignment, "Left", "Center", "Right")
