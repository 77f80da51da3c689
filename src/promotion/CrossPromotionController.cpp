/*
 * Shows one promoted game's plain icon at a time in marked scene objects, driven by a chain of
 * real-time waits. ShowCrossPromtion searches from currentIndex for a ready icon, shows it and
 * starts rotation(), which waits, advances the index and calls it again. When there is nothing to
 * show it tries again after 5 seconds. routine_ holds the first wait and then the pending
 * rotation, so that hiding or closing can stop it, while isClosed blocks showing until
 * forceShowPromotion clears it.
 */
#include "promotion/CrossPromotionController.h"

#include "platform/core/GameObject.h"
#include "platform/runtime/Engine.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromotionUnits.h"

TRELLIS_REGISTER(PromotionDefiners)
void PromotionDefiners::bind(engine::ClassBuilder<PromotionDefiners>& b) {
    b.field("promotion_Object", &PromotionDefiners::promotion_Object);
}

TRELLIS_REGISTER(CrossPromotionController)
void CrossPromotionController::bind(engine::ClassBuilder<CrossPromotionController>& b) {
    using C = CrossPromotionController;
    b.field("isPromotionExist", &C::isPromotionExist)
        .field("isToShowPromotion", &C::isToShowPromotion)
        .field("interval", &C::interval)
        .field("afterCloseInterval", &C::afterCloseInterval)
        .field("currentIndex", &C::currentIndex)
        .field("isClosed", &C::isClosed)
        .op("ShowCrossPromtion", &C::ShowCrossPromtion)
        .op("HideCrossPromotion", &C::HideCrossPromotion)
        .op("closeCrossPromotion", &C::closeCrossPromotion)
        .op("forceShowPromotion", &C::forceShowPromotion)
        .op("ClickIcon", &C::ClickIcon)
        .getter("isShowing", &C::isShowing);
}

void CrossPromotionController::awake() {
    if (!Instance) Instance = this;
    setPromotionObjects();
}

void CrossPromotionController::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// Several parents and icons may be marked and all of them are switched together, but CrossButton
// keeps only the last cross found.
void CrossPromotionController::setPromotionObjects() {
    // Cleared first, so that a repeated call does not list the same object twice.
    ParentObject.clear();
    GameIcon.clear();
    for (PromotionDefiners* marker : engine::world().findObjectsOfType<PromotionDefiners>(true)) {
        engine::GameObject* object = marker->gameObject();
        switch (marker->promotion_Object) {
            case Promotion_Object::Parent:
                ParentObject.push_back(object);
                // Stays hidden until ShowCrossPromtion has an icon to put in it.
                object->setActive(false);
                break;
            case Promotion_Object::GameIcon:
                if (auto* image = object->getComponent<engine::Image>()) GameIcon.push_back(image);
                break;
            case Promotion_Object::CrossBtn:
                CrossButton = object->getComponent<engine::Button>();
                promotion::addClick(CrossButton.get(), *this, "HideCrossPromotion");
                break;
            case Promotion_Object::ClickBtn:
                promotion::addClick(object->getComponent<engine::Button>(), *this, "ClickIcon");
                break;
        }
    }
}

void CrossPromotionController::start() {
    // The two flags are read only here: they decide whether the rotation starts by itself, and
    // forceShowPromotion does not ask them.
    if (isPromotionExist && isToShowPromotion) routine_ = startRoutine(waitThenShow(1));
}

bool CrossPromotionController::HaveData() const {
    auto* data = PromoDataHandler::Instance.get();
    return data && data->IsAnyMediaAvailabe(Current_Cross_Promo_Type, false);
}

bool CrossPromotionController::isShowing() const {
    for (const auto& parent : ParentObject)
        if (parent && parent->activeSelf()) return true;
    return false;
}

engine::Routine CrossPromotionController::waitThenShow(double seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    ShowCrossPromtion();
}

void CrossPromotionController::ShowCrossPromtion() {
    auto* data = PromoDataHandler::Instance.get();
    if (!data) return;
    auto* list = data->units(Current_Cross_Promo_Type);
    // Nothing to show yet, or closed: look again in 5 seconds. This retry is not stored in
    // routine_, so stopping routine_ does not end it; isClosed is what keeps it from showing
    // anything after a close.
    if (!HaveData() || isClosed || !list || list->empty()) {
        startRoutine(waitThenShow(5));
        return;
    }
    const int count = static_cast<int>(list->size());
    int found = -1;
    for (int k = 0; k < count; ++k) {
        // Tests the records from currentIndex on and wraps round, each at most once. Adding count
        // keeps a negative index in range: with 4 records and currentIndex -1 the order is 3, 0,
        // 1, 2, and with currentIndex 6 it is 2, 3, 0, 1.
        const int position = ((currentIndex % count) + count + k) % count;
        if (data->IsIndexReady(Current_Cross_Promo_Type, Cross_Promo_Media_Type::Photo, position, Ad_Style::Simple)) {
            found = position;
            break;
        }
    }
    // Media but no ready plain icon: hidden, and looked at again as when there is no data.
    if (found < 0) {
        for (auto& parent : ParentObject) promotion::setActive(parent.get(), false);
        startRoutine(waitThenShow(5));
        return;
    }
    // Moves to the game really shown, past any skipped ones, because ClickIcon opens this index
    // and rotation() steps on from it.
    currentIndex = found;
    for (auto& icon : GameIcon)
        if (icon) icon->sprite = (*list)[found].simpleSprite;
    for (auto& parent : ParentObject) promotion::setActive(parent.get(), true);
    if (CrossButton) promotion::setActive(CrossButton->gameObject(), true);
    routine_ = startRoutine(rotation(interval));
}

// The list is read after the wait, as its length may have changed meanwhile. With 3 records the
// index runs 0, 1, 2, 0; with none, count - 1 is -1 and any index from 0 up returns to 0.
engine::Routine CrossPromotionController::rotation(double wait) {
    co_await engine::WaitForSecondsRealtime{wait};
    auto* data = PromoDataHandler::Instance.get();
    auto* list = data ? data->units(Current_Cross_Promo_Type) : nullptr;
    const int count = list ? static_cast<int>(list->size()) : 0;
    currentIndex = currentIndex >= count - 1 ? 0 : currentIndex + 1;
    ShowCrossPromtion();
}

void CrossPromotionController::HideCrossPromotion() {
    for (auto& parent : ParentObject) promotion::setActive(parent.get(), false);
    // The running rotation must stop first, or with the default values the icon would be back
    // within 5 seconds instead of 30.
    if (routine_) stopRoutine(routine_);
    routine_ = startRoutine(rotation(afterCloseInterval));
}

// Unlike HideCrossPromotion this starts no new wait, so the icon stays away until
// forceShowPromotion.
void CrossPromotionController::closeCrossPromotion() {
    if (routine_) stopRoutine(routine_);
    routine_ = {};
    for (auto& parent : ParentObject) promotion::setActive(parent.get(), false);
    isClosed = true;
}

void CrossPromotionController::forceShowPromotion() {
    // Must come before the show, which would otherwise only schedule another retry.
    isClosed = false;
    ShowCrossPromtion();
}

void CrossPromotionController::ClickIcon() {
    auto* data = PromoDataHandler::Instance.get();
    CrossPromoUnit* unit = data ? data->unitAt(Current_Cross_Promo_Type, currentIndex) : nullptr;
    if (unit) promotion::clicked(ports::GameEvent::Cross_Promotion_AD_Clicked, *unit);
}
