/*
 * Puts promoted games' plain icons on screen as banners cloned from templates, and keeps two shows
 * from picking the same game. Each show filters the records by isUsed and readiness, draws one at
 * random, clones the template, places it and marks the record used. The clone carries the record's
 * index, so its button leads back through the first controller to that record. Hiding destroys the
 * clones and clears the isUsed flags, which live in the data handler's records and not here.
 */
#include "promotion/CrossPromoCustomBannerController.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/RectTransform.h"
#include "ports/Port.h"
#include "promotion/CrossPromotionDetails.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromotionUnits.h"

namespace {
using Vec2 = engine::Vec2;
// The anchor is a fraction of the parent and the offset is counted from it: {0.5, 1} with {0, -28}
// lies 28 units below the middle of the top edge. With moves false the template's own layout is
// left alone.
struct Placement {
    bool moves;
    Vec2 anchor;
    Vec2 offset;
};
// TopCenter, TopLeft, TopRight, BottomCenter, BottomLeft, BottomRight, Center (left as placed).
constexpr Placement kStdPlacement[] = {
    {true, {0.5f, 1}, {0, -28}}, {true, {0, 1}, {160, -28}}, {true, {1, 1}, {-160, -28}}, {true, {0.5f, 0}, {0, 30}},
    {true, {0, 0}, {160, 30}},   {true, {1, 0}, {-160, 30}}, {false, {}, {}},
};
// The values are row numbers of kStdPlacement, so both must keep the same order. Row 6, the
// centre, has no name because no code here compares against it.
enum Position { TopCenter = 0, TopLeft = 1, TopRight = 2, BottomCenter = 3, BottomLeft = 4, BottomRight = 5 };
}  // namespace

TRELLIS_REGISTER(CustomBannerDetails)
void CustomBannerDetails::bind(engine::ClassBuilder<CustomBannerDetails>& b) {
    b.field("bannerType", &CustomBannerDetails::bannerType)
        .field("position", &CustomBannerDetails::position)
        .field("dataIndex", &CustomBannerDetails::dataIndex)
        .field("bannerImage", &CustomBannerDetails::bannerImage)
        .field("clickBtn", &CustomBannerDetails::clickBtn)
        .op("clicked", &CustomBannerDetails::clicked);
}

void CustomBannerDetails::awake() { promotion::addClick(clickBtn.get(), *this, "clicked"); }

void CustomBannerDetails::clicked() {
    // The controller is looked up at click time, so a click with no live controller does nothing.
    // The bannerType passed on is the template's own value and decides which branch of ClickIcon
    // runs.
    if (auto* controller = CrossPromoCustomBannerController::Instance.get()) controller->ClickIcon(dataIndex, bannerType);
}

TRELLIS_REGISTER(CrossPromoCustomBannerController)
void CrossPromoCustomBannerController::bind(engine::ClassBuilder<CrossPromoCustomBannerController>& b) {
    using C = CrossPromoCustomBannerController;
    b.field("Current_Cross_Promo_Type", &C::Current_Cross_Promo_Type)
        .field("CustomBannerCanvas", &C::CustomBannerCanvas)
        .field("CustomBannerParentObject", &C::CustomBannerParentObject)
        .field("customStdBanner", &C::customStdBanner)
        .field("customSmartBanner", &C::customSmartBanner)
        .op("showStdBannerPromo", &C::showStdBannerPromo)
        .op("showSmartBannerAlternativesPromo", &C::showSmartBannerAlternativesPromo)
        .op("HideCrossPromotion", &C::HideCrossPromotion)
        .getter("isShowingCustomBannerPromo", &C::isShowingCustomBannerPromo)
        .getter("bannersOnScreen", &C::bannersOnScreen);
}

void CrossPromoCustomBannerController::awake() {
    // A later copy stops here and never offers itself as the port.
    if (Instance) return;
    Instance = this;
    // The first provider stays, as the first unit stays Instance.
    if (!ports::get<ports::PromotionCustomBanners>()) ports::provide<ports::PromotionCustomBanners>(this);
}

void CrossPromoCustomBannerController::onDestroy() {
    ports::withdraw<ports::PromotionCustomBanners>(this);
    // Destroying a later copy must not clear the first one's Instance.
    if (Instance.get() == this) Instance = nullptr;
}

bool CrossPromoCustomBannerController::HaveData() const {
    auto* data = PromoDataHandler::Instance.get();
    return data && data->IsAnyMediaAvailabe(Current_Cross_Promo_Type, false);
}

bool CrossPromoCustomBannerController::isShowingCustomBannerPromo() const { return bannersOnScreen() > 0; }

// Rebuilds the indices of the records that are not on screen. They are positions in the handler's
// list at this moment, so each show calls this again before it draws. Without data the list is
// left empty.
void CrossPromoCustomBannerController::setNonUsedList() {
    nonUsedData.clear();
    auto* data = PromoDataHandler::Instance.get();
    auto* list = data ? data->units(Current_Cross_Promo_Type) : nullptr;
    if (!list) return;
    for (int i = 0; i < static_cast<int>(list->size()); ++i)
        if (!(*list)[i].isUsed) nonUsedData.push_back(i);
}

bool CrossPromoCustomBannerController::IsIndexReadyFromNonUsedData(int index) {
    auto* data = PromoDataHandler::Instance.get();
    return data && data->IsIndexReady(Current_Cross_Promo_Type, Cross_Promo_Media_Type::Photo, index, Ad_Style::Simple);
}

engine::Sprite* CrossPromoCustomBannerController::GetSpriteFromIndexNonUsedData(int index) {
    auto* data = PromoDataHandler::Instance.get();
    return data ? data->GetSpriteFromIndex(Current_Cross_Promo_Type, index, Ad_Style::Simple) : nullptr;
}

// Adds one banner. An early return leaves the isUsed flags, the banner lists and the canvas as
// they were, because those change only once a usable clone exists. With five records of which 1 is
// used and 3 is not ready, ready becomes {0, 2, 4} and the draw is over three slots, not five.
void CrossPromoCustomBannerController::showCustomBannerPromo(Banner_Type banner_Type, int position) {
    auto* data = PromoDataHandler::Instance.get();
    if (!data || !HaveData()) return;
    auto* list = data->units(Current_Cross_Promo_Type);
    // An empty list also returns here, since all_of is true when there are no elements.
    if (std::all_of(list->begin(), list->end(), [](const CrossPromoUnit& u) { return u.isUsed; })) return;
    setNonUsedList();
    std::vector<int> ready;
    for (int index : nonUsedData)
        if (IsIndexReadyFromNonUsedData(index)) ready.push_back(index);
    // Unused records may all lack a ready icon; returning here keeps the draw from being asked for
    // a number below 0 entries.
    if (ready.empty()) return;
    // A uniform draw among the unused records until one is ready is a uniform pick of the ready ones.
    const int chosen = ready[randomBelow(static_cast<int>(ready.size()))];
    engine::GameObject* templ = banner_Type == Banner_Type::Banner ? customStdBanner.get() : customSmartBanner.get();
    if (!templ) {
        engine::log().error("Promotion: no custom banner template for " +
                            std::string(banner_Type == Banner_Type::Banner ? "Banner" : "Smart_Banner"));
        return;
    }
    engine::GameObject* instance = engine::world().instantiate(*templ, CustomBannerParentObject.get());
    instance->setActive(true);
    auto* details = instance->getComponent<CustomBannerDetails>();
    // Hiding finds banners only through the two details lists, so a clone without this component
    // could never be removed and is destroyed at once.
    if (!details) {
        engine::log().error("Promotion: the custom banner template has no CustomBannerDetails");
        engine::world().destroy(instance);
        return;
    }
    (banner_Type == Banner_Type::Banner ? allCustomBannerDetails : allCustomSmartBannerDetails).push_back(details);
    details->position = position;
    // An index into the handler's list, not into ready or nonUsedData; ClickIcon looks the game up
    // with it.
    details->dataIndex = chosen;
    if (details->bannerImage) details->bannerImage->sprite = GetSpriteFromIndexNonUsedData(chosen);
    if (auto* rect = instance->getComponent<engine::RectTransform>()) {
        // The range test protects the table lookup. Position 6 and values outside the table keep
        // the place the template was given.
        if (banner_Type == Banner_Type::Banner && position >= 0 && position < 7 && kStdPlacement[position].moves) {
            rect->anchorMin = rect->anchorMax = kStdPlacement[position].anchor;
            rect->anchoredPosition = kStdPlacement[position].offset;
        } else if (banner_Type == Banner_Type::Smart_Banner && (position == BottomCenter || position == TopCenter)) {
            // Anchors running from x 0 to x 1 stretch the banner over the parent's full width, and
            // y picks the bottom or top edge. The 28 units push it inwards, up from the bottom or
            // down from the top.
            const float y = position == BottomCenter ? 0.f : 1.f;
            rect->anchorMin = {0, y};
            rect->anchorMax = {1, y};
            rect->anchoredPosition = {0, position == BottomCenter ? 28.f : -28.f};
        }
    }
    (*list)[chosen].isUsed = true;
    promotion::setActive(CustomBannerCanvas.get(), true);
    engine::log().info("Promotion: custom banner shows " + (*list)[chosen].GameName);
}

// Fills a full-width place with standard banners; positions other than the two centres do nothing.
// Each call marks its game used before the next one draws, so a pair shows two different games,
// and with a single ready game left only the right-hand banner appears. Missing details count as
// not children.
void CrossPromoCustomBannerController::showSmartBannerAlternativesPromo(int position) {
    const auto* details = CrossPromotionDetails::Instance.get();
    const bool children = details && details->age_Group == Age_Group::Children;
    if (position == BottomCenter) {
        if (children) showStdBannerPromo(BottomCenter);
        else {
            showStdBannerPromo(BottomRight);
            showStdBannerPromo(BottomLeft);
        }
    } else if (position == TopCenter) {
        if (children) showStdBannerPromo(TopCenter);
        else {
            showStdBannerPromo(TopRight);
            showStdBannerPromo(TopLeft);
        }
    }
}

void CrossPromoCustomBannerController::HideCrossPromotion() {
    // With no banner listed, neither the canvas nor the isUsed flags are touched.
    if (!isShowingCustomBannerPromo()) return;
    promotion::setActive(CustomBannerCanvas.get(), false);
    for (auto* banners : {&allCustomBannerDetails, &allCustomSmartBannerDetails}) {
        for (auto& d : *banners)
            if (d) engine::world().destroy(d->gameObject());
        banners->clear();
    }
    // Frees the whole list of this type, so the next show may draw any ready game again.
    auto* data = PromoDataHandler::Instance.get();
    if (auto* list = data ? data->units(Current_Cross_Promo_Type) : nullptr)
        for (CrossPromoUnit& u : *list) u.isUsed = false;
}

void CrossPromoCustomBannerController::ClickIcon(int index, Banner_Type banner_Type) {
    auto* data = PromoDataHandler::Instance.get();
    CrossPromoUnit* unit = data ? data->unitAt(Current_Cross_Promo_Type, index) : nullptr;
    if (!unit) return;
    // A standard banner's click is handled together with its game event; the full-width one opens
    // the game's address directly, without an event.
    if (banner_Type == Banner_Type::Banner) promotion::clicked(ports::GameEvent::CP_Custom_Std_Banner_Clicked, *unit);
    else engine::app().openUrl(unit->GameUrl);
}
