#pragma once
// A scene's banner layouts: one `AdmobBanner` per scene that shows banners lists, per preset, which
// sizes at which screen positions are shown. Enabled, it asks the banner manager for its current
// preset; disabled (its scene unloading), it asks for every banner to be hidden. The sizes and
// positions are named as the layouts (and the banner records of the settings) name them; the
// numbers are stored in scenes.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/BannerPresets.h"

namespace Trellis {

struct BannerPresetsSettings;  // AdsSettings.h, included below

class AdmobBanner : public engine::Component {
    TRELLIS_CLASS(AdmobBanner)
public:
    // `IABBoxBanner` is the medium rectangle ("box"); the others are strip banners.
    enum class BannerSize { Banner = 0, IABBanner = 1, SmartBanner = 2, IABBoxBanner = 3 };
    enum class BannerPosition {
        TopCenter = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomCenter = 3,
        BottomLeft = 4,
        BottomRight = 5,
        Center = 6,
    };

    AdmobBanner();
    ~AdmobBanner() override;

    bool IsToShowBanners = true;  // false: the scene never shows banners (presets are still recorded)
    // Shown when enabled; every later preset request replaces it while the scene is open.
    ports::Ads_Preset current_Preset = ports::Ads_Preset::Default;
    // The first layout with a given preset is the one used.
    std::vector<BannerPresetsSettings> allBannerPresetsSettings;

    void onEnable() override;
    void onDisable() override;

    // The first layout of `preset`, or null when the scene doesn't define it.
    BannerPresetsSettings* layoutOf(ports::Ads_Preset preset);
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::AdmobBanner::BannerSize, "Banner", "IABBanner", "SmartBanner", "IABBoxBanner")
TRELLIS_ENUM(Trellis::AdmobBanner::BannerPosition, "TopCenter", "TopLeft", "TopRight", "BottomCenter", "BottomLeft",
             "BottomRight", "Center")

// The layout records name the enumerations above; whichever header comes first, both are whole here.
#include "ads/AdsSettings.h"
