/*
 * Sends three physics contacts, each behind its own switch, down one path: handle compares the
 * collider's object with the tag list, and apply carries out the chosen details, at once or after
 * the wait in detailsRoutine. No state is kept between contacts, so each matching tag of each
 * contact counts by itself and delayed runs can overlap.
 */
#include "levelplay/triggers/TriggerHandler.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace Trellis::Utilities {

void TriggerDetails::bind(engine::RecordBuilder<TriggerDetails>& b) {
    b.field("isDelay", &TriggerDetails::isDelay)
        .field("isToDestroyOnTrigger", &TriggerDetails::isToDestroyOnTrigger)
        .field("isToEnableObjects", &TriggerDetails::isToEnableObjects)
        .field("isToDisableObjects", &TriggerDetails::isToDisableObjects)
        .field("delay", &TriggerDetails::delay)
        .field("destroyTime", &TriggerDetails::destroyTime)
        .field("objectsToEnable", &TriggerDetails::objectsToEnable)
        .field("objectsToDisable", &TriggerDetails::objectsToDisable)
        .field("triggerEvent", &TriggerDetails::triggerEvent);
}

TRELLIS_REGISTER(TriggerHandler)
void TriggerHandler::bind(engine::ClassBuilder<TriggerHandler>& b) {
    b.field("comparingTag", &TriggerHandler::comparingTag)
        .field("isTriggerEnter", &TriggerHandler::isTriggerEnter)
        .field("isTriggerStay", &TriggerHandler::isTriggerStay)
        .field("isTriggerExit", &TriggerHandler::isTriggerExit)
        .field("triggerEnterDetails", &TriggerHandler::triggerEnterDetails)
        .field("triggerStayDetails", &TriggerHandler::triggerStayDetails)
        .field("triggerExitDetails", &TriggerHandler::triggerExitDetails);
}

void TriggerHandler::onTriggerEnter(engine::Collider& other) {
    if (isTriggerEnter) handle(other, triggerEnterDetails);
}
void TriggerHandler::onTriggerStay(engine::Collider& other) {
    if (isTriggerStay) handle(other, triggerStayDetails);
}
void TriggerHandler::onTriggerExit(engine::Collider& other) {
    if (isTriggerExit) handle(other, triggerExitDetails);
}

// `details` must be one of this component's own members, because a delayed run keeps its address
// beyond this call. Only the collider's own object is compared, not its parents.
void TriggerHandler::handle(engine::Collider& other, const TriggerDetails& details) {
    engine::GameObject* o = other.gameObject();
    if (!o) return;
    // The loop goes on after a match: with the tag listed twice, one contact applies the details
    // twice.
    for (const std::string& tag : comparingTag)
        if (o->compareTag(tag)) {
            // Without a delay the details run now, as a routine runs up to its first wait.
            if (details.isDelay) startRoutine(detailsRoutine(&details));
            else apply(details);
        }
}

// Enabling comes before disabling, so an object in both lists ends up inactive. The event runs
// after both and finds the objects already switched.
void TriggerHandler::apply(const TriggerDetails& details) {
    if (details.isToEnableObjects)
        for (const auto& o : details.objectsToEnable)
            if (o) o->setActive(true);
    if (details.isToDisableObjects)
        for (const auto& o : details.objectsToDisable)
            if (o) o->setActive(false);
    details.triggerEvent.run();
    // Destroys the object this handler sits on, not the one that touched it.
    if (details.isToDestroyOnTrigger) engine::world().destroy(gameObject(), details.destroyTime);
}

// The details live in this component, which outlives the routine (its routines end with it).
engine::Routine TriggerHandler::detailsRoutine(const TriggerDetails* details) {
    // The delay is read now but the rest only after the wait, so a change to the details in the
    // meantime takes effect.
    co_await engine::WaitForSeconds{details->delay};
    apply(*details);
}

}  // namespace Trellis::Utilities
