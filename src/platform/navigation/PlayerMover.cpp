/*
 * Moves an object in two ways that share step(): straight from the stick, or along stored path
 * corners. A walk exists exactly while corners_ is non-empty: walkTo fills it, and stop or arrive
 * empties it along with next_ and target_, leaving arrived_ false or true respectively. update
 * picks the mode each frame, stick first, while trigger callbacks can end a walk outside update.
 */
#include "platform/navigation/PlayerMover.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/core/Context.h"
#include "platform/navigation/NavMesh.h"

namespace engine {

TRELLIS_REGISTER(PlayerMover)
void PlayerMover::bind(ClassBuilder<PlayerMover>& b) {
    b.field("speed", &PlayerMover::speed)
        .field("stoppingDistance", &PlayerMover::stoppingDistance)
        .field("baseOffset", &PlayerMover::baseOffset)
        .field("joystick", &PlayerMover::joystick);
    b.op("WalkTo", &PlayerMover::WalkTo).op("Stop", &PlayerMover::Stop);
}

namespace {
constexpr float kDegrees = 180.0f / 3.14159265358979323846f;
}

Vec3 PlayerMover::feet() const { return transform().position() - Vec3{0, baseOffset, 0}; }

void PlayerMover::start() {
    // Once, not per frame: the joystick usually sits under a canvas that is still hidden here.
    if (!joystick) joystick = world().findObjectOfType<Joystick>(/*includeInactive=*/true);
}

bool PlayerMover::walkTo(Vec3 destination) {
    stop();
    if (!isActiveAndEnabled()) return false;
    if (!navigation().calculatePath(feet(), destination, corners_)) {
        corners_.clear();
        return false;
    }
    // The first corner is the start snapped onto the mesh: walk from where the object stands.
    next_ = corners_.size() > 1 ? 1 : 0;
    if (remainingDistance() <= stoppingDistance) arrive();
    return true;
}

bool PlayerMover::walkToObject(GameObject* target) {
    if (!target) {
        stop();
        return false;
    }
    if (!walkTo(target->transform().position())) return false;
    // Set only after walkTo, whose stop() clears target_, and only if it did not arrive at once.
    if (isWalking()) target_ = target;
    return true;
}

void PlayerMover::arrive(bool inTrigger) {
    corners_.clear();
    next_ = 0;
    target_ = nullptr;
    arrived_ = true;
    inTrigger_ = inTrigger;
}

// Stay events lead here too, so a walk begun inside the volume still arrives.
void PlayerMover::reachedTrigger(Collider& other) {
    if (!isWalking() || !target_ || !other.isTrigger) return;
    for (const GameObject* o = other.gameObject(); o; o = o->parent())
        if (o == target_.get()) return arrive(/*inTrigger=*/true);
}

void PlayerMover::stop() {
    corners_.clear();
    next_ = 0;
    target_ = nullptr;
    // inTrigger_ may stay stale, since arrivedInTrigger() also tests arrived_.
    arrived_ = false;
}

void PlayerMover::onDisable() { stop(); }

float PlayerMover::remainingDistance() const {
    if (corners_.empty()) return 0;
    float d = (corners_[next_] - feet()).length();
    for (std::size_t i = next_ + 1; i < corners_.size(); ++i) d += (corners_[i] - corners_[i - 1]).length();
    return d;
}

Vec3 PlayerMover::step(Vec3 from, Vec3 to) {
    NavMesh& nav = navigation();
    Vec3 onMesh;
    if (nav.hasMesh() && nav.moveAlongSurface(from, to, onMesh)) to = onMesh;
    transform().setPosition(to + Vec3{0, baseOffset, 0});
    // Measured after the mesh correction, so the object faces along a wall it slides on; a blocked
    // move keeps the old facing. Moving towards +x gives a yaw of 90 degrees, +z gives 0.
    const Vec3 moved = to - from;
    if (std::sqrt(moved.x * moved.x + moved.z * moved.z) > 1e-6f)
        transform().setEulerAngles({0, std::atan2(moved.x, moved.z) * kDegrees, 0});
    return to;
}

void PlayerMover::followPath(float budget) {
    const Vec3 from = feet();
    // With 0.25 m left, a stoppingDistance of 0.2 and a budget of 0.1, only 0.05 m is walked.
    budget = std::min(budget, remainingDistance() - stoppingDistance);
    step(from, advanceAlongCorners(corners_, next_, from, budget));
    // The tolerance absorbs float rounding that could leave the walk just short of arriving.
    if (remainingDistance() <= stoppingDistance + 1e-4f) arrive();
}

void PlayerMover::update() {
    const float dt = static_cast<float>(time().deltaTime);
    // The negated tests also reject NaN.
    if (!(dt > 0) || !(speed > 0)) return;
    const Vec2 stick = joystick ? joystick->direction() : Vec2{};
    if (stick.x != 0 || stick.y != 0) {
        stop();  // the player's thumb wins over a walk in progress
        const Vec3 from = feet();
        step(from, from + Vec3{stick.x, 0, stick.y} * (speed * dt));
        return;
    }
    if (!corners_.empty()) followPath(speed * dt);
}

}  // namespace engine
