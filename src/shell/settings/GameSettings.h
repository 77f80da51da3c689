#pragma once
// The shell's project-wide settings: scene names, the pause and play time scales, the shared
// interface sounds and the dialog slide values. Authored as the asset "Game Settings"; when it is
// missing or of another type, an in-memory instance with the defaults below is used instead.
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace Trellis {

class GameSettings : public engine::Asset {
    TRELLIS_CLASS(GameSettings)
public:
    // Used when the asset is created or reset in the authoring tools.
    static constexpr const char* gameSettingsAssetName = "Game Settings";
    static constexpr const char* gameSettingsPath = "Trellis/Resources";
    static constexpr const char* gameSettingsAssetExtension = ".asset";
    static constexpr const char* mainMenuDefaultSceneName = "MainMenu";
    static constexpr const char* levelSelectionDefaultSceneName = "LevelSelection";
    static constexpr const char* garageDefaultSceneName = "Garage";
    static constexpr const char* gamePlayDefaultSceneName = "GamePlay";
    static constexpr const char* gameCompleteDefaultSceneName = "GameComplete";
    static constexpr const char* loadingDefaultSceneName = "Loading";
    static constexpr const char* startUpLoadingDefaultSceneName = "StartupLoading";
    static constexpr float resumedDefaultTimeScale = 1.0f;
    static constexpr float pausedDefaultTimeScale = 0.01f;

    // --- the asset's fields, in declaration order ---
    std::string mainMenuSceneName = mainMenuDefaultSceneName;
    std::string loadingSceneName = loadingDefaultSceneName;
    std::string levelSelectionSceneName = levelSelectionDefaultSceneName;
    std::string garageSceneName = garageDefaultSceneName;
    std::string gamePlaySceneName = gamePlayDefaultSceneName;
    std::string startupLoadingSceneName = startUpLoadingDefaultSceneName;
    std::string gameCompleteSceneName = gameCompleteDefaultSceneName;
    float pausedTimeScale = pausedDefaultTimeScale;
    float resumedTimeScale = resumedDefaultTimeScale;
    engine::AudioClip* buttonClickSound = nullptr;
    engine::AudioClip* coinsCountingSound = nullptr;
    engine::AudioClip* successfulEventSound = nullptr;
    engine::AudioClip* unsuccessfulEventSound = nullptr;
    bool isTestBuild = false;
    int uiAnimationDistanceValue = 300;
    float uiAnimationDurationValue = 0.2f;

    // --- static getters; setters work on the single instance whatever object they're called on ---
    static const std::string& getMainMenuSceneName() { return Instance().mainMenuSceneName; }
    static const std::string& getLoadingSceneName() { return Instance().loadingSceneName; }
    static const std::string& getLevelSelectionSceneName() { return Instance().levelSelectionSceneName; }
    static const std::string& getGarageSceneName() { return Instance().garageSceneName; }
    static const std::string& getStartupLoadingSceneName() { return Instance().startupLoadingSceneName; }
    static const std::string& getGamePlaySceneName() { return Instance().gamePlaySceneName; }
    static const std::string& getGameCompleteSceneName() { return Instance().gameCompleteSceneName; }
    static float getPausedTimeScale() { return Instance().pausedTimeScale; }
    static float getResumedTimeScale() { return Instance().resumedTimeScale; }
    static engine::AudioClip* getButtonClickSound() { return Instance().buttonClickSound; }
    static engine::AudioClip* getCoinsCountingSound() { return Instance().coinsCountingSound; }
    static engine::AudioClip* getSuccessfulEventSound() { return Instance().successfulEventSound; }
    static engine::AudioClip* getUnSuccessfulEventSound() { return Instance().unsuccessfulEventSound; }
    static bool getIsTestBuild() { return Instance().isTestBuild; }
    static bool getIsShowUiAnimation();
    static int getUiAnimationDistance() { return Instance().uiAnimationDistanceValue; }
    static float getUIAnimationDuration() { return Instance().uiAnimationDurationValue; }

    void SetMainMenuSceneName(const std::string& id) { assign(&GameSettings::mainMenuSceneName, id); }
    void SetLoadingSceneName(const std::string& id) { assign(&GameSettings::loadingSceneName, id); }
    void SetLevelSelectionSceneName(const std::string& id) { assign(&GameSettings::levelSelectionSceneName, id); }
    void SetGarageSceneName(const std::string& id) { assign(&GameSettings::garageSceneName, id); }
    void SetStartupLoadingSceneName(const std::string& id) { assign(&GameSettings::startupLoadingSceneName, id); }
    void SetGamePlaySceneName(const std::string& id) { assign(&GameSettings::gamePlaySceneName, id); }
    void SetGameCompleteSceneName(const std::string& id) { assign(&GameSettings::gameCompleteSceneName, id); }
    void SetPausedTimeScale(float timeScale) { assign(&GameSettings::pausedTimeScale, timeScale); }
    void SetResumedTimeScale(float timeScale) { assign(&GameSettings::resumedTimeScale, timeScale); }
    void SetButtonClickSound(engine::AudioClip* buttonClickSound) { assign(&GameSettings::buttonClickSound, buttonClickSound); }
    void SetCoinsCountingSound(engine::AudioClip* coinsCountingSound) { assign(&GameSettings::coinsCountingSound, coinsCountingSound); }
    void SetSuccessfulEventSound(engine::AudioClip* eventSound) { assign(&GameSettings::successfulEventSound, eventSound); }
    void SetUnSuccessfulEventSound(engine::AudioClip* eventSound) { assign(&GameSettings::unsuccessfulEventSound, eventSound); }
    void SetIsTestBuild(bool value) { assign(&GameSettings::isTestBuild, value); }
    void SetIsShowUiAnimation(bool isShowAnimation);
    void SetUiAnimationDistance(int uiAnimationDistance) { assign(&GameSettings::uiAnimationDistanceValue, uiAnimationDistance); }
    void SetUiAnimationDuration(float uiAnimationDuration) { assign(&GameSettings::uiAnimationDurationValue, uiAnimationDuration); }

    // Marks the asset changed inside the authoring tools; nothing at run time.
    void DirtyEditor() {}

    // Whether dialogs animate in: the preference "SHOW_UI_ANIMATION_TRELLIS" equals 1.
    static bool showUIAnimation();
    static void setShowUIAnimation(bool on);

    // The single instance, loaded on first use. Public for the setters' callers (tools, tests).
    static GameSettings& Instance();
    // How many times a setter actually changed a value (a setter with the stored value doesn't).
    static int changeCount() { return changes_; }

private:
    template <class M, class V>
    void assign(M GameSettings::*member, const V& value) {
        GameSettings& one = Instance();
        if (one.*member == value) return;
        one.*member = value;
        ++changes_;
    }
    static inline int changes_ = 0;
};

}  // namespace Trellis
