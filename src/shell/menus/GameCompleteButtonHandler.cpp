#include "shell/menus/GameCompleteButtonHandler.h"

#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"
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

// The sound manager and the rate-us counter are layers above: called by name, skipped while
// absent. The analytics events (NextBtn, RetryBtn, HomeBtn with the level + 1) take three
// arguments and are posted once the analytics facade arrives.
void click() { engine::callOnInstance("SoundManager", "playButtonClickSound"); }

void playEventSound(engine::AudioClip* clip) {
    if (clip) engine::callOnInstance("SoundManager", "PlayClip", clip->name());
}

void leaveThroughLoading(const std::string& target) {
    loadThroughLoadingScene(target);
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
}

}  // namespace

void GameCompleteButtonHandler::awake() { totalLevels = LevelProgress::totalLevels(); }

void GameCompleteButtonHandler::start() {
    int status = levelCompleteStatusSource ? levelCompleteStatusSource() : 0;
    if (status != 0 && status != 1) {
        // Nothing to celebrate for an outcome nobody knows: the failure screen, which still
        // offers restart and home.
        engine::log().error("GameCompleteButtonHandler: unknown level result " + std::to_string(status) +
                            "; showing the failure screen");
        status = 1;
    }
    if (status == 0) {
        setActive(levelCompleteScreen, true);
        engine::callOnInstance("RateUsDialog", "addRateUsCount");
        playEventSound(GameSettings::getSuccessfulEventSound());
    } else {
        setActive(levelFailedScreen, true);
        engine::callOnInstance("RateUsDialog", "subtractRateUsCount");
        playEventSound(GameSettings::getUnSuccessfulEventSound());
    }
}

void GameCompleteButtonHandler::NextLevelBtnClicked() {
    click();
    LevelProgress::selectNextLevel(totalLevels);
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

void GameCompleteButtonHandler::RestartBtnClicked() {
    click();
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
    engine::AudioListener::setVolume(1);
}

void GameCompleteButtonHandler::BackToHomeBtnClicked() {
    click();
    leaveThroughLoading(PrefsConstants::MAIN_MENU_SCENE_NAME());
    engine::AudioListener::setVolume(1);
}

}  // namespace Trellis
