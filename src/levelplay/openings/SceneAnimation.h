#pragma once
// A developer aid, the animation preview panel: one button per name of m_animationList puts
// every animation state machine of the scene into that state, and key R or the "Reset Scene : R"
// button reloads the scene. The buttons are made at start as children of this object, so the
// panel shows on whatever canvas it sits in.
//
// The state machines change state at once (they have no poses to blend over 0.1 s); a machine
// without that state logs it once and stays as it was.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class SceneAnimation : public engine::Component {
    TRELLIS_CLASS(SceneAnimation)
public:
    std::vector<std::string> m_animationList;

    void start() override;
    void update() override;

    void resetScene();
    void playAnimation(std::string state);

private:
    void addButton(const std::string& name, const std::string& label, std::function<void()> onPress);
};
