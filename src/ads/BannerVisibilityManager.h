#pragma once
// The long-lived banner manager. At launch it makes one first-network banner view per preloaded
// slot (a size and a position), keeps them loading, hidden, and starts the first network's SDK.
// Game code switches layouts by preset (`showBannerByPreset`, through ports::BannerPresets): every
// banner is hidden, the preset is recorded as the scene's, and the banners of the scene's layout
// for it are shown in array order. Per banner:
//
//   strip: the slot's view when it has loaded; in every case a follow-up routine waits (1 s steps
//     of real time) for the slot's first report and, when it failed, shows the second network's
//     strip loaded for that size and position (or creates one, waits 1.5 s of game time and shows
//     it if it loaded), then asks the slot's view for a new ad. A scene change ends the routine.
//   box: the slot's view when it has loaded; else the second network's MREC loaded for it; and
//     an MREC is created for the slot when none is ready, for the next request.
//
// A banner that a follow-up would show after the layout changed is not shown: its layout is gone.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdmobBanner.h"
#include "ads/AdsSettings.h"
#include "platform/adsdk/FirstNetworkSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "ports/BannerPresets.h"
#include "ports/BannerVisibility.h"

namespace Trellis {

class BannerVisibilityManager : public engine::Component,
                                public ports::BannerPresets,
                                public ports::BannerVisibility {
    TRELLIS_CLASS(BannerVisibilityManager)
public:
    static inline engine::Ref<BannerVisibilityManager> Instance;

    // Authored: every size and position that a scene layout uses needs a slot here.
    std::vector<BannerPreLoadSetting> allBannersSetting;
    std::string bannerId;  // AdMobBannerId, read when the manager is created; one id for all slots

    // First network sizes and positions; an unknown position is the top.
    static engine::AdSize toAdSize(AdmobBanner::BannerSize size);
    static engine::AdPosition toAdPosition(AdmobBanner::BannerPosition position);

    void awake() override;
    void start() override;
    void onDestroy() override;

    void showBannerByPreset(ports::Ads_Preset ads_Preset) override;
    // For scene actions and scripts, by the preset's number; one no scene defines shows nothing.
    void showBannerByPresetNumber(int ads_Preset) { showBannerByPreset(static_cast<ports::Ads_Preset>(ads_Preset)); }
    void ShowCurrentPresetBanners() override;
    void HideAllBanners() override;

    // The slot for a size and position, or null (logged "Respective Banner not found").
    BannerPreLoadSetting* slotFor(AdmobBanner::BannerSize size, AdmobBanner::BannerPosition position);

private:
    bool isFirst_ = false;
    // Counts the hides: a follow-up that started before the last one belongs to a layout gone.
    std::uint64_t layoutGeneration_ = 0;

    void createSlot(BannerPreLoadSetting& slot);
    void recreateSlot(BannerPreLoadSetting& slot);
    BannerPreLoadSetting* slotOfView(const engine::BannerView* view);
    void showStrip(BannerSetting& banner);
    void showBox(BannerSetting& banner);
    engine::Routine stripFollowUp(AdmobBanner::BannerSize size, AdmobBanner::BannerPosition position,
                                  std::string sceneName, std::uint64_t generation);
};

}  // namespace Trellis
