/*
 * Switches a level into and out of a close-up by toggling cameras, timer, interface and models
 * together. The same method does both directions, so a scene that calls it with true must call it
 * again with false to resume the timer and interface.
 */
#include "minigames/RandomFunctionsHandler.h"

#include "levelplay/GameController.h"
#include "levelplay/Timer.h"
#include "shell/flow/SceneObjects.h"
#include "ui/sound/UIToggleHandler.h"

TRELLIS_REGISTER(RandomFunctionsHandler)
void RandomFunctionsHandler::bind(engine::ClassBuilder<RandomFunctionsHandler>& b) {
    b.field("stickersCam", &RandomFunctionsHandler::stickersCam)
        .field("stickersInHand", &RandomFunctionsHandler::stickersInHand)
        .field("animPlayer", &RandomFunctionsHandler::animPlayer);
    b.op("setFunnyStickersPoint", &RandomFunctionsHandler::setFunnyStickersPoint)
        .op("setStickersInHand", &RandomFunctionsHandler::setStickersInHand);
}

void RandomFunctionsHandler::setFunnyStickersPoint(bool boolean) {
    GameController* gc = GameController::Instance.get();
    // One view or the other: the close one during the moment, the main camera after it.
    Trellis::setActive(stickersCam, boolean);
    if (gc) Trellis::setActive(gc->MainCamera, !boolean);
    // Hidden in both directions; setStickersInHand(true) has to come after this call to show it
    // during the close-up.
    Trellis::setActive(stickersInHand, false);
    if (boolean) {
        if (Timer::Instance) Timer::Instance->PauseTimer();
        if (UIToggleHandler::Instance) UIToggleHandler::Instance->disableUI();
        return;
    }
    if (Timer::Instance) Timer::Instance->ResumeTimer();
    if (UIToggleHandler::Instance) UIToggleHandler::Instance->enableUI();
    Trellis::setActive(animPlayer, false);
    // The player is activated on the way back only; entering the close-up does not deactivate it
    // here.
    if (gc)
        if (engine::GameObject* player = gc->getCurrentPlayer()) player->setActive(true);
}

void RandomFunctionsHandler::setStickersInHand(bool boolean) { Trellis::setActive(stickersInHand, boolean); }
