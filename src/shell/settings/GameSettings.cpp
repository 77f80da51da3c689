#include "shell/settings/GameSettings.h"

#include <memory>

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
}

namespace {
constexpr const char* kShowAnimationKey = "SHOW_UI_ANIMATION_TRELLIS";

// The loaded asset belongs to the engine's resources, so the lookup is kept per engine (each test
// has its own) and made once in a run.
struct Holder {
    GameSettings* instance = nullptr;
    std::unique_ptr<GameSettings> fallback;
};
}  // namespace

GameSettings& GameSettings::Instance() {
    Holder& h = engine::perEngine<Holder>();
    if (h.instance) return *h.instance;
    h.instance = engine::Context::current() ? engine::resources().load<GameSettings>(gameSettingsAssetName) : nullptr;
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
