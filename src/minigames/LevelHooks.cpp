/*
 * Forwards named scene actions to whichever level controller or interface toggler is the current
 * Instance. Each method asks a helper for the target and calls it only when the helper returns
 * one. Nothing is cached here, so the lookup is repeated on each call and the component holds no
 * state that could go stale.
 */
#include "minigames/LevelHooks.h"

#include "levelplay/GameController.h"
#include "platform/runtime/Engine.h"
#include "ui/sound/UIToggleHandler.h"

TRELLIS_REGISTER(LevelHooks)
void LevelHooks::bind(engine::ClassBuilder<LevelHooks>& b) {
    // Scene actions refer to these strings, so renaming one here breaks the levels that use it.
    // The delayed forms have names of their own, although they end in the same-named controller
    // methods as the plain ones.
    b.op("LevelCompleted", &LevelHooks::LevelCompleted)
        .op("levelFailed", &LevelHooks::levelFailed)
        .op("LevelCompletedAfter", &LevelHooks::LevelCompletedAfter)
        .op("levelFailedAfter", &LevelHooks::levelFailedAfter)
        .op("reachedCurrentTarget", &LevelHooks::reachedCurrentTarget)
        .op("showCurrentHelp", &LevelHooks::showCurrentHelp)
        .op("setActiveMapNavigation", &LevelHooks::setActiveMapNavigation)
        .op("StartParty", &LevelHooks::StartParty)
        .op("enableUI", &LevelHooks::enableUI)
        .op("disableUI", &LevelHooks::disableUI);
}

namespace {
// The operation name serves only the error message, which together with the object's path tells
// which hook was triggered without a controller.
GameController* controller(const LevelHooks& hooks, const char* operation) {
    if (GameController::Instance) return GameController::Instance.get();
    engine::log().error("LevelHooks on '" + hooks.gameObject()->path() + "': " + operation +
                        " needs the level controller, and the scene has none");
    return nullptr;
}
UIToggleHandler* toggles(const LevelHooks& hooks, const char* operation) {
    if (UIToggleHandler::Instance) return UIToggleHandler::Instance.get();
    engine::log().error("LevelHooks on '" + hooks.gameObject()->path() + "': " + operation +
                        " needs the interface toggler, and the scene has none");
    return nullptr;
}
}  // namespace

void LevelHooks::LevelCompleted() {
    if (auto* gc = controller(*this, "LevelCompleted")) gc->LevelCompleted();
}
void LevelHooks::levelFailed() {
    if (auto* gc = controller(*this, "levelFailed")) gc->levelFailed();
}
// The delay is handed on to the controller; no wait happens here, so a missing controller is
// reported at once.
void LevelHooks::LevelCompletedAfter(float seconds) {
    if (auto* gc = controller(*this, "LevelCompletedAfter")) gc->LevelCompleted(seconds);
}
void LevelHooks::levelFailedAfter(float seconds) {
    if (auto* gc = controller(*this, "levelFailedAfter")) gc->levelFailed(seconds);
}
void LevelHooks::reachedCurrentTarget() {
    if (auto* gc = controller(*this, "reachedCurrentTarget")) gc->reachedCurrentTarget();
}
void LevelHooks::showCurrentHelp() {
    if (auto* gc = controller(*this, "showCurrentHelp")) gc->showCurrentHelp();
}
void LevelHooks::setActiveMapNavigation(bool on) {
    if (auto* gc = controller(*this, "setActiveMapNavigation")) gc->setActiveMapNavigation(on);
}
void LevelHooks::StartParty() {
    if (auto* gc = controller(*this, "StartParty")) gc->StartParty();
}
void LevelHooks::enableUI() {
    if (auto* t = toggles(*this, "enableUI")) t->enableUI();
}
void LevelHooks::disableUI() {
    if (auto* t = toggles(*this, "disableUI")) t->disableUI();
}
