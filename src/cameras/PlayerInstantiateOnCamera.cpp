/*
 * Makes a display copy of the selected vehicle and triggers its animation. start() looks the
 * vehicle up in the game controller's list by the stored index, playerClone() copies it under the
 * tagged parent and hides the original, and setTriger() acts on that copy. They need to run in
 * this order: each does nothing when the result of the one before is missing.
 */
#include "cameras/PlayerInstantiateOnCamera.h"

#include "levelplay/GameController.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"
#include "shell/settings/PrefKey.h"
#include "shell/settings/PrefsConstants.h"

TRELLIS_REGISTER(PlayerInstantiateOnCamera)
void PlayerInstantiateOnCamera::bind(engine::ClassBuilder<PlayerInstantiateOnCamera>& b) {
    b.field("playerTarget", &PlayerInstantiateOnCamera::playerTarget)
        .field("parentTag", &PlayerInstantiateOnCamera::parentTag)
        .field("throwSlingtriger", &PlayerInstantiateOnCamera::throwSlingtriger);
    b.op("playerClone", &PlayerInstantiateOnCamera::playerClone).op("setTriger", &PlayerInstantiateOnCamera::setTriger);
}

void PlayerInstantiateOnCamera::start() {
    if (!GameController::Instance) return;
    const auto& vehicles = GameController::Instance->vehicleArray;
    const int index = Trellis::readPref(Trellis::PrefsConstants::SELECTED_VEHICLE);
    // The garage keeps the index within its vehicles; a stored value outside them (a hand-edited
    // store) leaves no vehicle to copy rather than reading past the list.
    if (index < 0 || index >= static_cast<int>(vehicles.size())) {
        engine::log().error("PlayerInstantiateOnCamera on '" + gameObject()->path() + "': SelectedVehicle " +
                            std::to_string(index) + " is not one of the " + std::to_string(vehicles.size()) + " vehicles");
        return;
    }
    chosenVehicle = vehicles[static_cast<std::size_t>(index)];
}

void PlayerInstantiateOnCamera::playerClone() {
    engine::GameObject* parent = parentTag.empty() ? nullptr : engine::world().findWithTag(parentTag);
    // If any of the three is missing nothing is created, and the original vehicle stays visible.
    if (!parent || !chosenVehicle || !playerTarget) return;
    const engine::Transform& at = playerTarget->transform();
    // The copy is made before the original is hidden, so it is taken from the vehicle in its shown
    // state. A second call makes another copy, and playerCopy then refers to the newest only.
    playerCopy = engine::world().instantiate(*chosenVehicle, at.position(), at.rotation(), parent);
    chosenVehicle->setActive(false);
}

void PlayerInstantiateOnCamera::setTriger() {
    if (!playerCopy) return;
    // Searches the children too, so the animator need not sit on the copy's root; a copy without
    // one is left alone.
    if (auto* animator = playerCopy->getComponentInChildren<engine::Animator>()) animator->setTrigger(throwSlingtriger);
}
