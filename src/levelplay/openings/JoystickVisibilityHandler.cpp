/*
 * Switches the images under the joystick object on or off, with both public operations going
 * through setImages.
 */
#include "levelplay/openings/JoystickVisibilityHandler.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/widgets/Image.h"

TRELLIS_REGISTER(JoystickVisibilityHandler)
void JoystickVisibilityHandler::bind(engine::ClassBuilder<JoystickVisibilityHandler>& b) {
    b.field("joystick", &JoystickVisibilityHandler::joystick);
    b.op("hideJoystick", &JoystickVisibilityHandler::hideJoystick).op("showJoystick", &JoystickVisibilityHandler::showJoystick);
}

void JoystickVisibilityHandler::hideJoystick() { setImages(false); }

void JoystickVisibilityHandler::showJoystick() { setImages(true); }

void JoystickVisibilityHandler::setImages(bool on) {
    if (!joystick) return;
    std::vector<engine::Image*> images;
    joystick->getComponentsInChildren(images);
    // Only the image component's own flag changes, never the object's active state, so a later
    // showJoystick can still find the images that hideJoystick switched off.
    for (engine::Image* image : images) image->setEnabled(on);
}
