/*
 * Fills an image while a tagged object stands in the trigger, and runs the completion actions when
 * it is full. The image's own fill amount is the progress; no separate counter is kept. All three
 * trigger handlers first ask counts, which refuses everything until start has found an image.
 */
#include "levelplay/triggers/ParkingHandler.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace Trellis::Utilities {

TRELLIS_REGISTER(ParkingHandler)
void ParkingHandler::bind(engine::ClassBuilder<ParkingHandler>& b) {
    b.field("comparingTag", &ParkingHandler::comparingTag)
        .field("fillingSpeed", &ParkingHandler::fillingSpeed)
        .field("parkingImage", &ParkingHandler::parkingImage)
        .field("imageBackToStartWhenExit", &ParkingHandler::imageBackToStartWhenExit)
        .field("ParkingCompleteEvent", &ParkingHandler::ParkingCompleteEvent)
        .field("isTrigger", &ParkingHandler::isTrigger)
        .field("isFillingComplete", &ParkingHandler::isFillingComplete);
}

void ParkingHandler::start() {
    if (!parkingImage) {
        engine::log().error("No Image passed in parking handler");
        return;
    }
    // A missing sprite is only reported; the spot still becomes usable.
    if (!parkingImage->sprite) engine::log().error("Image Missing in parking image");
    parkingImage->setFillAmount(0);
    usable_ = true;
}

bool ParkingHandler::counts(engine::Collider& other) const {
    return usable_ && parkingImage && other.gameObject() && other.gameObject()->compareTag(comparingTag);
}

void ParkingHandler::onTriggerEnter(engine::Collider& other) {
    if (!counts(other) || isFillingComplete) return;
    // Only the first entry empties the fill here. Without draining on exit, a later entry resumes:
    // 100 steps at 0.004 leave 0.4, and the next stay continues from there.
    if (!isTrigger) {
        isTrigger = true;
        parkingImage->setFillAmount(0);
    }
    engine::log().info("trigger enter" + other.gameObject()->name());
    parkingImage->gameObject()->setActive(true);
}

void ParkingHandler::onTriggerStay(engine::Collider& other) {
    if (!counts(other)) return;
    parkingImage->setFillAmount(parkingImage->fillAmount() + fillingSpeed);
    // The small margin allows for rounding in the repeated additions. The flag is set before the
    // event runs, so later steps cannot run it again.
    if (!isFillingComplete && parkingImage->fillAmount() >= 1 - 1e-5f) {
        isFillingComplete = true;
        parkingImage->gameObject()->setActive(false);
        ParkingCompleteEvent.run();
    }
}

void ParkingHandler::onTriggerExit(engine::Collider& other) {
    if (!counts(other)) return;
    parkingImage->gameObject()->setActive(false);
    if (imageBackToStartWhenExit) parkingImage->setFillAmount(0);
}

}  // namespace Trellis::Utilities
