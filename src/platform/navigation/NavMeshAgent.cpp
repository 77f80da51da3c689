#include "platform/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(NavMeshAgent)
void NavMeshAgent::bind(ClassBuilder<NavMeshAgent>& b) {
    b.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("avoidOthers", &NavMeshAgent::avoidOthers)
        .field("radius", &NavMeshAgent::radius);
    b.op("ResetPath", &NavMeshAgent::resetPath);
}

Vec3 NavMeshAgent::feet() const { return transform().position() - Vec3{0, baseOffset, 0}; }

float NavMeshAgent::distanceAlongPath(Vec3 from) const {
    if (corners_.empty()) return 0;
    float d = (corners_[next_] - from).length();
    for (std::size_t i = next_ + 1; i < corners_.size(); ++i) d += (corners_[i] - corners_[i - 1]).length();
    return d;
}

namespace {
// The mesh while the engine still has one: agents leave the crowd also while it shuts down.
NavMesh* liveMesh() {
    Context* c = Context::current();
    return c ? c->find<NavMesh>() : nullptr;
}
}  // namespace

bool NavMeshAgent::inCrowd() {
    NavMesh& nav = navigation();
    if (crowdAgent_ >= 0 && crowdGeneration_ == nav.generation()) return true;
    // First join, or back after a rebuild of the mesh (a new crowd) or a teleport: a walk under
    // way goes on from here.
    const bool wasMoving = crowdMoving_;
    crowdAgent_ = nav.addCrowdAgent(feet(), radius, speed);
    crowdGeneration_ = nav.generation();
    crowdMoving_ = crowdAgent_ >= 0 && wasMoving && nav.requestCrowdMove(crowdAgent_, crowdTarget_);
    return crowdAgent_ >= 0;
}

bool NavMeshAgent::setDestination(Vec3 target) {
    if (!isActiveAndEnabled()) return false;
    if (avoidOthers) {
        destination_ = target;
        if (!inCrowd()) return false;
        // Asking the crowd again each frame for a target that barely moved would make it plan
        // anew every frame: a new request only once the target has moved a quarter metre.
        const Vec3 moved = target - crowdTarget_;
        if (crowdMoving_ && moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 0.0625f) return true;
        crowdMoving_ = navigation().requestCrowdMove(crowdAgent_, target);
        if (crowdMoving_) crowdTarget_ = target;
        status_ = crowdMoving_ ? PathStatus::Complete : PathStatus::Invalid;
        remaining_ = (target - feet()).length();
        return crowdMoving_;
    }
    destination_ = target;
    Vec3 from = feet();
    status_ = navigation().findPath(from, target, corners_);
    velocity_ = {};
    if (status_ == PathStatus::Invalid) {
        resetPath();
        return false;
    }
    // The first corner is the start snapped onto the mesh: walk from where the object is.
    next_ = corners_.size() > 1 ? 1 : 0;
    remaining_ = distanceAlongPath(from);
    return true;
}

void NavMeshAgent::resetPath() {
    if (NavMesh* nav = liveMesh(); nav && crowdAgent_ >= 0 && crowdGeneration_ == nav->generation())
        nav->stopCrowdAgent(crowdAgent_);
    crowdMoving_ = false;
    corners_.clear();
    next_ = 0;
    remaining_ = 0;
    velocity_ = {};
    status_ = PathStatus::Invalid;
}

bool NavMeshAgent::warp(Vec3 position) {
    const Vec3 e = navigation().settings().queryExtents;
    Vec3 on;
    if (!navigation().samplePosition(position, std::max({e.x, e.y, e.z}), on)) return false;
    transform().setPosition(on + Vec3{0, baseOffset, 0});
    resetPath();
    return true;
}

void NavMeshAgent::onDisable() {
    resetPath();
    if (NavMesh* nav = liveMesh(); nav && crowdAgent_ >= 0 && crowdGeneration_ == nav->generation())
        nav->removeCrowdAgent(crowdAgent_);
    crowdAgent_ = -1;
}

void NavMeshAgent::crowdUpdate(float dt) {
    if (!inCrowd()) return;
    NavMesh& nav = navigation();
    Vec3 at, vel;
    // Moved by other code (placed for a new round, warped): join the crowd again where it is.
    if (nav.crowdAgentState(crowdAgent_, at, vel) && (at - feet()).length() > 0.5f) {
        nav.removeCrowdAgent(crowdAgent_);
        crowdAgent_ = -1;
        if (!inCrowd()) return;
    }
    nav.setCrowdAgentSpeed(crowdAgent_, isStopped ? 0 : speed);
    nav.updateCrowd(dt, time().frameCount);
    if (!nav.crowdAgentState(crowdAgent_, at, vel)) return;
    remaining_ = crowdMoving_ ? (crowdTarget_ - at).length() : 0;
    // The crowd has no stopping distance: within it the agent is held where it stands.
    if (crowdMoving_ && remaining_ <= stoppingDistance) {
        nav.stopCrowdAgent(crowdAgent_);
        crowdMoving_ = false;
    }
    const Vec3 step = at - feet();
    transform().setPosition(at + Vec3{0, baseOffset, 0});
    velocity_ = vel;
    const float flat = std::sqrt(step.x * step.x + step.z * step.z);
    if (updateRotation && angularSpeed > 0 && flat > 1e-6f) {
        constexpr float kDegrees = 180.0f / 3.14159265358979323846f;
        float have = transform().eulerAngles().y;
        float want = std::atan2(step.x, step.z) * kDegrees;
        float turn = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;
        float most = angularSpeed * dt;
        transform().setEulerAngles({0, have + std::clamp(turn, -most, most), 0});
    }
}

void NavMeshAgent::update() {
    velocity_ = {};
    const float dt = static_cast<float>(time().deltaTime);
    if (avoidOthers) {
        crowdUpdate(dt);
        return;
    }
    if (corners_.empty() || isStopped || !(dt > 0) || !(speed > 0)) return;
    const Vec3 from = feet();
    float budget = std::min(speed * dt, distanceAlongPath(from) - stoppingDistance);
    if (!(budget > 0)) {
        remaining_ = distanceAlongPath(from);
        return;
    }
    Vec3 to = advanceAlongCorners(corners_, next_, from, budget);
    Vec3 onMesh;
    if (navigation().moveAlongSurface(from, to, onMesh)) to = onMesh;
    const Vec3 step = to - from;
    transform().setPosition(to + Vec3{0, baseOffset, 0});
    velocity_ = step * (1 / dt);
    remaining_ = distanceAlongPath(to);

    const float flat = std::sqrt(step.x * step.x + step.z * step.z);
    if (updateRotation && angularSpeed > 0 && flat > 1e-6f) {
        constexpr float kDegrees = 180.0f / 3.14159265358979323846f;
        float have = transform().eulerAngles().y;
        float want = std::atan2(step.x, step.z) * kDegrees;
        float turn = std::fmod(want - have + 540.0f, 360.0f) - 180.0f;  // shortest way, -180..180
        float most = angularSpeed * dt;
        transform().setEulerAngles({0, have + std::clamp(turn, -most, most), 0});
    }
}

}  // namespace engine
