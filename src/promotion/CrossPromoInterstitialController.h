#pragma once
// The promotion interstitial: a full-screen page of one promoted game (its clip, its plain icon or
// its ad-style picture with the store badge), whose close button works only 3 s of real time after
// the page appeared. The ad facade's last resort; banners are hidden while it is up and the current
// layout's come back when it closes. The first one is Instance and provides the facade's port.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/media/VideoPlayer.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "ports/PromotionBanners.h"
#include "ports/PromotionInterstitial.h"
#include "promotion/PromotionTypes.h"

class CrossPromoInterstitialController : public engine::Component,
                                         public ports::PromotionInterstitial,
                                         public ports::PromotionInterstitialState {
    TRELLIS_CLASS(CrossPromoInterstitialController)
public:
    static inline engine::Ref<CrossPromoInterstitialController> Instance;

    Cross_Promo_Type Current_Cross_Promo_Type = Cross_Promo_Type::Inters;
    engine::Ref<engine::GameObject> InterstitialParentObject;
    engine::Ref<engine::Image> InterstitialGameIcon;
    engine::Ref<engine::Button> InterstitialCrossBtn;
    engine::Ref<engine::Button> InterstitialClickBtn;
    engine::Ref<engine::Text> CloseTimer;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::GameObject> rawImage;
    engine::Ref<engine::Image> storeImage;
    engine::Sprite* googleSprite = nullptr;
    bool canClick = false;
    int currentIndex = 0;

    void awake() override;
    void onDestroy() override;

    void showInterstitialCrossPromotion() override;
    void showInterstitialPromoDelayed(float delay) override;
    void HideCrossPromotion();
    void crossBtnClicked();
    void ClickIcon();
    bool isShowingInterstitialCrossPromotion() const override;
    bool haveData() const;
    bool isToShowStarredGame() const;
    engine::Sprite* GetCurrentPlatformSprite() const { return googleSprite; }

private:
    engine::RoutineHandle countdown_;
    engine::Routine closeCountdown();
    engine::Routine delayedShow(float delay);
};
