/*
 * Keeps the first ad group alive across scene loads, starting once its scene is active.
 */
#include "ads/PersistentAdsGroup.h"

#include "platform/core/KeepFirst.h"

namespace Trellis {

TRELLIS_REGISTER(PersistentAdsGroup)
void PersistentAdsGroup::bind(engine::ClassBuilder<PersistentAdsGroup>&) {}

void PersistentAdsGroup::start() { engine::keepFirstAcrossScenes(*this); }

}  // namespace Trellis
