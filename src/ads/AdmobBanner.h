#pragma once
// The first network's banner sizes and screen positions, named as the scene's banner layouts
// (`AdmobBanner.BannerSize`, `AdmobBanner.BannerPosition`) name them. The numbers are stored in
// scenes. The scene component that lists the layouts grows in this class; the enumerations come
// first because the banner records of the settings name them.
#include "platform/core/Registry.h"

namespace Trellis {

struct AdmobBanner {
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
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::AdmobBanner::BannerSize, "Banner", "IABBanner", "SmartBanner", "IABBoxBanner")
TRELLIS_ENUM(Trellis::AdmobBanner::BannerPosition, "TopCenter", "TopLeft", "TopRight", "BottomCenter", "BottomLeft",
             "BottomRight", "Center")
