/*
 * Sets one animator layer's weight straight to 1 or 0, with no blending over time; both operations
 * do nothing while anim is unset.
 */
#include "characters/AvatirWeightHandler.h"

TRELLIS_REGISTER(AvatirWeightHandler)
void AvatirWeightHandler::bind(engine::ClassBuilder<AvatirWeightHandler>& b) {
    b.field("anim", &AvatirWeightHandler::anim).field("layerIndex", &AvatirWeightHandler::layerIndex);
    b.op("setWeight", &AvatirWeightHandler::setWeight).op("ReverseWeight", &AvatirWeightHandler::ReverseWeight);
}

void AvatirWeightHandler::setWeight() {
    if (anim) anim->setLayerWeight(layerIndex, 1);
}

void AvatirWeightHandler::ReverseWeight() {
    if (anim) anim->setLayerWeight(layerIndex, 0);
}
