/*
 * Gives components their enabled state, routines and timed calls by passing the work to the
 * current engine's world and scheduler. Timed calls name their method as text, which findOp
 * resolves against the registered operations before anything is scheduled. An engine must be
 * current whenever routines or timed calls are used.
 */
#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/Registry.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

// The flag changes even on an inactive or not yet awoken component, but the world is told only
// when the object is active and the component awake.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (gameObject_ && gameObject_->activeInHierarchy() && awoken_)
        Engine::current()->world().componentEnabledChanged(*this);
}

// Reads a separate flag that setEnabled doesn't write itself, so it can differ from enabled_, for
// example on an inactive object.
bool Component::isActiveAndEnabled() const { return live_; }

RoutineHandle Component::startRoutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Engine::current()->log().error("Routine couldn't be started because the game object '" +
                                       (gameObject_ ? gameObject_->name() : std::string("?")) + "' is inactive");
        return {};
    }
    return Engine::current()->scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { Engine::current()->scheduler().stop(handle); }

void Component::stopAllRoutines() { Engine::current()->scheduler().stopAll(*this); }

namespace {
// Only operations without an argument qualify, since a timed call has no value to pass. A failed
// lookup is logged and the caller schedules nothing.
const OpInfo* findOp(const Component& c, std::string_view name) {
    const ClassInfo* info = c.classInfo();
    const OpInfo* op = info ? info->op(name) : nullptr;
    if (!op || op->arg != ArgKind::None) {
        Engine::current()->log().error("Trying to invoke method " + std::string(info ? info->name : "?") + "." +
                                       std::string(name) + " couldn't be called.");
        return nullptr;
    }
    return op;
}
}  // namespace

// The interval of -1 stands where invokeRepeating passes its real interval, and marks a single
// call.
void Component::invoke(std::string_view operation, double delay) {
    if (const OpInfo* op = findOp(*this, operation)) Engine::current()->scheduler().invoke(*this, *op, delay, -1);
}

void Component::invokeRepeating(std::string_view operation, double delay, double interval) {
    if (const OpInfo* op = findOp(*this, operation))
        Engine::current()->scheduler().invoke(*this, *op, delay, interval);
}

void Component::cancelInvoke(std::string_view operation) {
    // The overload without a name passes an empty one to cancel everything, so an empty name here
    // must not reach the scheduler.
    if (operation.empty()) return;
    Engine::current()->scheduler().cancelInvoke(*this, operation);
}

void Component::cancelInvoke() { Engine::current()->scheduler().cancelInvoke(*this, {}); }

bool Component::isInvoking(std::string_view operation) const {
    for (auto& r : invokes_)
        if (r.op->name == operation) return true;
    return false;
}

}  // namespace engine
