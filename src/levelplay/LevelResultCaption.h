#pragma once
// The result scene's caption: says whether the last level was won or lost.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class LevelResultCaption : public engine::Component {
    TRELLIS_CLASS(LevelResultCaption)
public:
    engine::Ref<engine::Text> caption;
    std::string successText = "Level Complete";
    std::string failText = "Level Failed";
    void start() override;
};
