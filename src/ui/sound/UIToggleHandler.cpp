/*
 * Hides and shows the game interface as a group and offers it to other code through a port. awake
 * collects the joystick's images once, and disableUI and enableUI then switch those images, the
 * listed objects and the fighting objects, recording the result in UIStatus.
 */
#include "ui/sound/UIToggleHandler.h"

#include "platform/runtime/Engine.h"
#include "ports/Port.h"

TRELLIS_REGISTER(UIToggleHandler)
void UIToggleHandler::bind(engine::ClassBuilder<UIToggleHandler>& b) {
    b.field("fightingObjects", &UIToggleHandler::fightingObjects)
        .field("joyStickObejct", &UIToggleHandler::joyStickObejct)
        .field("GameCanvas", &UIToggleHandler::GameCanvas)
        .field("objectsToDisable", &UIToggleHandler::objectsToDisable);
    b.op("disableUI", &UIToggleHandler::disableUI)
        .op("enableUI", &UIToggleHandler::enableUI)
        .op("enableJoyStick", &UIToggleHandler::enableJoyStick)
        .op("DisableJoyStick", &UIToggleHandler::DisableJoyStick)
        .op("EnableGameCanvas", &UIToggleHandler::EnableGameCanvas)
        .op("DisableGameCanvas", &UIToggleHandler::DisableGameCanvas);
}

void UIToggleHandler::awake() {
    Instance = this;
    ports::provide<ports::InterfaceToggles>(this);
    // Left empty when no joystick is set, which makes setJoyStickImages do nothing.
    joyStickImages.clear();
    if (!joyStickObejct) return;
    // Inactive ones too: a joystick whose parts start hidden must still come back at enableUI.
    std::vector<engine::Image*> found;
    joyStickObejct->getComponentsInChildren(found, true);
    // Images added to the joystick later are not in this list and keep their own state.
    joyStickImages.assign(found.begin(), found.end());
}

void UIToggleHandler::onDestroy() { ports::withdraw<ports::InterfaceToggles>(this); }

void UIToggleHandler::disableUI() {
    if (fightingObjects) fightingObjects->setActive(false);
    for (auto& o : objectsToDisable)
        if (o) o->setActive(false);
    setJoyStickImages(false);
    UIStatus = false;
}

void UIToggleHandler::enableUI() {
    // When canFight() is false the fighting objects stay as they are, while the rest of the
    // interface still returns.
    if (fightingObjects && canFight()) fightingObjects->setActive(true);
    for (auto& o : objectsToDisable)
        if (o) o->setActive(true);
    UIStatus = true;
    setJoyStickImages(true);
}

// Only the images are switched; the joystick's objects stay active. Images that no longer exist
// are skipped.
void UIToggleHandler::setJoyStickImages(bool on) {
    for (auto& image : joyStickImages)
        if (image) image->setEnabled(on);
}

// A missing canvas is logged and leaves everything unchanged.
void UIToggleHandler::setGameCanvas(bool on) {
    if (!GameCanvas) {
        engine::log().error("UIToggleHandler on '" + gameObject()->path() + "': GameCanvas is not set");
        return;
    }
    GameCanvas->setActive(on);
}
