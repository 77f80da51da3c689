/*
 * Turns the children of a path object into a list of points, gives it to the path follower on the
 * same object and starts it walking. When the follower's end event calls reachedTarget,
 * currentIndex tells which path's onEnd actions to run, and the flags then decide about
 * restarting, standing still and removing the follower. start must come before the first
 * moveToPath, because it looks up the follower that moveToPath needs.
 */
#include "minigames/SplineMoveHandler.h"

#include "characters/MovementController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

void SplineMoveDetails::bind(engine::RecordBuilder<SplineMoveDetails>& b) {
    b.field("pathManager", &SplineMoveDetails::pathManager).field("onEnd", &SplineMoveDetails::onEnd);
}

TRELLIS_REGISTER(SplineMoveHandler)
void SplineMoveHandler::bind(engine::ClassBuilder<SplineMoveHandler>& b) {
    b.field("startOnAwake", &SplineMoveHandler::startOnAwake)
        .field("stopWalkingOnReach", &SplineMoveHandler::stopWalkingOnReach)
        .field("isLoop", &SplineMoveHandler::isLoop)
        .field("isToControlAnim", &SplineMoveHandler::isToControlAnim)
        .field("isToDestroy", &SplineMoveHandler::isToDestroy)
        .field("splineMoveDetails", &SplineMoveHandler::splineMoveDetails)
        .field("currentIndex", &SplineMoveHandler::currentIndex);
    b.op("moveToPath", &SplineMoveHandler::moveToPath).op("reachedTarget", &SplineMoveHandler::reachedTarget);
}

void SplineMoveHandler::start() {
    follower_ = gameObject()->getComponent<engine::SplineFollower>();
    if (startOnAwake) moveToPath(0);
}

// Both directions go through here, so with isToControlAnim off, or no MovementController on the
// object, paths are still walked but the animation is left alone.
void SplineMoveHandler::walkAnimation(bool on) {
    if (!isToControlAnim) return;
    if (auto* movement = gameObject()->getComponent<MovementController>()) {
        if (on) movement->startWalking();
        else movement->stopWalking();
    }
}

void SplineMoveHandler::moveToPath(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= splineMoveDetails.size()) {
        engine::log().error(gameObject()->path() + ": splineMoveDetails has no path " + std::to_string(index) +
                            " (it has " + std::to_string(splineMoveDetails.size()) + ")");
        return;
    }
    engine::SplineFollower* follower = follower_.get();
    if (!follower) {
        engine::log().error(gameObject()->path() + ": SplineMoveHandler has no path follower to walk path " +
                            std::to_string(index));
        return;
    }
    // The positions are read once, so moving the path's children later doesn't change a walk under
    // way. An entry without a path object hands the follower an empty list.
    std::vector<engine::Vec3> points;
    if (engine::GameObject* path = splineMoveDetails[static_cast<std::size_t>(index)].pathManager.get())
        for (engine::GameObject* point : path->children()) points.push_back(point->transform().position());
    follower->assignPath(points);
    // Set only after both checks have passed, so a refused call leaves the index on the path being
    // walked and reachedTarget still runs the right actions.
    currentIndex = index;
    walkAnimation(true);
    follower->setEnabled(true);
    follower->startFollowing();
}

// The onEnd actions run first, while currentIndex still names the finished path; looping sets it
// to 0.
void SplineMoveHandler::reachedTarget() {
    if (currentIndex >= 0 && static_cast<std::size_t>(currentIndex) < splineMoveDetails.size())
        splineMoveDetails[static_cast<std::size_t>(currentIndex)].onEnd.run();
    if (isLoop) moveToPath(0);
    if (stopWalkingOnReach) walkAnimation(false);
    // Removes only the follower, not the character. A later moveToPath then finds no follower and
    // logs an error.
    if (isToDestroy)
        if (engine::SplineFollower* follower = follower_.get()) engine::world().destroy(follower);
}
