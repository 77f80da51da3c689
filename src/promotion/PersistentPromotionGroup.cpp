/*
 * Hands the whole persistence rule, first object kept and later ones destroyed, to
 * keepFirstAcrossScenes().
 */
#include "promotion/PersistentPromotionGroup.h"

#include "platform/core/KeepFirst.h"

TRELLIS_REGISTER(PersistentPromotionGroup)
void PersistentPromotionGroup::bind(engine::ClassBuilder<PersistentPromotionGroup>&) {}

void PersistentPromotionGroup::start() { engine::keepFirstAcrossScenes(*this); }
