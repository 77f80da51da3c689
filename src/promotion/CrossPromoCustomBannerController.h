#pragma once
// The custom banners: standard-size (and full-width) banners of promoted games' plain icons, one
// instance per show, never two of the same game on screen at once; a full-width place is filled
// with a pair of standard ones for an all-ages game, one centred for children. One hide removes
// them all and frees every game. The first one is Instance.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "ports/PromotionBanners.h"
#include "promotion/PromotionTypes.h"

enum class Banner_Type { Banner = 0, Smart_Banner = 1 };
TRELLIS_ENUM(Banner_Type, "Banner", "Smart_Banner")

class CustomBannerDetails : public engine::Component {
    TRELLIS_CLASS(CustomBannerDetails)
public:
    Banner_Type bannerType = Banner_Type::Banner;
    int position = 0;  // the banner position enumeration's value
    int dataIndex = 0;
    engine::Ref<engine::Image> bannerImage;
    engine::Ref<engine::Button> clickBtn;

    void awake() override;
    void clicked();
};

class CrossPromoCustomBannerController : public engine::Component, public ports::PromotionCustomBanners {
    TRELLIS_CLASS(CrossPromoCustomBannerController)
public:
    static inline engine::Ref<CrossPromoCustomBannerController> Instance;

    Cross_Promo_Type Current_Cross_Promo_Type = Cross_Promo_Type::Custom;
    engine::Ref<engine::GameObject> CustomBannerCanvas;
    engine::Ref<engine::GameObject> CustomBannerParentObject;
    engine::Ref<engine::GameObject> customStdBanner;
    engine::Ref<engine::GameObject> customSmartBanner;
    std::vector<engine::Ref<CustomBannerDetails>> allCustomBannerDetails;
    std::vector<engine::Ref<CustomBannerDetails>> allCustomSmartBannerDetails;
    std::vector<int> nonUsedData;

    void awake() override;
    void onDestroy() override;

    void showCustomBannerPromo(Banner_Type banner_Type, int position);
    void showStdBannerPromo(int position) { showCustomBannerPromo(Banner_Type::Banner, position); }
    void showSmartBannerAlternativesPromo(int position);
    void HideCrossPromotion() override;
    void ClickIcon(int index, Banner_Type banner_Type);
    bool isShowingCustomBannerPromo() const;
    bool HaveData() const;
    void setNonUsedList();
    bool IsIndexReadyFromNonUsedData(int index);
    engine::Sprite* GetSpriteFromIndexNonUsedData(int index);
    int bannersOnScreen() const { return static_cast<int>(allCustomBannerDetails.size() + allCustomSmartBannerDetails.size()); }
};
