#pragma once
// A scene's place for the custom promotion banners, where no network banner is laid out: while
// the scene is up its banners show there (a full-width place gets the standard pair, or one for
// children), as soon as the custom list has a ready icon; they go with the scene.
#include "ads/AdmobBanner.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class CustomBannerPromoPlacement : public engine::Component {
    TRELLIS_CLASS(CustomBannerPromoPlacement)
public:
    Trellis::AdmobBanner::BannerPosition position = Trellis::AdmobBanner::BannerPosition::BottomCenter;
    bool fullWidth = true;

    void start() override;
    void onDestroy() override;

private:
    bool shown_ = false;
    engine::Routine showWhenReady();
};
