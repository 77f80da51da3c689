#pragma once
// The older flow's simple menu: a level list, settings, and rate-us, more-games and privacy
// entries each behind a yes/no panel; sound and music switches on the older keys. Level buttons
// open the older gameplay scene directly.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class MenuHandler : public engine::Component {
    TRELLIS_CLASS(MenuHandler)
public:
    // The first menu created keeps the place while it lives.
    static inline engine::Ref<MenuHandler> Instance;

    engine::Ref<engine::GameObject> RateUsPanel;
    engine::Ref<engine::GameObject> MoreGamesPanel;
    engine::Ref<engine::GameObject> PrivacyPanel;
    engine::Ref<engine::GameObject> SettingPanel;
    engine::Ref<engine::GameObject> LevelPanel;
    engine::Ref<engine::GameObject> LoadingPanel;
    engine::Ref<engine::Text> SoundTxt;
    engine::Ref<engine::Text> MusicTxt;
    // One entry per level, in level order.
    std::vector<engine::Ref<engine::GameObject>> LevelBtns;
    std::vector<engine::Ref<engine::GameObject>> LevelLocks;
    std::vector<engine::Ref<engine::GameObject>> LevelGlows;

    void awake() override;
    void start() override;

    void Play();
    void LevelSelection();
    void LeveBtnClick(int level);
    void RateUsClick();
    void MoreGamesClick();
    void PrivacyClick();
    void SettingClick();
    void RateUsYesClick();
    void MoreGamesYesClick();
    void PrivacyYesClick();
    void RateUsNoClick();
    void MoreGamesNoClick();
    void PrivacyNoClick();
    void SoundToggle();
    void MusicToggle();
};
