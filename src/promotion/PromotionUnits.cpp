/*
 * Picks a promoted game that has media, wires buttons to component operations and handles a click
 * on a promotion. The choice draws positions at random for a bounded number of tries, then walks
 * the list once so that it always ends. The helpers accept a null button or scene object and do
 * nothing.
 */
#include "promotion/PromotionUnits.h"

#include "platform/core/GameObject.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "promotion/PromoDataHandler.h"

namespace promotion {

int chooseGame(PromoDataHandler& data, Cross_Promo_Type type, bool starred) {
    PromoTypeDetail* detail = data.GetPromoTypeDetail(type);
    if (!detail) return -1;
    const int count = static_cast<int>(detail->crossPromoUnits->size());
    auto hasMedia = [&](int position) { return data.IsAnyMediaAvailabe(type, position); };
    // Holds positions in the unit list, so an entry can be returned as it is.
    const auto& stars = detail->starredGamesIndexList;
    if (starred && data.IsAnyMediaAvailabe(type, true)) {
        if (stars.size() == 1) return stars[0];
        for (int tries = 0; tries < 64; ++tries) {
            const int position = stars[randomBelow(static_cast<int>(stars.size()))];
            if (hasMedia(position)) return position;
        }
        // Walks every star once, wrapping at the end. If none has media by now, control falls
        // through to the whole list.
        const int from = randomBelow(static_cast<int>(stars.size()));
        for (std::size_t k = 0; k < stars.size(); ++k) {
            const int position = stars[(from + k) % stars.size()];
            if (hasMedia(position)) return position;
        }
    }
    // Without this, randomBelow(0) would return 0 and the loop would ask about a record that
    // doesn't exist.
    if (count == 0) return -1;
    for (int tries = 0; tries < 64; ++tries) {
        const int position = randomBelow(count);
        if (hasMedia(position)) return position;
    }
    // With 5 records and a start of 3 the order is 3, 4, 0, 1, 2.
    const int from = randomBelow(count);
    for (int k = 0; k < count; ++k)
        if (hasMedia((from + k) % count)) return (from + k) % count;
    return -1;
}

void addClick(engine::Button* button, engine::Component& target, std::string_view operation) {
    if (!button) return;
    const engine::OpInfo* op = target.classInfo()->op(operation);
    // An operation name the class doesn't have leaves the button unchanged, without a message.
    if (!op) return;
    // Both operation and target must match, so repeated wiring doesn't make one click run twice,
    // while two components may still share a button.
    for (const engine::SceneAction& a : button->onClick.actions)
        if (a.op == op && a.target.get() == &target) return;
    engine::SceneAction action;
    action.target = engine::Ref<engine::Object>(&target);
    action.op = op;
    action.description = target.gameObject()->path() + " " + std::string(target.classInfo()->name) + "." + std::string(operation);
    button->onClick.actions.push_back(std::move(action));
}

void setActive(engine::GameObject* object, bool active) {
    if (object) object->setActive(active);
}

void clicked(ports::GameEvent event, const CrossPromoUnit& unit) {
    // Analytics is optional; the page opens either way.
    if (auto* analytics = ports::get<ports::Analytics>())
        analytics->PostEvent(event, unit.GameName, ports::EventParameter::Click);
    engine::app().openUrl(unit.GameUrl);
}

}  // namespace promotion
