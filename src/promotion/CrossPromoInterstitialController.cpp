/*
 * Fills and runs a full-screen promotion page. A show chooses a game, decides between its clip and
 * a picture, switches the page's parts to match, then restarts the close countdown and hides the
 * banners. The close button is obeyed only after the countdown has set canClick, and closing asks
 * for the banners back. currentIndex ties the visible page to the record that a click opens.
 */
#include "promotion/CrossPromoInterstitialController.h"

#include "platform/core/GameObject.h"
#include "platform/runtime/Engine.h"
#include "ports/BannerVisibility.h"
#include "ports/Port.h"
#include "promotion/CrossPromotionDetails.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromoMediaDownloadHandler.h"
#include "promotion/PromotionUnits.h"

TRELLIS_REGISTER(CrossPromoInterstitialController)
void CrossPromoInterstitialController::bind(engine::ClassBuilder<CrossPromoInterstitialController>& b) {
    using C = CrossPromoInterstitialController;
    b.field("Current_Cross_Promo_Type", &C::Current_Cross_Promo_Type)
        .field("InterstitialParentObject", &C::InterstitialParentObject)
        .field("InterstitialGameIcon", &C::InterstitialGameIcon)
        .field("InterstitialCrossBtn", &C::InterstitialCrossBtn)
        .field("InterstitialClickBtn", &C::InterstitialClickBtn)
        .field("CloseTimer", &C::CloseTimer)
        .field("videoPlayer", &C::videoPlayer)
        .field("rawImage", &C::rawImage)
        .field("storeImage", &C::storeImage)
        .field("googleSprite", &C::googleSprite)
        .field("canClick", &C::canClick)
        .field("currentIndex", &C::currentIndex)
        .op("showInterstitialCrossPromotion", &C::showInterstitialCrossPromotion)
        .op("showInterstitialPromoDelayed", &C::showInterstitialPromoDelayed)
        .op("HideCrossPromotion", &C::HideCrossPromotion)
        .op("crossBtnClicked", &C::crossBtnClicked)
        .op("ClickIcon", &C::ClickIcon)
        .getter("isShowingInterstitialCrossPromotion", &C::isShowingInterstitialCrossPromotion);
}

void CrossPromoInterstitialController::awake() {
    // A later copy neither offers the ports nor gets its buttons wired.
    if (Instance) return;
    Instance = this;
    // The first provider stays, as the first unit stays Instance.
    if (!ports::get<ports::PromotionInterstitial>()) ports::provide<ports::PromotionInterstitial>(this);
    // The first provider stays, as the first unit stays Instance.
    if (!ports::get<ports::PromotionInterstitialState>()) ports::provide<ports::PromotionInterstitialState>(this);
    promotion::addClick(InterstitialClickBtn.get(), *this, "ClickIcon");
    promotion::addClick(InterstitialCrossBtn.get(), *this, "crossBtnClicked");
}

void CrossPromoInterstitialController::onDestroy() {
    ports::withdraw<ports::PromotionInterstitial>(this);
    ports::withdraw<ports::PromotionInterstitialState>(this);
    if (Instance.get() == this) Instance = nullptr;
}

bool CrossPromoInterstitialController::haveData() const {
    auto* data = PromoDataHandler::Instance.get();
    return data && data->IsAnyMediaAvailabe(Current_Cross_Promo_Type, false);
}

bool CrossPromoInterstitialController::isToShowStarredGame() const {
    auto* details = CrossPromotionDetails::Instance.get();
    return details && details->isToShowStarredGame();
}

// The page object's own active flag is the only record of being shown, so code that switches that
// object also changes this answer. Without a page object the answer is false.
bool CrossPromoInterstitialController::isShowingInterstitialCrossPromotion() const {
    return InterstitialParentObject && InterstitialParentObject->activeSelf();
}

void CrossPromoInterstitialController::showInterstitialCrossPromotion() {
    // The badge and the clip player may still be on from the previous page. Only the branches
    // below switch them on again, and this reset happens even when the show then gives up for lack
    // of data.
    if (storeImage) promotion::setActive(storeImage->gameObject(), false);
    if (videoPlayer) promotion::setActive(videoPlayer->gameObject(), false);
    auto* data = PromoDataHandler::Instance.get();
    if (!data || !haveData()) return;
    const int chosen = promotion::chooseGame(*data, Current_Cross_Promo_Type, isToShowStarredGame());
    CrossPromoUnit* unit = data->unitAt(Current_Cross_Promo_Type, chosen);
    // A choice that names no record ends the show before currentIndex changes, so a page already
    // up keeps its click target.
    if (!unit) return;
    currentIndex = chosen;
    auto* details = CrossPromotionDetails::Instance.get();
    const Media_Type_Availabilty media = PromoDataHandler::GetMediaAvailbility(*unit);
    // Clip-only games use the clip and games with both kinds ask the details; without details the
    // picture is taken.
    bool video = media == Media_Type_Availabilty::Video;
    if (media == Media_Type_Availabilty::Both) video = details && details->isToShowVideo();
    auto* cache = PromoMediaDownloadHandler::Instance.get();
    // A clip needs the download cache for its file path and a player to run it. If either is
    // missing, the page falls back to the picture branch.
    if (video && cache && videoPlayer) {
        videoPlayer->url = cache->GetFilePath(*unit, Current_Cross_Promo_Type, Cross_Promo_Media_Type::Video, Ad_Style::None).string();
        promotion::setActive(rawImage.get(), true);
        promotion::setActive(videoPlayer->gameObject(), true);
        videoPlayer->Play();
        if (InterstitialGameIcon) promotion::setActive(InterstitialGameIcon->gameObject(), false);
    } else {
        promotion::setActive(rawImage.get(), false);
        // With both pictures ready the plain icon is the default and isToShowAdmobStyle can
        // replace it with the ad-style one. With only one ready, that one is used without asking,
        // and with neither the style stays None.
        const bool simple = PromoDataHandler::IsMediaStatusReady(unit->simple_photo_Status);
        const bool admob = PromoDataHandler::IsMediaStatusReady(unit->admobStyle_photo_Status);
        Ad_Style style = Ad_Style::None;
        if (simple) {
            style = Ad_Style::Simple;
            if (admob && details && details->isToShowAdmobStyle()) {
                if (storeImage) {
                    storeImage->sprite = GetCurrentPlatformSprite();
                    promotion::setActive(storeImage->gameObject(), true);
                }
                style = Ad_Style::Admob_Style;
            }
        } else if (admob) {
            style = Ad_Style::Admob_Style;
        }
        if (InterstitialGameIcon) {
            InterstitialGameIcon->sprite = data->GetSpriteFromIndex(Current_Cross_Promo_Type, chosen, style);
            promotion::setActive(InterstitialGameIcon->gameObject(), true);
        }
    }
    // Switched on after its parts are set, so a hidden page does not open with the previous game's
    // picture.
    promotion::setActive(InterstitialParentObject.get(), true);
    // A countdown left from an earlier show would unlock the new page too soon: one started 2 s
    // earlier would set canClick after 1 s instead of 3.
    if (countdown_) stopRoutine(countdown_);
    countdown_ = startRoutine(closeCountdown());
    if (auto* banners = ports::get<ports::BannerVisibility>()) banners->HideAllBanners();
    engine::log().info("Promotion: interstitial shows " + unit->GameName + (video ? " (clip)" : ""));
}

// Shows 3, 2 and 1 for a second each, then unlocks closing. The close button is visible all the
// while, but crossBtnClicked ignores it until canClick is true. Without a CloseTimer the three
// seconds still pass, only without digits.
engine::Routine CrossPromoInterstitialController::closeCountdown() {
    canClick = false;
    if (InterstitialCrossBtn) promotion::setActive(InterstitialCrossBtn->gameObject(), true);
    engine::GameObject* display = CloseTimer ? CloseTimer->gameObject()->parent() : nullptr;
    promotion::setActive(display, true);
    for (const char* digits : {"3", "2", "1"}) {
        if (CloseTimer) CloseTimer->text = digits;
        co_await engine::WaitForSecondsRealtime{1};
    }
    canClick = true;
    // Reads the parent again instead of using display, since that pointer was taken before the
    // waits and the text may be gone by now.
    if (CloseTimer) promotion::setActive(CloseTimer->gameObject()->parent(), false);
}

// The routine's handle is not kept, so HideCrossPromotion does not cancel a waiting show, and two
// calls lead to two shows.
void CrossPromoInterstitialController::showInterstitialPromoDelayed(float delay) { startRoutine(delayedShow(delay)); }

engine::Routine CrossPromoInterstitialController::delayedShow(float delay) {
    co_await engine::WaitForSecondsRealtime{delay};
    // Data and readiness are checked now, after the delay, not when the delayed show was
    // requested.
    showInterstitialCrossPromotion();
}

// Closes at once whatever canClick says; the waiting time is enforced only in crossBtnClicked. The
// player is stopped on picture pages too, so no separate note of the page's kind is needed.
void CrossPromoInterstitialController::HideCrossPromotion() {
    promotion::setActive(InterstitialParentObject.get(), false);
    if (videoPlayer) videoPlayer->Stop();
    if (auto* banners = ports::get<ports::BannerVisibility>()) banners->ShowCurrentPresetBanners();
}

void CrossPromoInterstitialController::crossBtnClicked() {
    if (!canClick) return;
    HideCrossPromotion();
    // Locks the button again, so a second press does not hide the page and bring the banners back
    // twice.
    canClick = false;
}

// Not held back by canClick: the game can be opened during the countdown. This method does not
// close the page itself.
void CrossPromoInterstitialController::ClickIcon() {
    auto* data = PromoDataHandler::Instance.get();
    CrossPromoUnit* unit = data ? data->unitAt(Current_Cross_Promo_Type, currentIndex) : nullptr;
    if (unit) promotion::clicked(ports::GameEvent::Cross_Promo_Inters_Clicked, *unit);
}
