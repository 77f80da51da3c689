#include "shell/menus/GameCompleteButtonHandler.h"

#include <algorithm>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/RateUsCounter.h"
#include "ports/Sounds.h"
#include "shell/flow/ShellCalls.h"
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

void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

void leaveThroughLoading(const std::string& target) {
    engine::prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, target);
    engine::scenes().loadScene(PrefsConstants::LOADING_SCENE_NAME());
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
}

}  // namespace

void GameCompleteButtonHandler::awake() { totalLevels = engine::prefs().getInt(PrefsConstants::TOTAL_LEVELS, 10); }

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
        if (auto* rateUs = ports::get<ports::RateUsCounter>()) rateUs->addRateUsCount();
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playSuccessfulEventSound();
    } else {
        setActive(levelFailedScreen, true);
        if (auto* rateUs = ports::get<ports::RateUsCounter>()) rateUs->subtractRateUsCount();
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playUnSuccessfulEventSound();
    }
}

void GameCompleteButtonHandler::NextLevelBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::NextBtn, ports::EventParameter::Select);  // the level just played
    click();
    engine::Preferences& prefs = engine::prefs();
    const int selected = prefs.getInt(PrefsConstants::SELECTED_LEVEL, 0);
    // On the last level the next one is the same; a level count below 1 still leaves index 0.
    const int last = std::max(totalLevels - 1, 0);
    prefs.setInt(PrefsConstants::SELECTED_LEVEL, selected >= last ? last : std::max(selected + 1, 0));
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

void GameCompleteButtonHandler::RestartBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::RetryBtn, ports::EventParameter::Select);
    click();
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
    engine::AudioListener::setVolume(1);
}

void GameCompleteButtonHandler::BackToHomeBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::HomeBtn, ports::EventParameter::Select);
    click();
    leaveThroughLoading(PrefsConstants::MAIN_MENU_SCENE_NAME());
    engine::AudioListener::setVolume(1);
}

}  // namespace Trellis
