/*
 * Keeps the violation meter and decides when a guard goes after the player. violationMade adds
 * points, starts the drain routine or, at a full meter, stops it and calls assignGuard. While
 * assignedGuard is set no new drain starts, so the meter holds its value until guardDied clears
 * everything. The capturing guard is a separate path that touches neither the meter nor
 * assignedGuard.
 */
#include "characters/SchoolGuardsHandler.h"

#include <algorithm>
#include <limits>

#include "characters/PlayerFightController.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "shell/settings/TagsDefiner.h"
#include "ui/sound/UIToggleHandler.h"

void ViolationTypeDetails::bind(engine::RecordBuilder<ViolationTypeDetails>& b) {
    b.field("violation_Type", &ViolationTypeDetails::violation_Type)
        .field("violationPoints", &ViolationTypeDetails::violationPoints);
}

TRELLIS_REGISTER(SchoolGuardsHandler)
void SchoolGuardsHandler::bind(engine::ClassBuilder<SchoolGuardsHandler>& b) {
    b.field("capturingGuard", &SchoolGuardsHandler::capturingGuard)
        .field("violatoinSlider", &SchoolGuardsHandler::violatoinSlider)
        .field("decreasePoints", &SchoolGuardsHandler::decreasePoints)
        .field("violationTypeDetails", &SchoolGuardsHandler::violationTypeDetails)
        .field("assignedGuard", &SchoolGuardsHandler::assignedGuard)
        .field("isDecreasing", &SchoolGuardsHandler::isDecreasing)
        .field("guardsList", &SchoolGuardsHandler::guardsList);
    b.getter("meter", &SchoolGuardsHandler::meter);
    // Scene actions carry a number for the kind: 0 Hit_Violation, 1 Rule_Break, 2 Hit_Guard.
    b.op("violationMade", &SchoolGuardsHandler::violationMadeByIndex)
        .op("assignGuard", &SchoolGuardsHandler::assignGuard)
        .op("guardDied", &SchoolGuardsHandler::guardDied)
        .op("enableCapturingGuard", &SchoolGuardsHandler::enableCapturingGuard);
}

void SchoolGuardsHandler::start() {
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags || tags->guardTag.empty()) return;
    // Added to any guards the scene already listed, so one may appear twice. That is harmless: the
    // nearest search gives the same result and guardDied removes every entry of the object.
    for (engine::GameObject* guard : engine::world().findAllWithTag(tags->guardTag)) guardsList.push_back(guard);
}

void SchoolGuardsHandler::update() {
    if (!violatoinSlider) return;
    // The meter is shown only while fighting is allowed, guards are listed and the interface is
    // switched on. It is compared with the current state first, so setActive is called only on a
    // change.
    const bool show = GameController::canFight && !guardsList.empty() && UIToggleHandler::UIStatus;
    engine::GameObject* meterObject = violatoinSlider->gameObject();
    if (meterObject->activeSelf() != show) meterObject->setActive(show);
}

// Every change of the meter goes through here. The callers add in long long, so large scene values
// can't overflow an int before the clamp: 95 plus 20 gives 115 and is stored as 100, 1 minus 2
// gives -1 and is stored as 0.
void SchoolGuardsHandler::setMeter(long long value) {
    meter_ = static_cast<int>(std::clamp<long long>(value, 0, kMeterMax));
    if (violatoinSlider) violatoinSlider->setValue(static_cast<float>(meter_));
}

// The first entry of a kind wins, and a kind without an entry is worth 0 points.
int SchoolGuardsHandler::getViolationPointsOfType(Violation_Type type) const {
    for (const auto& d : violationTypeDetails)
        if (d.violation_Type == type) return d.violationPoints;
    return 0;
}

void SchoolGuardsHandler::violationMade(Violation_Type type) {
    setMeter(static_cast<long long>(meter_) + getViolationPointsOfType(type));
    if (meter_ >= kMeterMax) {
        // The drain has to stop before a guard is sent, or it would go on lowering the full meter
        // during the chase.
        if (drain_) stopRoutine(drain_);
        drain_ = {};
        isDecreasing = false;
        assignGuard();
    }
    // A running drain isn't started twice: its loop reads meter_ anew each second, so added points
    // just make it last longer. If the meter is full but no guard was found, assignedGuard is
    // still false and the drain starts again from here.
    if (!isDecreasing && !assignedGuard) drain_ = startRoutine(drainRoutine());
}

engine::Routine SchoolGuardsHandler::drainRoutine() {
    isDecreasing = true;
    while (meter_ > 0) {
        isDecreasing = true;
        // The wait comes before the subtraction, so a violation stays at full value for its first
        // second. With 2 points a second, a meter of 5 goes to 3, 1 and 0 and is empty after three
        // seconds.
        co_await engine::WaitForSeconds{1};
        setMeter(static_cast<long long>(meter_) - decreasePoints);
    }
    isDecreasing = false;
    drain_ = {};
}

void SchoolGuardsHandler::assignGuard() {
    engine::GameObject* guard = getNearestGuard();
    // Leaves assignedGuard false, which lets violationMade start the drain again.
    if (!guard) return;
    GameController* controller = GameController::Instance.get();
    auto* chaser = guard->getComponent<ThirdPersonNavMeshFollow>();
    if (chaser) {
        chaser->setTarget(controller ? controller->getCurrentPlayer() : nullptr);
        ThirdPersonNavMeshFollow::setFollwing(*this, chaser, true, 0);
    }
    // A kinematic body isn't moved by physics forces, so the guard is handed back to the
    // simulation for the chase.
    if (auto* body = guard->getComponent<engine::Rigidbody>()) body->isKinematic = false;
    assignedGuard = true;
}

float SchoolGuardsHandler::getDistance(const engine::Transform& target) const {
    GameController* controller = GameController::Instance.get();
    engine::GameObject* player = controller ? controller->getCurrentPlayer() : nullptr;
    // Without a player every guard is equally far, at the largest float.
    if (!player) return std::numeric_limits<float>::max();
    return (target.position() - player->transform().position()).length();
}

engine::GameObject* SchoolGuardsHandler::getNearestGuard() const {
    engine::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& g : guardsList) {
        if (!g) continue;  // destroyed with its scene or by a script
        const float d = getDistance(g->transform());
        // The test for no best yet matters when there is no player: each distance then equals the
        // starting bestDistance, so the comparison alone would never pick a guard. This way the
        // first one still existing is taken.
        if (!best || d < bestDistance) {
            best = g.get();
            bestDistance = d;
        }
    }
    return best;
}

void SchoolGuardsHandler::guardDied(engine::GameObject* obj) {
    // Entries whose object is already gone are dropped along with the dead guard, so the list can
    // become truly empty and update() then hides the meter.
    std::erase_if(guardsList, [obj](const engine::Ref<engine::GameObject>& g) { return !g || g.get() == obj; });
    if (drain_) stopRoutine(drain_);
    drain_ = {};
    isDecreasing = false;
    assignedGuard = false;
    setMeter(0);
}

void SchoolGuardsHandler::enableCapturingGuard() {
    engine::GameObject* guard = capturingGuard.get();
    if (!guard) return;
    guard->setActive(true);
    GameController* controller = GameController::Instance.get();
    engine::GameObject* player = controller ? controller->getCurrentPlayer() : nullptr;
    if (player)
        if (auto* fighter = player->getComponent<PlayerFightController>())
            if (fighter->capturingCam) fighter->capturingCam->setActive(true);
    if (auto* chaser = guard->getComponent<ThirdPersonNavMeshFollow>()) {
        chaser->setTarget(player);
        // The navigation agent is switched on only when there is a chaser, and after the chaser
        // has its target.
        if (auto* agent = guard->getComponent<engine::NavMeshAgent>()) agent->setEnabled(true);
    }
    if (controller && controller->MainCamera) controller->MainCamera->setActive(false);
}
