/*
 * Handles the buttons of a running level. Pause and resume are a pair that must stay in step: each
 * switches the pause screen, the time scale, the listener volume and the banner preset, and what
 * one sets the other sets back. Restart and home skip the resume step, so leaveThroughLoading
 * restores time and sound itself. Each button posts its analytics event first, numbered from the
 * selected level in the store.
 */
#include "shell/menus/GamePlayButtonHandler.h"

#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"
#include "ports/AdMoments.h"
#include "ports/BannerPresets.h"
#include "ports/Port.h"
#include "shell/flow/ShellCalls.h"
#include "shell/progress/LevelProgress.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(GamePlayButtonHandler)
void GamePlayButtonHandler::bind(engine::ClassBuilder<GamePlayButtonHandler>& b) {
    b.field("pauseScreen", &GamePlayButtonHandler::pauseScreen).field("totalLevels", &GamePlayButtonHandler::totalLevels);
    // Scene buttons find these operations by string, so the names must match the scene content.
    b.op("PauseBtnClicked", &GamePlayButtonHandler::PauseBtnClicked)
        .op("ResumeBtnClicked", &GamePlayButtonHandler::ResumeBtnClicked)
        .op("RestartBtnClicked", &GamePlayButtonHandler::RestartBtnClicked)
        .op("BackToHomeBtnClicked", &GamePlayButtonHandler::BackToHomeBtnClicked);
}

namespace {

// The sound manager, ad facade, banner manager and analytics facade are layers above, reached
// through their ports and skipped while absent.
void click() { playButtonClickSound(); }

// Pause asks for Preset_1 and resume for Default, so a new way out of the pause screen within the
// scene needs the Default call as well.
void showBanner(ports::Ads_Preset preset) {
    if (auto* banners = ports::get<ports::BannerPresets>()) banners->showBannerByPreset(preset);
}

// Both buttons can be pressed while paused. Time scale and volume belong to the engine rather than
// the scene, so without these resets the loading scene would inherit slowed time and silence.
void leaveThroughLoading(const std::string& target) {
    loadThroughLoadingScene(target);
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    engine::AudioListener::setVolume(1);
}

}  // namespace

void GamePlayButtonHandler::awake() { totalLevels = LevelProgress::totalLevels(); }

// Unlike the setActive helper in SceneObjects.h, which skips an unset reference silently, this one
// logs it.
void GamePlayButtonHandler::showPauseScreen(bool on) {
    if (!pauseScreen) {
        engine::log().error("Pause Screen Missing!!!");
        return;
    }
    pauseScreen->setActive(on);
}

void GamePlayButtonHandler::PauseBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::PauseBtn, ports::EventParameter::Select);
    showPauseScreen(true);
    engine::engine().setTimeScale(GameSettings::getPausedTimeScale());
    click();
    engine::AudioListener::setVolume(0);
    if (auto* ads = ports::get<ports::AdMoments>()) ads->showGamePauseAd(true);
    showBanner(ports::Ads_Preset::Preset_1);
}

void GamePlayButtonHandler::ResumeBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::ResumeBtn, ports::EventParameter::Select);
    showPauseScreen(false);
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    click();
    engine::AudioListener::setVolume(1);
    showBanner(ports::Ads_Preset::Default);
}

// The stored level selection is left untouched, so the gameplay scene reopens with the same level
// selected.
void GamePlayButtonHandler::RestartBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::RetryBtn, ports::EventParameter::Select);
    click();
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

void GamePlayButtonHandler::BackToHomeBtnClicked() {
    postCurrentLevelEvent(ports::GameEvent::HomeBtn, ports::EventParameter::Select);
    click();
    leaveThroughLoading(PrefsConstants::MAIN_MENU_SCENE_NAME());
}

}  // namespace Trellis
