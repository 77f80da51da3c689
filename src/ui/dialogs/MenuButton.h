#pragma once
// A button of the older flow that opens the scene named in it directly; while it is live the
// back key quits the application.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class MenuButton : public engine::Component {
    TRELLIS_CLASS(MenuButton)
public:
    std::string SceneName;

    void update() override;
    void ButtonClick();
};
