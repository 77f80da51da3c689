/*
 * Shows one promoted game in a box banner, as a video or a still picture, and reports clicks on
 * it. The first instance to wake offers itself through the PromotionBoxBanner port, so callers
 * reach it without naming the class. A show request picks a game from PromoDataHandler, fills
 * either the video or the icon, switches the parent object on and moves the box to the requested
 * position. The index of the chosen game is kept in currentIndex, which a later click uses to find
 * the same game again.
 */
#include "promotion/CrossPromoBoxBannerController.h"

#include "platform/core/GameObject.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "promotion/CrossPromotionDetails.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromoMediaDownloadHandler.h"
#include "promotion/PromotionUnits.h"

TRELLIS_REGISTER(CrossPromoBoxBannerController)
void CrossPromoBoxBannerController::bind(engine::ClassBuilder<CrossPromoBoxBannerController>& b) {
    b.field("Current_Cross_Promo_Type", &CrossPromoBoxBannerController::Current_Cross_Promo_Type)
        .field("BoxBannerParentObject", &CrossPromoBoxBannerController::BoxBannerParentObject)
        .field("BoxBannerMoveableObject", &CrossPromoBoxBannerController::BoxBannerMoveableObject)
        .field("BoxBannerGameIcon", &CrossPromoBoxBannerController::BoxBannerGameIcon)
        .field("videoPlayer", &CrossPromoBoxBannerController::videoPlayer)
        .field("rawImage", &CrossPromoBoxBannerController::rawImage)
        .field("BoxBannerClickBtn", &CrossPromoBoxBannerController::BoxBannerClickBtn)
        .op("showBoxBannerCrossPromotion", &CrossPromoBoxBannerController::showBoxBannerCrossPromotion)
        .op("HideCrossPromotion", &CrossPromoBoxBannerController::HideCrossPromotion)
        .op("ClickIcon", &CrossPromoBoxBannerController::ClickIcon)
        .getter("isShowingPromoObject", &CrossPromoBoxBannerController::isShowingPromoObject)
        .field("currentIndex", &CrossPromoBoxBannerController::currentIndex);
}

namespace {
// Both anchors take this one point, as fractions of the parent with y upwards, and the offset
// moves the box from there. Position 1 (TopLeft) starts at the corner (0, 1) and goes 180 right
// and 160 down.
struct Placement {
    engine::Vec2 anchor;
    engine::Vec2 offset;
};
// By position: TopCenter, TopLeft, TopRight, BottomCenter, BottomLeft, BottomRight, Center.
constexpr Placement kBoxPlacement[] = {
    {{0.5f, 1}, {0, -160}}, {{0, 1}, {180, -160}}, {{1, 1}, {-195, -160}}, {{0.5f, 0}, {0, 165}},
    {{0, 0}, {180, 165}},   {{1, 0}, {-195, 165}}, {{0.5f, 0.5f}, {0, 0}},
};
}  // namespace

void CrossPromoBoxBannerController::awake() {
    // A later instance leaves here, neither replacing Instance nor touching the port.
    if (Instance) return;
    Instance = this;
    // The first provider stays, as the first unit stays Instance.
    if (!ports::get<ports::PromotionBoxBanner>()) ports::provide<ports::PromotionBoxBanner>(this);
}

// The handler is given by name, so the text must match the op registered in bind.
void CrossPromoBoxBannerController::start() { promotion::addClick(BoxBannerClickBtn.get(), *this, "ClickIcon"); }

void CrossPromoBoxBannerController::onDestroy() {
    // Withdrawing does nothing unless this object is the current provider, so a duplicate being
    // destroyed leaves the first one in place.
    ports::withdraw<ports::PromotionBoxBanner>(this);
    if (Instance.get() == this) Instance = nullptr;
}

bool CrossPromoBoxBannerController::HaveData() const {
    auto* data = PromoDataHandler::Instance.get();
    return data && data->IsAnyMediaAvailabe(Current_Cross_Promo_Type, false);
}

bool CrossPromoBoxBannerController::isToShowStarredGame() const {
    auto* details = CrossPromotionDetails::Instance.get();
    return details && details->isToShowStarredGame();
}

// No separate flag is kept: the parent object's own active state is the answer, false when no
// parent is assigned.
bool CrossPromoBoxBannerController::isShowingPromoObject() const {
    return BoxBannerParentObject && BoxBannerParentObject->activeSelf();
}

void CrossPromoBoxBannerController::showBoxBannerCrossPromotion(int position) {
    auto* data = PromoDataHandler::Instance.get();
    // With no data handler or no available media the call ends before changing anything, so a
    // banner already up stays as it was.
    if (!data || !HaveData()) return;
    const int chosen = promotion::chooseGame(*data, Current_Cross_Promo_Type, isToShowStarredGame());
    CrossPromoUnit* unit = data->unitAt(Current_Cross_Promo_Type, chosen);
    if (!unit) return;
    currentIndex = chosen;
    const Media_Type_Availabilty media = PromoDataHandler::GetMediaAvailbility(*unit);
    auto* cache = PromoMediaDownloadHandler::Instance.get();
    // A unit with both media prefers its video. Without the download handler or a video player,
    // even a video unit goes to the picture branch.
    if ((media == Media_Type_Availabilty::Video || media == Media_Type_Availabilty::Both) && cache && videoPlayer) {
        videoPlayer->url = cache->GetFilePath(*unit, Current_Cross_Promo_Type, Cross_Promo_Media_Type::Video, Ad_Style::None).string();
        promotion::setActive(rawImage.get(), true);
        promotion::setActive(videoPlayer->gameObject(), true);
        videoPlayer->Play();
        if (BoxBannerGameIcon) promotion::setActive(BoxBannerGameIcon->gameObject(), false);
    } else {
        promotion::setActive(rawImage.get(), false);
        // A game whose only picture is the ad-style one shows that one.
        engine::Sprite* sprite = data->GetSpriteFromIndex(Current_Cross_Promo_Type, chosen, Ad_Style::Simple);
        if (!sprite) sprite = data->GetSpriteFromIndex(Current_Cross_Promo_Type, chosen, Ad_Style::Admob_Style);
        if (BoxBannerGameIcon) {
            BoxBannerGameIcon->sprite = sprite;
            promotion::setActive(BoxBannerGameIcon->gameObject(), true);
        }
    }
    promotion::setActive(BoxBannerParentObject.get(), true);
    // The table has seven entries, 0 to 6. With a position outside them the banner still shows,
    // but stays where it was last placed.
    if (BoxBannerMoveableObject && position >= 0 && position < 7) {
        BoxBannerMoveableObject->anchorMin = BoxBannerMoveableObject->anchorMax = kBoxPlacement[position].anchor;
        BoxBannerMoveableObject->anchoredPosition = kBoxPlacement[position].offset;
    }
    engine::log().info("Promotion: box banner shows " + unit->GameName);
}

void CrossPromoBoxBannerController::HideCrossPromotion() {
    promotion::setActive(BoxBannerParentObject.get(), false);
    promotion::setActive(rawImage.get(), false);
    if (BoxBannerGameIcon) promotion::setActive(BoxBannerGameIcon->gameObject(), false);
}

void CrossPromoBoxBannerController::ClickIcon() {
    auto* data = PromoDataHandler::Instance.get();
    // The unit is looked up afresh on each click, and nothing is reported when the handler or the
    // unit is gone.
    CrossPromoUnit* unit = data ? data->unitAt(Current_Cross_Promo_Type, currentIndex) : nullptr;
    if (unit) promotion::clicked(ports::GameEvent::CP_Box_Banner_Clicked, *unit);
}
