#pragma once
// A line of interface text. Headless a widget is its state, which scripts and the transcript read.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class Text : public Component {
    TRELLIS_CLASS(Text)
public:
    std::string text;
    Color color;
    void SetText(std::string value) { text = std::move(value); }
    void SetEnabled(bool on) { setEnabled(on); }
};

}  // namespace engine
