/*
 * Runs a timed action of the player and settles what follows from it. AttachBooltrue raises an
 * animator bool and starts a routine; while the bool is up, the trigger callback may call caught,
 * which sets isCaught. When the routine's wait is over, it reads isCaught to choose between the
 * guard and giving the interface back. The alert camera is a second timed sequence with its own
 * routine handle, and both sequences switch the interface through setUI.
 */
#include "cameras/SecretCameraHandler.h"

#include <vector>

#include "cameras/CameraAngleMovement.h"
#include "characters/SchoolGuardsHandler.h"
#include "levelplay/GameController.h"
#include "levelplay/triggers/MultiFunctionHandler.h"
#include "minigames/DialogeHandler.h"
#include "minigames/SoundsHandler.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "shell/settings/TagsDefiner.h"
#include "ui/sound/UIToggleHandler.h"

TRELLIS_REGISTER(SecretCameraHandler)
void SecretCameraHandler::bind(engine::ClassBuilder<SecretCameraHandler>& b) {
    b.field("touchBool", &SecretCameraHandler::touchBool)
        .field("AlarmLight", &SecretCameraHandler::AlarmLight)
        .field("alertSound", &SecretCameraHandler::alertSound)
        .field("camAlert", &SecretCameraHandler::camAlert)
        .field("alertTrigger", &SecretCameraHandler::alertTrigger)
        .field("camerasParent", &SecretCameraHandler::camerasParent)
        .field("isCaught", &SecretCameraHandler::isCaught)
        .field("isFunctionCalled", &SecretCameraHandler::isFunctionCalled);
    b.getter("acting", &SecretCameraHandler::acting);
    b.op("AttachBooltrue", &SecretCameraHandler::AttachBooltrue)
        .op("setAlertCamera", &SecretCameraHandler::setAlertCamera)
        .op("alertCamOff", &SecretCameraHandler::alertCamOff);
}

namespace {
void setUI(bool on) {
    if (UIToggleHandler* ui = UIToggleHandler::Instance.get()) on ? ui->enableUI() : ui->disableUI();
}
}  // namespace

void SecretCameraHandler::start() { playerAnimator = gameObject()->getComponent<engine::Animator>(); }

// The animator's bool is the only record of the action, so whatever else sets that bool counts as
// acting too. It reads false until start has found the animator.
bool SecretCameraHandler::acting() const {
    return playerAnimator && !touchBool.empty() && playerAnimator->getBool(touchBool);
}

// Checked for as long as the overlap lasts, not just on entry, because the action may begin when
// the player already stands in the field.
void SecretCameraHandler::onTriggerStay(engine::Collider& other) {
    if (isFunctionCalled) return;
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    engine::GameObject* field = other.gameObject();
    // An empty cameraTag ends the check here, so it can't match an object whose own tag is empty.
    if (!tags || tags->cameraTag.empty() || !field || field->tag() != tags->cameraTag) return;
    if (!acting()) return;
    // The field of view is a child of the camera; a field without a parent is its own camera.
    caught(field->parent() ? *field->parent() : *field);
}

void SecretCameraHandler::caught(engine::GameObject& cameraObject) {
    // Set before anything else, so the stay callbacks that follow return at once and the alarm
    // steps run a single time.
    isFunctionCalled = true;
    if (alertSound) alertSound->setActive(true);
    if (camerasParent) {
        std::vector<CameraAngleMovement*> sweeps;
        camerasParent->getComponentsInChildren(sweeps, true);
        for (CameraAngleMovement* sweep : sweeps) sweep->isToWork = false;
    }
    if (playerAnimator) playerAnimator->setBool("Crying", true);
    if (auto* animator = cameraObject.getComponent<engine::Animator>())
        engine::world().destroy(animator, kAnimatorDestroyDelay);
    if (AlarmLight) AlarmLight->setActive(true);
    if (auto* lamp = cameraObject.getComponentInChildren<engine::Light>(true)) lamp->color = {1, 0, 0, 1};
    // Read by endActionAfter when the action's time is up. Nothing here clears it, so later
    // actions end on the guard's branch as well.
    isCaught = true;
}

void SecretCameraHandler::AttachBooltrue() {
    if (playerAnimator && !touchBool.empty()) playerAnimator->setBool(touchBool, true);
    setUI(false);
    if (MultiFunctionHandler* context = MultiFunctionHandler::Instance.get()) context->triggerExit();
    if (SoundsHandler* sounds = SoundsHandler::Instance.get()) sounds->playAnimationOfSounds(kActionSound);
    // A second start while acting restarts the 2 s rather than ending the action twice.
    if (action_) stopRoutine(action_);
    action_ = startRoutine(endActionAfter(kActionSeconds));
}

engine::Routine SecretCameraHandler::endActionAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // The handle is dropped before the steps below, so an AttachBooltrue reached from them starts
    // a new routine without stopping the one it is called from.
    action_ = {};
    if (playerAnimator && !touchBool.empty()) playerAnimator->setBool(touchBool, false);
    // On this branch the interface stays off, as AttachBooltrue left it, and the context button
    // isn't clicked.
    if (isCaught) {
        if (SchoolGuardsHandler* guards = SchoolGuardsHandler::Instance.get()) guards->enableCapturingGuard();
        co_return;
    }
    setUI(true);
    if (MultiFunctionHandler* context = MultiFunctionHandler::Instance.get()) context->buttonClicked();
}

void SecretCameraHandler::setMainCamera(bool on) {
    GameController* controller = GameController::Instance.get();
    if (controller && controller->MainCamera) controller->MainCamera->setActive(on);
}

void SecretCameraHandler::setAlertCamera() {
    setUI(false);
    // The alert camera goes on before the main one goes off, so there is no moment between the two
    // calls with both off.
    if (camAlert) camAlert->setActive(true);
    setMainCamera(false);
    if (alertTrigger) alertTrigger->setActive(false);
    if (DialogeHandler* dialogue = DialogeHandler::Instance.get()) {
        dialogue->showDialogewithText(kAlertDialogue);
        dialogue->helpToggleClicked(true);
    }
    // A repeated call drops the old wait: called at 0 s and again at 3 s, the alert ends at 8 s,
    // not at 5 s.
    if (alert_) stopRoutine(alert_);
    alert_ = startRoutine(alertOffAfter(kAlertSeconds));
}

engine::Routine SecretCameraHandler::alertOffAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    alert_ = {};
    alertCamOff();
}

// Reverses the camera and interface switches of setAlertCamera. The alert trigger stays off and
// the dialogue is left as it is.
void SecretCameraHandler::alertCamOff() {
    if (camAlert) camAlert->setActive(false);
    setMainCamera(true);
    setUI(true);
}
