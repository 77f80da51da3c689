/*
 * Plays a camera tour through two cooperating parts: tourRoutine keeps the time and picks the
 * stop, while update moves the camera along that stop's path frame by frame. startMove is the link
 * between them, setting the index, speed and isMoveCam flag that update reads. The closing actions
 * are reached either from the end of the routine or from skipButtonPressed. Captions and
 * blackOutScreen are separate entry points for scene events.
 */
#include "levelplay/openings/StartingAnimHandler.h"

#include <algorithm>
#include <optional>

#include "levelplay/openings/BlackOutFadeInOut.h"
#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Sequence.h"
#include "platform/data/Preferences.h"
#include "ports/InterfaceToggles.h"
#include "ports/Port.h"
#include "shell/settings/PrefsConstants.h"

void CameraProps::bind(engine::RecordBuilder<CameraProps>& b) {
    b.field("description", &CameraProps::description)
        .field("startingCamTransform", &CameraProps::startingCamTransform)
        .field("endingCamTransform", &CameraProps::endingCamTransform)
        .field("camMovingSpeed", &CameraProps::camMovingSpeed)
        .field("timeAfterBlackOutDisplay", &CameraProps::timeAfterBlackOutDisplay)
        .field("timeForNextIndex", &CameraProps::timeForNextIndex);
}

TRELLIS_REGISTER(StartingAnimHandler)
void StartingAnimHandler::bind(engine::ClassBuilder<StartingAnimHandler>& b) {
    b.field("defaultMovingSpeed", &StartingAnimHandler::defaultMovingSpeed)
        .field("cameraProps", &StartingAnimHandler::cameraProps)
        .field("eventAfterIndexs", &StartingAnimHandler::eventAfterIndexs)
        .field("dialogeText", &StartingAnimHandler::dialogeText)
        .field("dialogeBox", &StartingAnimHandler::dialogeBox)
        .field("textBox", &StartingAnimHandler::textBox)
        .field("skipButton", &StartingAnimHandler::skipButton)
        .field("animationCamera", &StartingAnimHandler::animationCamera)
        .field("applyingMovingSpeed", &StartingAnimHandler::applyingMovingSpeed)
        .field("speedOfCam", &StartingAnimHandler::speedOfCam)
        .field("isMoveCam", &StartingAnimHandler::isMoveCam)
        .field("isSkip", &StartingAnimHandler::isSkip)
        .field("indexOfArray", &StartingAnimHandler::indexOfArray)
        .field("tourLevel", &StartingAnimHandler::tourLevel)
        .field("typer", &StartingAnimHandler::typer);
    b.op("skipButtonPressed", &StartingAnimHandler::skipButtonPressed)
        .op("showDialoge", &StartingAnimHandler::showDialoge)
        .op("blackOutScreen", &StartingAnimHandler::blackOutScreen);
}

void StartingAnimHandler::start() {
    // With no level stored the preference reads as 0, which equals the default tourLevel, so the
    // tour plays.
    if (engine::prefs().getInt(Trellis::PrefsConstants::SELECTED_LEVEL, 0) != tourLevel) return;
    // The button has to be on before the routine begins, because skipOffered judges by its active
    // state.
    if (skipButton) skipButton->setActive(true);
    if (GameController* controller = GameController::Instance.get())
        if (controller->MainCamera) controller->MainCamera->setActive(false);
    if (animationCamera) animationCamera->setActive(true);
    startRoutine(tourRoutine());
    if (auto* toggles = ports::get<ports::InterfaceToggles>()) toggles->DisableGameCanvas();
}

// The waits alone set the pace and do not check that the camera has arrived. With the default
// times of 3 and 0, two stops start their fades at about 3 s and 6 s, and the closing actions
// follow at about 6 s. An empty cameraProps goes straight to the closing actions.
engine::Routine StartingAnimHandler::tourRoutine() {
    // Only watched when there is no skip button to press (the first viewing).
    std::optional<engine::PlayingSequence> watched;
    // The choice is made once, before the first stop. The object lives in the coroutine's frame,
    // so it is held across the waits and released when the routine ends.
    if (!skipOffered()) watched.emplace();
    for (std::size_t i = 0; i < cameraProps.size(); ++i) {
        startMove(static_cast<int>(i));
        co_await engine::WaitForSeconds{cameraProps[i].timeAfterBlackOutDisplay};
        if (BlackOutFadeInOut* fade = BlackOutFadeInOut::Instance.get()) fade->fadeIn();
        co_await engine::WaitForSeconds{cameraProps[i].timeForNextIndex};
    }
    if (skipButton) skipButton->setActive(false);
    eventAfterIndexs.run();
}

// Either button is enough. The test is on the whole hierarchy, so a button that is on under a
// switched-off parent does not count.
bool StartingAnimHandler::skipOffered() const {
    if (skipButton && skipButton->activeInHierarchy()) return true;
    const GameController* controller = GameController::Instance.get();
    return controller && controller->SkipBtn && controller->SkipBtn->activeInHierarchy();
}

// The index must lie inside cameraProps, which the loop in tourRoutine guarantees.
void StartingAnimHandler::startMove(int index) {
    indexOfArray = index;
    const CameraProps& stop = cameraProps[static_cast<std::size_t>(index)];
    applyingMovingSpeed = stop.camMovingSpeed == 0 ? defaultMovingSpeed : stop.camMovingSpeed;
    if (animationCamera && stop.startingCamTransform) {
        // Only the position is set here; the angles follow in update. A stop with a start pose but
        // no end pose therefore leaves the camera standing at its start position.
        animationCamera->transform().setPosition(stop.startingCamTransform->transform().position());
        animationCamera->setActive(true);
    }
    isMoveCam = true;
}

void StartingAnimHandler::update() {
    if (!isMoveCam) return;
    const CameraProps& stop = cameraProps[static_cast<std::size_t>(indexOfArray)];
    // Without a camera and both poses there is no path to follow, so the move is dropped while the
    // routine's waits carry on.
    if (!animationCamera || !stop.startingCamTransform || !stop.endingCamTransform) {
        isMoveCam = false;
        return;
    }
    // Progress grows per frame, not per second: at 0.01 a move takes about 100 frames, some 1.7 s
    // at 60 frames a second. The clamp stops the last step from passing the end pose.
    speedOfCam += applyingMovingSpeed;
    const float t = std::clamp(speedOfCam, 0.0f, 1.0f);
    const engine::Transform& from = stop.startingCamTransform->transform();
    const engine::Transform& to = stop.endingCamTransform->transform();
    const engine::Vec3 a = from.position(), b = to.position();
    engine::Transform& cam = animationCamera->transform();
    cam.setPosition(a + (b - a) * t);
    const engine::Vec3 ea = from.eulerAngles(), eb = to.eulerAngles();
    cam.setEulerAngles(ea + (eb - ea) * t);
    const engine::Vec3 d = cam.position() - b;
    // The squared distance is compared, so 1e-10 means within 0.00001 units of the end position.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) {
        isMoveCam = false;
        // Progress returns to 0 on arrival so that the next stop begins at its own start pose.
        speedOfCam = 0;
    }
}

void StartingAnimHandler::skipButtonPressed() {
    // Set before the actions run, so a blackOutScreen call made by one of them is already ignored.
    isSkip = true;
    if (skipButton) skipButton->setActive(false);
    eventAfterIndexs.run();
}

void StartingAnimHandler::showDialoge(int index) {
    // An index without a caption leaves the box as it was: with three captions, -1 and 3 are both
    // refused.
    if (index < 0 || index >= static_cast<int>(dialogeText.size())) return;
    if (dialogeBox) dialogeBox->setActive(true);
    const std::string& line = dialogeText[static_cast<std::size_t>(index)];
    // A typer that is switched off in the hierarchy is passed over, and the text box gets the
    // whole line at once.
    if (typer && typer->gameObject()->activeInHierarchy()) typer->showObjective(line);
    else if (textBox) textBox->SetText(line);
}

void StartingAnimHandler::blackOutScreen() {
    if (isSkip) return;
    if (BlackOutFadeInOut* fade = BlackOutFadeInOut::Instance.get()) fade->fadeIn();
}
