/*
 * Turns parameter values and elapsed time into state changes and tells components on the same
 * object about them. Setters only write into one float array, which transitions test later;
 * restart() sizes that array and the layer list to the compiled controller, whose indices address
 * both. update() takes the layers in order through entering, advancing time, firing clip events
 * and testing transitions, then runs the inverse-kinematics pass. Listeners and event operations
 * run in the middle of this and may call back in, so the callers compare restarts_ with an earlier
 * copy and stop once the layers were rebuilt.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(Animator)
void Animator::bind(ClassBuilder<Animator>& b) {
    b.field("controller", &Animator::controller_).field("speed", &Animator::speed);
    b.op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .op("Play", &Animator::Play)
        .op("SetSpeed", &Animator::SetSpeed);
    b.getter("currentState", &Animator::currentState);
}

using PT = AnimatorParameterType;

// Values and layers are built from whichever controller is held at this moment; anything set
// before is replaced by the defaults.
void Animator::onEnable() { restart(); }

void Animator::setController(AnimatorController* controller) {
    if (controller == controller_) return;
    const std::uint64_t run = restarts_;
    // The old states end while controller_ still points to the old controller, because stateName()
    // looks their names up there. Layers that never entered are skipped: no listener heard them
    // begin.
    for (std::size_t i = 0; i < layers_.size() && restarts_ == run; ++i)
        if (layers_[i].entered) {
            // Cleared before the listeners run, so a play() from one of them only records a state
            // and does not report a second exit.
            layers_[i].entered = false;
            notify(i, stateName(i, layers_[i].state), {}, false);
        }
    // Values by name and type before the swap, matched against the new controller's parameters.
    std::vector<std::pair<AnimatorParameterDef, float>> old;
    // Read after the exit notifications, so a value a listener sets there is carried over too. The
    // copy is needed because restart() clears values_.
    if (const auto* m = machine())
        for (std::size_t i = 0; i < m->parameters.size() && i < values_.size(); ++i)
            old.push_back({m->parameters[i], values_[i]});
    controller_ = controller;
    reported_.clear();  // names unknown to the old controller may be wrong in new ways
    restart();
    const auto* m = machine();
    if (!m) return;
    // Matching is by name and type, not position: a Float "pace" at index 0 that sits at index 2
    // in the new controller keeps its value there, while an Int "pace" would start at its default.
    // A trigger still set carries over as well.
    for (auto& [def, value] : old)
        for (std::size_t i = 0; i < m->parameters.size(); ++i)
            if (m->parameters[i].name == def.name && m->parameters[i].type == def.type) values_[i] = value;
}

void Animator::restart() {
    // Counted even when there is no controller, so that a caller further up the stack learns its
    // layers are gone.
    ++restarts_;
    const auto* m = machine();
    values_.clear();
    layers_.clear();
    if (!m) return;
    for (auto& p : m->parameters) values_.push_back(p.defaultValue.value);
    // The order of these values follows LayerState: state, time, weight, entered. Authored weights
    // are clamped here, and the next line then overrides the base layer's.
    for (auto& l : m->layers) layers_.push_back({l.defaultState, 0, std::clamp(l.weight, 0.0f, 1.0f), false});
    if (!layers_.empty()) layers_[0].weight = 1;
}

// --- parameters ---

void Animator::reportOnce(const std::string& key, const std::string& message) const {
    // The key decides what counts as the same problem, not the message. A linear search is enough
    // for a list that grows only by distinct problems.
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(key);
    log().error("Animator on '" + (gameObject() ? gameObject()->path() : std::string("?")) + "': " + message);
}

// The shared gate of the setters and getters: they touch values_ only with an index of 0 or more
// from here. `use` names the calling method in the log.
int Animator::parameter(std::string_view name, std::initializer_list<PT> types, const char* use) const {
    const auto* m = machine();
    if (!m) {
        // One fixed key for all names, so an Animator without a controller logs this once, however
        // many parameters are used.
        reportOnce("no controller",
                   std::string("has no controller, so ") + use + " '" + std::string(name) + "' does nothing");
        return -1;
    }
    int i = controller_->parameterIndex(name);
    if (i < 0) {
        reportOnce(std::string(name), "no parameter named '" + std::string(name) + "' in " + controller_->name());
        return -1;
    }
    PT type = m->parameters[static_cast<std::size_t>(i)].type;
    if (std::find(types.begin(), types.end(), type) == types.end()) {
        std::string typeName(EnumNames<PT>::names()[static_cast<int>(type)]);
        // The key includes the method, so a wrong setFloat and a wrong getBool on one parameter
        // are each logged, while an unknown name is logged once for all methods.
        reportOnce(std::string(name) + "\n" + use,
                   "parameter '" + std::string(name) + "' is a " + typeName + ", so " + use + " can't set or read it");
        return -1;
    }
    return i;
}

void Animator::setFloat(std::string_view name, float value) {
    if (int i = parameter(name, {PT::Float}, "setFloat"); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}
void Animator::setInteger(std::string_view name, int value) {
    if (int i = parameter(name, {PT::Int}, "setInteger"); i >= 0)
        values_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
void Animator::setBool(std::string_view name, bool value) {
    if (int i = parameter(name, {PT::Bool}, "setBool"); i >= 0)
        values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
// A trigger is stored as 1 and stays set across frames until a transition that tests it fires,
// resetTrigger() clears it or the machine restarts.
void Animator::setTrigger(std::string_view name) {
    if (int i = parameter(name, {PT::Trigger}, "setTrigger"); i >= 0) values_[static_cast<std::size_t>(i)] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = parameter(name, {PT::Trigger}, "resetTrigger"); i >= 0) values_[static_cast<std::size_t>(i)] = 0;
}
float Animator::getFloat(std::string_view name) const {
    int i = parameter(name, {PT::Float}, "getFloat");
    return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}
int Animator::getInteger(std::string_view name) const {
    int i = parameter(name, {PT::Int}, "getInteger");
    return i >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(i)]) : 0;
}
// Triggers are accepted too, so a caller can see whether one is still waiting to be consumed.
bool Animator::getBool(std::string_view name) const {
    int i = parameter(name, {PT::Bool, PT::Trigger}, "getBool");
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
// The way to ask about a parameter without logging an error when it is missing.
bool Animator::hasParameter(std::string_view name) const {
    return controller_ && controller_->parameterIndex(name) >= 0;
}

// --- states and layers ---

std::string_view Animator::stateName(std::size_t layer, int state) const {
    // A negative state means the layer has none, and gives an empty name. A state of 0 or more
    // must be a valid index in this layer, as it is not checked against the list.
    const auto* m = machine();
    if (!m || layer >= m->layers.size() || state < 0) return {};
    return m->layers[layer].states[static_cast<std::size_t>(state)];
}

std::string_view Animator::currentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return stateName(static_cast<std::size_t>(layer), layers_[static_cast<std::size_t>(layer)].state);
}

double Animator::currentStateTime(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[static_cast<std::size_t>(layer)].time;
}

int Animator::layerIndex(std::string_view name) const {
    const auto* m = machine();
    if (!m) return -1;
    for (std::size_t i = 0; i < m->layers.size(); ++i)
        if (m->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::layerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= layerCount()) {
        log().error("Animator on '" + (gameObject() ? gameObject()->path() : std::string("?")) + "': " +
                    (layer == 0
                         ? std::string("the base layer always weighs 1")
                         : "no layer " + std::to_string(layer) + " (it has " + std::to_string(layerCount()) + ")"));
        return;
    }
    // NaN fails the comparison and becomes 0, which std::min alone would not ensure. For example
    // 1.7 gives 1 and -0.2 gives 0.
    layers_[static_cast<std::size_t>(layer)].weight = weight >= 0 ? std::min(weight, 1.0f) : 0.0f;
}

void Animator::play(std::string_view state, int layer) {
    const auto* m = machine();
    int target = -1;
    if (m && layer >= 0 && layer < layerCount()) {
        const auto& names = m->layers[static_cast<std::size_t>(layer)].states;
        auto it = std::find(names.begin(), names.end(), state);
        if (it != names.end()) target = static_cast<int>(it - names.begin());
    }
    if (target < 0) {
        // Layer and state are both in the key, so the same missing state is logged again for
        // another layer.
        reportOnce("play\n" + std::to_string(layer) + "\n" + std::string(state),
                   "play: no state '" + std::string(state) + "' in layer " + std::to_string(layer) +
                       (controller_ ? " of " + controller_->name() : std::string(" (no controller)")));
        return;
    }
    auto& l = layers_[static_cast<std::size_t>(layer)];
    if (!l.entered) {  // not yet begun: it begins in the requested state at the next update
        l.state = target;
        l.time = 0;
        return;
    }
    // Also taken when the target is already current: listeners then hear an exit and an enter with
    // the same name, and the time returns to 0.
    changeState(static_cast<std::size_t>(layer), target);
}

// --- evaluation ---

bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    using M = AnimatorConditionMode;
    // All conditions must hold. An empty list holds too, which lets a transition depend on its
    // exit time alone.
    for (const auto& c : t.conditions) {
        float v = values_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case M::If: ok = v != 0; break;
            case M::IfNot: ok = v == 0; break;
            case M::Greater: ok = v > c.threshold; break;
            case M::Less: ok = v < c.threshold; break;
            // Ints (to 2^24) are exact in a float; the threshold is rounded as an int field would be.
            case M::Equals: ok = v == std::round(c.threshold); break;
            // The threshold is rounded as for Equals: 2.4 counts as 2, so the value 2 fails and 3
            // passes.
            case M::NotEqual: ok = v != std::round(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::tryTransitions(std::size_t layer, const std::vector<AnimatorController::Transition>& list,
                              bool fromAny) {
    const LayerState& l = layers_[layer];
    for (const auto& t : list) {
        // Without this an "Any" transition whose conditions stay true would restart its own target
        // state every frame.
        if (fromAny && !t.canTransitionToSelf && t.to == l.state) continue;
        // A negative exit time means there is none. The epsilon lets a time that rounding left
        // just short of the exit time count as reached.
        if (t.exitTime >= 0 && l.time + kTimeEpsilon < t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        // Triggers are cleared before changeState() tells the listeners, so one that a listener
        // sets again survives for a later check.
        const auto& params = machine()->parameters;
        for (const auto& c : t.conditions)
            if (params[static_cast<std::size_t>(c.parameter)].type == PT::Trigger)
                values_[static_cast<std::size_t>(c.parameter)] = 0;
        changeState(layer, t.to);
        return true;
    }
    return false;
}

// The names are taken and the layer is updated before anyone is told, so a listener that asks for
// the current state during the exit call already sees the new one.
void Animator::changeState(std::size_t layer, int to) {
    std::string_view from = stateName(layer, layers_[layer].state), next = stateName(layer, to);
    layers_[layer].state = to;
    layers_[layer].time = 0;
    layers_[layer].entered = true;
    const std::uint64_t run = restarts_;
    notify(layer, from, next, false);
    // If an exit listener restarted the machine, `next` no longer describes the layer, so the
    // enter call is dropped.
    if (restarts_ == run) notify(layer, from, next, true);
}

void Animator::notify(std::size_t layer, std::string_view from, std::string_view to, bool enter) {
    GameObject* o = gameObject();
    if (!o) return;
    AnimatorStateChange change{*this, static_cast<int>(layer), from, to};
    // By index and re-checked: a listener may add components while being told.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        auto* listener = dynamic_cast<AnimatorStateListener*>(c);
        if (!listener || !c->isActiveAndEnabled()) continue;
        if (enter) listener->onAnimatorStateEnter(change);
        else listener->onAnimatorStateExit(change);
    }
}

void Animator::update() {
    const auto* m = machine();
    if (!m) return;
    const std::uint64_t run = restarts_;
    // std::max returns its first argument when the comparison fails, so a NaN speed also counts as
    // 0.
    double dt = engine::time().deltaTime * std::max(0.0f, speed);
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        if (layers_[i].state < 0) continue;
        if (!layers_[i].entered) {
            // Marked before the listeners run, so that a play() from one of them changes state at
            // once instead of only recording a start state.
            layers_[i].entered = true;
            notify(i, {}, stateName(i, layers_[i].state), true);
            if (restarts_ != run) return;  // a listener restarted the machine; it begins next update
        }
        const double before = layers_[i].time;
        layers_[i].time += dt;
        // At time 0 the range starts at -1, since its lower end is excluded: an event at 0 lies in
        // (-1, 0.016] but not in (0, 0.016].
        fireEvents(i, before == 0 ? -1 : before, layers_[i].time);
        if (restarts_ != run) return;
        const auto& layer = m->layers[i];
        // Events may have called play(), so the state is read again here. The state's own list is
        // tried only if no "Any" transition fired, which keeps it to one transition per layer.
        if (!tryTransitions(i, layer.fromAny, true))
            tryTransitions(i, layer.fromState[static_cast<std::size_t>(layers_[i].state)], false);
        if (restarts_ != run) return;
    }
    runIKPass();
}

void Animator::fireEvents(std::size_t layer, double from, double to) {
    const auto* m = machine();
    const int state = layers_[layer].state;
    if (!m || state < 0 || !(to > from)) return;
    const auto& l = m->layers[layer];
    const auto& events = l.events[static_cast<std::size_t>(state)];
    if (events.empty()) return;
    const double length = l.lengths[static_cast<std::size_t>(state)];
    // Without a length the clip plays once: each event when its time is first passed. With one,
    // every pass of the loop that (from, to] covers fires the events in it, at most a few
    // passes a frame (a frame is at most 2 s of game time).
    const double cycleFrom = length > 0 ? std::floor(std::max(from, 0.0) / length) : 0;
    const double cycleTo = length > 0 ? std::floor(to / length) : 0;
    const std::uint64_t run = restarts_;
    // With length 1, an event at 0.25 and the range (0.9, 2.3], passes 0 to 2 are tried: 0.25 is
    // already past, 1.25 and 2.25 fire. The cap of 64 passes bounds the work when a clip is very
    // short.
    for (double cycle = cycleFrom; cycle <= cycleTo && cycle - cycleFrom < 64; ++cycle) {
        for (const AnimatorEventDef& e : events) {
            const double at = cycle * length + e.time;
            if (at > from && at <= to) {
                fireEvent(e);
                // The event list and time range belong to the state the loop began with, so the
                // remaining events are dropped.
                if (restarts_ != run || layers_[layer].state != state) return;  // the event changed the machine
            }
        }
        if (length <= 0) break;
    }
}

void Animator::fireEvent(const AnimatorEventDef& e) {
    GameObject* o = gameObject();
    if (!o) return;
    // Only the first live component whose class has the named operation gets the event. If that
    // operation takes another kind of argument, the problem is logged and the search ends there.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        const OpInfo* op = c->classInfo() ? c->classInfo()->op(e.function) : nullptr;
        if (!op || !c->isActiveAndEnabled()) continue;
        if (op->arg == ArgKind::Int) op->call(*c, ArgValue{e.intParameter});
        else if (op->arg == ArgKind::None) op->call(*c, ArgValue{});
        else reportOnce("event:" + e.function, "the animation event '" + e.function +
                                                   "' needs an operation without argument or with an int");
        return;
    }
    reportOnce("event:" + e.function,
               "no component takes the animation event '" + e.function + "'");
}

void Animator::setIKPositionWeight(AvatarIKGoal goal, float weight) {
    // std::clamp would pass NaN through, so a weight that is not finite becomes 0 and the goal has
    // no pull.
    goals_[index(goal)].positionWeight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

void Animator::setIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[index(goal)].rotationWeight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

void Animator::runIKPass() {
    const auto* m = machine();
    GameObject* o = gameObject();
    if (!m || !o) return;
    for (std::size_t layer = 0; layer < m->layers.size(); ++layer) {
        if (!m->layers[layer].ikPass) continue;
        // Components are fetched by index and the size is read each time, as in notify(), because
        // a listener may add some. With two layers marked for the pass, each listener is called
        // twice per frame.
        for (std::size_t i = 0; i < o->components().size(); ++i) {
            Component* c = o->components()[i].get();
            auto* listener = dynamic_cast<AnimatorIKListener*>(c);
            if (listener && c->isActiveAndEnabled()) listener->onAnimatorIK(*this, static_cast<int>(layer));
        }
    }
}

}  // namespace engine
