/*
 * Turns the result of the level just ended into one of two screens, then handles the way out.
 * start() reads the status once, shows the matching screen, moves the rate-us count up or down and
 * plays the matching sound. Each button reports its event, clicks and leaves through the loading
 * scene, which finds its target in the preference store.
 */
#include "shell/menus/GameCompleteButtonHandler.h"

#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/RateUsCounter.h"
#include "ports/Sounds.h"
#include "shell/flow/SceneObjects.h"
#include "shell/flow/ShellCalls.h"
#include "shell/progress/LevelProgress.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(GameCompleteButtonHandler)
void GameCompleteButtonHandler::bind(engine::ClassBuilder<GameCompleteButtonHandler>& b) {
    b.field("totalLevels", &GameCompleteButtonHandler::totalLevels)
        .field("levelCompleteScreen", &GameCompleteButtonHandler::levelCompleteScreen)
        .field("levelFailedScreen", &GameCompleteButtonHandler::levelFailedScreen);
    b.op("NextLevelBtnClicked", &GameCompleteButtonHandler::NextLevelBtnClicked)
        .op("RestartBtnClicked", &GameCompleteButtonHandler::RestartBtnClicked)
        .op("BackToHomeBtnClicked", &GameCompleteButtonHandler::BackToHomeBtnClicked);
}

namespace {

// The sound manager, the rate-us counter and the analytics facade are layers above, reached
// through their ports and skipped while absent.
void click() { playButtonClickSound(); }

// The time scale is engine-wide and outlives the scene. LoadingManager's waits run on game time,
// so a paused scale left in place would stretch them.
void leaveThroughLoading(const std::string& target) {
    loadThroughLoadingScene(target);
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
}

}  // namespace

// Read from the store, where LevelManager::start puts the length of its level list.
void GameCompleteButtonHandler::awake() { totalLevels = LevelProgress::totalLevels(); }

void GameCompleteButtonHandler::start() {
    int status = levelCompleteStatusSource ? levelCompleteStatusSource() : 0;
    if (status != 0 && status != 1) {
        // Nothing to celebrate for an outcome nobody knows: the failure screen, which still
        // offers restart and home.
        engine::log().error("GameCompleteButtonHandler: unknown level result " + std::to_string(status) +
                            "; showing the failure screen");
        // Folding unknown values into 1 leaves two cases below: a status of 7 shows the failure
        // screen and also lowers the rate-us count.
        status = 1;
    }
    if (status == 0) {
        setActive(levelCompleteScreen, true);
        if (auto* rateUs = ports::get<ports::RateUsCounter>()) rateUs->addRateUsCount();
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playSuccessfulEventSound();
    } else {
        setActive(levelFailedScreen, true);
        if (auto* rateUs = ports::get<ports::RateUsCounter>()) rateUs->subtractRateUsCount();
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playUnSuccessfulEventSound();
    }
}

void GameCompleteButtonHandler::NextLevelBtnClicked() {
    // Must come before selectNextLevel: the event takes its number from the stored selection. With
    // 4 stored it reports level 5; posted later, it would name the level about to be played.
    postCurrentLevelEvent(ports::GameEvent::NextBtn, ports::EventParameter::Select);  // the level just played
    click();
    // The total is passed along as the upper limit for the selection.
    LevelProgress::selectNextLevel(totalLevels);
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

void GameCompleteButtonHandler::RestartBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::RetryBtn, ports::EventParameter::Select);
    click();
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
    // The pause button in GamePlayButtonHandler sets this same listener volume to 0.
    engine::AudioListener::setVolume(1);
}

void GameCompleteButtonHandler::BackToHomeBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::HomeBtn, ports::EventParameter::Select);
    click();
    leaveThroughLoading(PrefsConstants::MAIN_MENU_SCENE_NAME());
    engine::AudioListener::setVolume(1);
}

}  // namespace Trellis
