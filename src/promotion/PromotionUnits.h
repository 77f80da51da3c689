#pragma once
// What the promotion's display units share: choosing a game of a list, wiring a button to an
// operation of a unit, switching scene parts on and off, posting a click.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/widgets/Button.h"
#include "ports/Analytics.h"
#include "promotion/PromotionTypes.h"

class PromoDataHandler;

namespace promotion {

// A list position whose record has media: a starred one when `starred` and one has, else any.
// Random draws as the units' rule says, bounded: after 64 misses the next position with media
// from a random start is taken. -1 when none has media.
int chooseGame(PromoDataHandler& data, Cross_Promo_Type type, bool starred);

// Appends a call of `operation` on `target` to the button's click actions (once).
void addClick(engine::Button* button, engine::Component& target, std::string_view operation);

void setActive(engine::GameObject* object, bool active);

// Posts the click (when the analytics facade exists) and opens the store page.
void clicked(ports::GameEvent event, const CrossPromoUnit& unit);

}  // namespace promotion
