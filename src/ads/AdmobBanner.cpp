/*
 * Puts a scene's banner choice into effect through the shared banner manager; without a manager,
 * enabling and disabling do nothing.
 */
#include "ads/AdmobBanner.h"

#include "ads/BannerVisibilityManager.h"

namespace Trellis {

TRELLIS_REGISTER(AdmobBanner)
void AdmobBanner::bind(engine::ClassBuilder<AdmobBanner>& b) {
    b.field("IsToShowBanners", &AdmobBanner::IsToShowBanners)
        .field("current_Preset", &AdmobBanner::current_Preset)
        .field("allBannerPresetsSettings", &AdmobBanner::allBannerPresetsSettings);
}

// Defined here, where BannerPresetsSettings is complete: the vector member needs the whole type.
AdmobBanner::AdmobBanner() = default;
AdmobBanner::~AdmobBanner() = default;

void AdmobBanner::onEnable() {
    if (!IsToShowBanners) return;
    if (auto* manager = BannerVisibilityManager::Instance.get()) manager->showBannerByPreset(current_Preset);
}

// Not tied to IsToShowBanners, so banners another caller put up are hidden too.
void AdmobBanner::onDisable() {
    if (auto* manager = BannerVisibilityManager::Instance.get()) manager->HideAllBanners();
}

BannerPresetsSettings* AdmobBanner::layoutOf(ports::Ads_Preset preset) {
    for (BannerPresetsSettings& layout : allBannerPresetsSettings)
        if (layout.ad_Preset == preset) return &layout;
    return nullptr;
}

}  // namespace Trellis
