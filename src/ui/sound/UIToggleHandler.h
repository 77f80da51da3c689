#pragma once
// Hides and shows the in-level controls (joystick, fight controls, overlay objects) during
// cut-scenes, chats, camera sequences and the looks store. One per gameplay scene.
//
// The level controller reaches it by name, engine::callOnInstance("UIToggleHandler", op), which
// finds only a live toggler: keep this component off GameCanvas itself, or switching the canvas
// off would make the toggler unreachable for switching it on again.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/widgets/Image.h"
#include "platform/core/Registry.h"

class UIToggleHandler : public engine::Component {
    TRELLIS_CLASS(UIToggleHandler)
public:
    static inline engine::Ref<UIToggleHandler> Instance;
    // True while the interface is shown; false until the first enableUI.
    static inline bool UIStatus = false;
    // The level controller's static canFight, read at each enableUI. This layer doesn't link the
    // level controller, so the program that links both sets the source; unset reads false, which
    // is the flag's value in every level (the controller never raises it).
    static inline std::function<bool()> canFightSource;

    engine::Ref<engine::GameObject> fightingObjects;
    engine::Ref<engine::GameObject> joyStickObejct;
    engine::Ref<engine::GameObject> GameCanvas;
    std::vector<engine::Ref<engine::GameObject>> objectsToDisable;
    // Run time: the images under joyStickObejct, collected at creation.
    std::vector<engine::Ref<engine::Image>> joyStickImages;

    void awake() override;

    void disableUI();
    void enableUI();
    // Only the joystick's images; its object stays active.
    void enableJoyStick() { setJoyStickImages(true); }
    void DisableJoyStick() { setJoyStickImages(false); }
    // The level controller's switch of the gameplay canvas.
    void EnableGameCanvas() { setGameCanvas(true); }
    void DisableGameCanvas() { setGameCanvas(false); }

    static bool canFight() { return canFightSource && canFightSource(); }

private:
    void setJoyStickImages(bool on);
    void setGameCanvas(bool on);
};
