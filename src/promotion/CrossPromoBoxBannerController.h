#pragma once
// The box promotion: one promoted game in a medium-rectangle place that no network ad fills,
// its clip when it has one (always preferred), else its plain icon. Long-lived; the first one is
// Instance and provides the banner manager's box port.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/media/VideoPlayer.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/RectTransform.h"
#include "ports/PromotionBanners.h"
#include "promotion/PromotionTypes.h"

class CrossPromoBoxBannerController : public engine::Component, public ports::PromotionBoxBanner {
    TRELLIS_CLASS(CrossPromoBoxBannerController)
public:
    static inline engine::Ref<CrossPromoBoxBannerController> Instance;

    Cross_Promo_Type Current_Cross_Promo_Type = Cross_Promo_Type::Box;
    engine::Ref<engine::GameObject> BoxBannerParentObject;
    engine::Ref<engine::RectTransform> BoxBannerMoveableObject;
    engine::Ref<engine::Image> BoxBannerGameIcon;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::GameObject> rawImage;
    engine::Ref<engine::Button> BoxBannerClickBtn;
    int currentIndex = 0;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void showBoxBannerCrossPromotion(int position) override;
    void HideCrossPromotion() override;
    void ClickIcon();
    bool isShowingPromoObject() const override;
    bool HaveData() const;
    bool isToShowStarredGame() const;
};
