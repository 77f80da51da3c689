#include "shell/GameSettings.h"

#include <memory>

#include <fmt/format.h>

#include "platform/Engine.h"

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

// The loaded asset belongs to the engine's resources; it is looked up again only when a new engine
// is current (each test has its own), never during one run.
struct Holder {
    std::uint64_t engine = 0;
    GameSettings* instance = nullptr;
    std::unique_ptr<GameSettings> fallback;
};
Holder& holder() {
    static Holder h;
    return h;
}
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
    Holder& h = holder();
    const engine::Engine* now = engine::Engine::current();
    const std::uint64_t id = now ? now->id() : 0;
    if (h.instance && h.engine == id) return *h.instance;
    h.engine = id;
    h.instance = now ? engine::resources().load<GameSettings>(gameSettingsAssetName) : nullptr;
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
void GameSettings::SetIsShowUiAnimation(bool isShowAnimation) { setShowUIAnimation(isShowAnimation); }

bool GameSettings::showUIAnimation() { return engine::prefs().getInt(kShowAnimationKey, 0) == 1; }
void GameSettings::setShowUIAnimation(bool on) { engine::prefs().setInt(kShowAnimationKey, on ? 1 : 0); }

}  // namespace Trellis
