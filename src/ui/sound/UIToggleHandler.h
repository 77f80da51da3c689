#pragma once
// Hides and shows the in-level controls (joystick, fight controls, overlay objects) during
// cut-scenes, chats, camera sequences and the looks store. One per gameplay scene.
//
// The level controller reaches it through the interface toggles port, provided from creation to
// destruction, so a toggler that sits on GameCanvas itself can still switch the canvas back on.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/widgets/Image.h"
#include "platform/core/Registry.h"
#include "ports/InterfaceToggles.h"

class UIToggleHandler : public engine::Component, public ports::InterfaceToggles {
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
    void onDestroy() override;

    void disableUI();
    void enableUI();
    // Only the joystick's images; its object stays active.
    void enableJoyStick() override { setJoyStickImages(true); }
    void DisableJoyStick() override { setJoyStickImages(false); }
    // The level controller's switch of the gameplay canvas.
    void EnableGameCanvas() override { setGameCanvas(true); }
    void DisableGameCanvas() override { setGameCanvas(false); }

    static bool canFight() { return canFightSource && canFightSource(); }

private:
    void setJoyStickImages(bool on);
    void setGameCanvas(bool on);
};
