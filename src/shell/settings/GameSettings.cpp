#include "shell/settings/GameSettings.h"

#include <memory>

#include <fmt/format.h>

#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(GameSettings)
void GameSettings::bind(engine::ClassBuilder<GameSettings>& b) {
    b.field("mainMenuSceneName", &GameSettings::mainMenuSceneName)
        .field("loadingSceneName", &GameSettings::loadingSceneName)
        .field("levelSelectionSceneName", &GameSettings::levelSelectionSceneName)
        .field("garageSceneName", &GameSettings::garageSceneName)
        .field("gamePlaySceneName", &GameSettings::gamePlaySceneName)
        .field("startupLoadingSceneName", &GameSettings::startupLoadingSceneName)
        .field("gameCompleteSceneName", &GameSettings::gameCompleteSceneName)
        .field("pausedTimeScale", &GameSettings::pausedTimeScale)
        .field("resumedTimeScale", &GameSettings::resumedTimeScale)
        .field("buttonClickSound", &GameSettings::buttonClickSound)
        .field("coinsCountingSound", &GameSettings::coinsCountingSound)
        .field("successfulEventSound", &GameSettings::successfulEventSound)
        .field("unsuccessfulEventSound", &GameSettings::unsuccessfulEventSound)
        .field("isTestBuild", &GameSettings::isTestBuild)
        .field("uiAnimationDistanceValue", &GameSettings::uiAnimationDistanceValue)
        .field("uiAnimationDurationValue", &GameSettings::uiAnimationDurationValue);
    // The static getters and the setters, for input scripts (`call "asset:Game Settings" ...`).
    // The sound setters take a clip, which no operation argument can carry, so they stay code-only.
    b.getter("getMainMenuSceneName", &GameSettings::getMainMenuSceneName)
        .getter("getLoadingSceneName", &GameSettings::getLoadingSceneName)
        .getter("getLevelSelectionSceneName", &GameSettings::getLevelSelectionSceneName)
        .getter("getGarageSceneName", &GameSettings::getGarageSceneName)
        .getter("getStartupLoadingSceneName", &GameSettings::getStartupLoadingSceneName)
        .getter("getGamePlaySceneName", &GameSettings::getGamePlaySceneName)
        .getter("getGameCompleteSceneName", &GameSettings::getGameCompleteSceneName)
        .getter("getPausedTimeScale", &GameSettings::getPausedTimeScale)
        .getter("getResumedTimeScale", &GameSettings::getResumedTimeScale)
        .getter("getButtonClickSound", &GameSettings::getButtonClickSound)
        .getter("getCoinsCountingSound", &GameSettings::getCoinsCountingSound)
        .getter("getSuccessfulEventSound", &GameSettings::getSuccessfulEventSound)
        .getter("getUnSuccessfulEventSound", &GameSettings::getUnSuccessfulEventSound)
        .getter("getIsTestBuild", &GameSettings::getIsTestBuild)
        .getter("getIsShowUiAnimation", &GameSettings::getIsShowUiAnimation)
        .getter("getUiAnimationDistance", &GameSettings::getUiAnimationDistance)
        .getter("getUIAnimationDuration", &GameSettings::getUIAnimationDuration);
    b.op("SetMainMenuSceneName", &GameSettings::SetMainMenuSceneName)
        .op("SetLoadingSceneName", &GameSettings::SetLoadingSceneName)
        .op("SetLevelSelectionSceneName", &GameSettings::SetLevelSelectionSceneName)
        .op("SetGarageSceneName", &GameSettings::SetGarageSceneName)
        .op("SetStartupLoadingSceneName", &GameSettings::SetStartupLoadingSceneName)
        .op("SetGamePlaySceneName", &GameSettings::SetGamePlaySceneName)
        .op("SetGameCompleteSceneName", &GameSettings::SetGameCompleteSceneName)
        .op("SetPausedTimeScale", &GameSettings::SetPausedTimeScale)
        .op("SetResumedTimeScale", &GameSettings::SetResumedTimeScale)
        .op("SetIsTestBuild", &GameSettings::SetIsTestBuild)
        .op("SetIsShowUiAnimation", &GameSettings::SetIsShowUiAnimation)
        .op("SetUiAnimationDistance", &GameSettings::SetUiAnimationDistance)
        .op("SetUiAnimationDuration", &GameSettings::SetUiAnimationDuration)
        .op("DirtyEditor", &GameSettings::DirtyEditor);
}

namespace {
constexpr const char* kShowAnimationKey = "SHOW_UI_ANIMATION_TRELLIS";

// The loaded asset belongs to the engine's resources, so the lookup is kept per engine (each test
// has its own) and made once in a run.
struct Holder {
    GameSettings* instance = nullptr;
    std::unique_ptr<GameSettings> fallback;
};
// A time scale the engine would refuse (not a number, negative, above its maximum) falls back to
// the default, so a typo in the asset can't freeze or race the game.
void checkTimeScale(float& value, const char* field, float fallback) {
    if (value >= 0 && value <= engine::kMaxTimeScale) return;
    engine::log().error(fmt::format("{}: {} {} is not a time scale within 0..{}; the default {} is used",
                                    GameSettings::gameSettingsAssetName, field, value, engine::kMaxTimeScale,
                                    fallback));
    value = fallback;
}
}  // namespace

GameSettings& GameSettings::Instance() {
    Holder& h = engine::perEngine<Holder>();
    if (h.instance) return *h.instance;
    h.instance = engine::Context::current() ? engine::resources().load<GameSettings>(gameSettingsAssetName) : nullptr;
    if (h.instance) {
        checkTimeScale(h.instance->pausedTimeScale, "pausedTimeScale", pausedDefaultTimeScale);
        checkTimeScale(h.instance->resumedTimeScale, "resumedTimeScale", resumedDefaultTimeScale);
    }
    if (!h.instance) {
        // Missing or mistyped: silently the defaults, kept in memory only.
        h.fallback = std::make_unique<GameSettings>();
        h.instance = h.fallback.get();
    }
    return *h.instance;
}

bool GameSettings::getIsShowUiAnimation() { return showUIAnimation(); }
void GameSettings::SetIsShowUiAnimation(bool isShowAnimation) {
    // Like every setter: only a different value is written (and counted as a change).
    if (showUIAnimation() == isShowAnimation) return;
    setShowUIAnimation(isShowAnimation);
    ++changes_;
}

bool GameSettings::showUIAnimation() { return engine::prefs().getInt(kShowAnimationKey, 0) == 1; }
void GameSettings::setShowUIAnimation(bool on) { engine::prefs().setInt(kShowAnimationKey, on ? 1 : 0); }

}  // namespace Trellis
