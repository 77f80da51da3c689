/*
 * Pulses an object's scale between 1 and limitOfScale. update() applies one step per frame in the
 * direction that limitReached holds, unless isStartMoving is off or start() found a negative step.
 */
#include "ui/animators/UIPopUpAnimationHandler.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(UIPopUpAnimationHandler)
void UIPopUpAnimationHandler::bind(engine::ClassBuilder<UIPopUpAnimationHandler>& b) {
    b.field("limitOfScale", &UIPopUpAnimationHandler::limitOfScale)
        .field("speedOfScalling", &UIPopUpAnimationHandler::speedOfScalling)
        .field("limitReached", &UIPopUpAnimationHandler::limitReached)
        .field("isStartMoving", &UIPopUpAnimationHandler::isStartMoving);
    b.op("startMoving", &UIPopUpAnimationHandler::startMoving).op("stopMoving", &UIPopUpAnimationHandler::stopMoving);
}

void UIPopUpAnimationHandler::start() {
    rectTransform = gameObject()->getComponent<engine::RectTransform>();
    // A negative step would shrink the button for ever (past zero) instead of pulsing.
    badSpeed_ = speedOfScalling < 0;
    if (badSpeed_)
        engine::log().error("UIPopUpAnimationHandler on '" + gameObject()->path() +
                            "': speedOfScalling is negative; the button doesn't pulse");
}

void UIPopUpAnimationHandler::update() {
    if (!isStartMoving || badSpeed_) return;
    engine::Transform& t = transform();
    engine::Vec3 s = t.localScale();
    const float step = limitReached ? -speedOfScalling : speedOfScalling;
    // Each axis gets the same step and only x is compared below, so y and z keep the offset from x
    // they began with.
    s = {s.x + step, s.y + step, s.z + step};
    t.setLocalScale(s);
    // The direction flips after the step is applied, so the scale can pass a limit by part of a
    // step. From 1, with a step of 0.2 and a limit of 1.5, it goes 1.2, 1.4, 1.6 and then down.
    if (!limitReached && s.x >= limitOfScale) limitReached = true;
    else if (limitReached && s.x <= 1) limitReached = false;
}

void UIPopUpAnimationHandler::stopMoving() {
    isStartMoving = false;
    transform().setLocalScale({1, 1, 1});
}
