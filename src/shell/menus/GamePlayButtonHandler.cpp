#include "shell/menus/GamePlayButtonHandler.h"

#include "platform/audio/AudioListener.h"
#include "platform/runtime/Engine.h"
#include "shell/flow/ShellCalls.h"
#include "shell/progress/LevelProgress.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(GamePlayButtonHandler)
void GamePlayButtonHandler::bind(engine::ClassBuilder<GamePlayButtonHandler>& b) {
    b.field("pauseScreen", &GamePlayButtonHandler::pauseScreen).field("totalLevels", &GamePlayButtonHandler::totalLevels);
    b.op("PauseBtnClicked", &GamePlayButtonHandler::PauseBtnClicked)
        .op("ResumeBtnClicked", &GamePlayButtonHandler::ResumeBtnClicked)
        .op("RestartBtnClicked", &GamePlayButtonHandler::RestartBtnClicked)
        .op("BackToHomeBtnClicked", &GamePlayButtonHandler::BackToHomeBtnClicked);
}

namespace {

// The sound manager, ad facade and banner manager are layers above: called by name, skipped
// while absent. The analytics events (PauseBtn, ResumeBtn, RetryBtn, HomeBtn with the level + 1)
// take three arguments and are posted once the analytics facade arrives.
void click() { engine::callOnInstance("SoundManager", "playButtonClickSound"); }

void showBanner(const char* preset, int number) {
    const engine::ClassInfo* info = engine::Registry::instance().find("BannerVisibilityManager");
    const engine::OpInfo* op = info ? info->op("showBannerByPreset") : nullptr;
    if (!op) return;
    // The banner manager may take the preset by name or by number.
    if (op->arg == engine::ArgKind::String) engine::callOnInstance("BannerVisibilityManager", "showBannerByPreset", std::string(preset));
    else engine::callOnInstance("BannerVisibilityManager", "showBannerByPreset", number);
}

void leaveThroughLoading(const std::string& target) {
    loadThroughLoadingScene(target);
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    engine::AudioListener::setVolume(1);
}

}  // namespace

void GamePlayButtonHandler::awake() { totalLevels = LevelProgress::totalLevels(); }

void GamePlayButtonHandler::showPauseScreen(bool on) {
    if (!pauseScreen) {
        engine::log().error("Pause Screen Missing!!!");
        return;
    }
    pauseScreen->setActive(on);
}

void GamePlayButtonHandler::PauseBtnClicked() {
    showPauseScreen(true);
    engine::engine().setTimeScale(GameSettings::getPausedTimeScale());
    click();
    engine::AudioListener::setVolume(0);
    engine::callOnInstance("AdsHandler", "showGamePauseAd", true);
    showBanner("Preset_1", 1);
}

void GamePlayButtonHandler::ResumeBtnClicked() {
    showPauseScreen(false);
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    click();
    engine::AudioListener::setVolume(1);
    showBanner("Default", 0);
}

void GamePlayButtonHandler::RestartBtnClicked() {
    click();
    leaveThroughLoading(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

void GamePlayButtonHandler::BackToHomeBtnClicked() {
    click();
    leaveThroughLoading(PrefsConstants::MAIN_MENU_SCENE_NAME());
}

}  // namespace Trellis
