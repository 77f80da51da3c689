/*
 * Registers the controller's fields and turns its authored, name-based layers into the index-based
 * form in Compiled. On the first call compiled() runs one Compiler over the parameters and then
 * over each layer in order, since conditions are resolved against the parameters already accepted.
 * Entries that fail a check are dropped and described in problems, so indices count accepted
 * entries and not authored ones. The result is kept in compiled_ and returned by later calls, so
 * changes to parameters or layers after that don't reach it.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include <filesystem>

#include "platform/core/Context.h"
#include "platform/data/Resources.h"

namespace engine {

TRELLIS_REGISTER(AnimatorController)
void AnimatorController::bind(ClassBuilder<AnimatorController>& b) {
    b.field("parameters", &AnimatorController::parameters).field("layers", &AnimatorController::layers);
}
const ClassInfo* AnimatorController::classInfo() const { return classInfoOf<AnimatorController>(); }

// Every parameter type starts from one float, so true for a Bool or Trigger is stored as 1 and
// false as 0. Anything but a boolean or a number, such as the string "true", ends in
// throwExpected.
void Codec<AnimatorValue>::read(AnimatorValue& out, const Json& v, LoadContext&) {
    if (v.is_boolean()) out.value = v.get<bool>() ? 1.0f : 0.0f;
    else if (v.is_number()) out.value = v.get<float>();
    else throwExpected("a number or true/false", v);
}

void AnimatorParameterDef::bind(RecordBuilder<AnimatorParameterDef>& b) {
    b.field("name", &AnimatorParameterDef::name)
        .field("type", &AnimatorParameterDef::type)
        .field("default", &AnimatorParameterDef::defaultValue);
}
void AnimatorConditionDef::bind(RecordBuilder<AnimatorConditionDef>& b) {
    b.field("parameter", &AnimatorConditionDef::parameter)
        .field("mode", &AnimatorConditionDef::mode)
        .field("threshold", &AnimatorConditionDef::threshold);
}
void AnimatorTransitionDef::bind(RecordBuilder<AnimatorTransitionDef>& b) {
    b.field("from", &AnimatorTransitionDef::from)
        .field("to", &AnimatorTransitionDef::to)
        .field("conditions", &AnimatorTransitionDef::conditions)
        .field("exitTime", &AnimatorTransitionDef::exitTime)
        .field("canTransitionToSelf", &AnimatorTransitionDef::canTransitionToSelf);
}
void AnimatorEventDef::bind(RecordBuilder<AnimatorEventDef>& b) {
    b.field("time", &AnimatorEventDef::time)
        .field("function", &AnimatorEventDef::function)
        .field("intParameter", &AnimatorEventDef::intParameter);
}
void AnimatorStateDef::bind(RecordBuilder<AnimatorStateDef>& b) {
    b.field("name", &AnimatorStateDef::name).field("length", &AnimatorStateDef::length).field("events", &AnimatorStateDef::events);
}
void AnimatorLayerDef::bind(RecordBuilder<AnimatorLayerDef>& b) {
    b.field("name", &AnimatorLayerDef::name)
        .field("weight", &AnimatorLayerDef::weight)
        .field("ikPass", &AnimatorLayerDef::ikPass)
        .field("defaultState", &AnimatorLayerDef::defaultState)
        .field("states", &AnimatorLayerDef::states)
        .field("transitions", &AnimatorLayerDef::transitions);
}

namespace {

constexpr std::string_view kAnyState = "Any";

// The enumerator's value is the index into the names, so the strings in TRELLIS_ENUM must stay in
// the order of the enum's declaration. The same holds for modeName().
std::string_view typeName(AnimatorParameterType t) {
    return EnumNames<AnimatorParameterType>::names()[static_cast<int>(t)];
}
std::string_view modeName(AnimatorConditionMode m) {
    return EnumNames<AnimatorConditionMode>::names()[static_cast<int>(m)];
}

// Decides whether a condition can be asked of a parameter. Equality is accepted for Int but not
// for Float, where rounding makes exact comparison unreliable; a Trigger can be tested for being
// set but not for being unset.
bool modeSuits(AnimatorConditionMode mode, AnimatorParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (type) {
        case T::Trigger: return mode == M::If;
        case T::Bool: return mode == M::If || mode == M::IfNot;
        case T::Float: return mode == M::Greater || mode == M::Less;
        case T::Int: return mode == M::Greater || mode == M::Less || mode == M::Equals || mode == M::NotEqual;
    }
    // Reached when the type holds a value outside the four enumerators; no mode suits it then.
    return false;
}

// Gives the first match, or -1, which callers use both for "unknown" and for "not seen yet" when
// they look for duplicates.
int indexOf(const std::vector<std::string>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Builds the evaluated form of one controller and collects what had to be left out.
class Compiler {
public:
    explicit Compiler(AnimatorController::Compiled& out) : out_(out) {}

    // names_ and out_.parameters grow together, so a position in one is valid in the other. With
    // Speed, Speed, Jump authored, the second Speed is reported as parameters[1] and Jump gets
    // index 1, not 2.
    void parameters(const std::vector<AnimatorParameterDef>& defs) {
        for (std::size_t i = 0; i < defs.size(); ++i) {
            std::string at = "parameters[" + std::to_string(i) + "]";
            if (defs[i].name.empty()) problem(at + ".name: a parameter needs a name (it is ignored)");
            else if (indexOf(names_, defs[i].name) >= 0)
                problem(at + ".name: a second parameter named '" + defs[i].name + "' (it is ignored)");
            else {
                names_.push_back(defs[i].name);
                out_.parameters.push_back(defs[i]);
            }
        }
    }

    void layer(const AnimatorLayerDef& def, std::size_t index) {
        std::string at = "layers[" + std::to_string(index) + "]";
        // The reference stays valid because no other layer is added until this one is finished.
        AnimatorController::Layer& l = out_.layers.emplace_back();
        l.name = def.name;
        l.weight = def.weight;
        l.ikPass = def.ikPass;
        for (std::size_t i = 0; i < def.states.size(); ++i) {
            const std::string& name = def.states[i].name;
            std::string sat = at + ".states[" + std::to_string(i) + "].name: ";
            if (name.empty()) problem(sat + "a state needs a name (it is ignored)");
            else if (name == kAnyState) problem(sat + "'Any' names every state in transitions and can't be a state");
            else if (indexOf(l.states, name) >= 0) problem(sat + "a second state named '" + name + "' (it is ignored)");
            else {
                // states, lengths and events each get one entry per accepted state and must stay
                // parallel, because one state index is used for all of them.
                l.states.push_back(name);
                const AnimatorStateDef& st = def.states[i];
                // A negative, infinite or NaN length becomes 0, the value for no clip length,
                // without a problem being recorded.
                l.lengths.push_back(std::isfinite(st.length) && st.length > 0 ? st.length : 0);
                auto& events = l.events.emplace_back();
                for (std::size_t e = 0; e < st.events.size(); ++e) {
                    const AnimatorEventDef& ev = st.events[e];
                    std::string eat = at + ".states[" + std::to_string(i) + "].events[" + std::to_string(e) + "]: ";
                    if (ev.function.empty()) problem(eat + "an event needs a function (it is ignored)");
                    else if (!std::isfinite(ev.time) || ev.time < 0) problem(eat + "an event's time must be 0 or more (it is ignored)");
                    else events.push_back(ev);
                }
                // Sorting by time lets events be walked in playing order; the stable sort keeps
                // events with equal times in their authored order.
                std::stable_sort(events.begin(), events.end(),
                                 [](const AnimatorEventDef& a, const AnimatorEventDef& b) { return a.time < b.time; });
            }
        }
        // Sized only now that the accepted states are known, and before transition() indexes into
        // it.
        l.fromState.resize(l.states.size());
        // This case has to come first, since the fallback below reads l.states[0]. Without states,
        // each transition of the layer is then rejected for an unknown "from" or "to".
        if (l.states.empty()) {
            problem(at + ": the layer has no states, so it plays nothing");
            l.defaultState = -1;
        } else if (def.defaultState.empty()) {
            l.defaultState = 0;
        } else if ((l.defaultState = indexOf(l.states, def.defaultState)) < 0) {
            problem(at + ".defaultState: unknown state '" + def.defaultState + "' (the first state, '" + l.states[0] +
                    "', is used)");
            l.defaultState = 0;
        }
        for (std::size_t i = 0; i < def.transitions.size(); ++i)
            transition(l, def.transitions[i], at + ".transitions[" + std::to_string(i) + "]");
    }

private:
    // Resolves one transition completely before storing it. A single bad condition drops the whole
    // transition: without that condition it would fire more readily than authored.
    void transition(AnimatorController::Layer& l, const AnimatorTransitionDef& def, const std::string& at) {
        const char* ignored = " (the transition is ignored)";
        // Here -1 means either "Any" or an unknown name, so the next check compares the text
        // again. Past that check, a negative index can only mean "Any".
        int from = def.from == kAnyState ? -1 : indexOf(l.states, def.from);
        if (def.from != kAnyState && from < 0) return problem(at + ".from: unknown state '" + def.from + "'" + ignored);
        AnimatorController::Transition t{indexOf(l.states, def.to), {}, def.exitTime, def.canTransitionToSelf};
        if (t.to < 0) return problem(at + ".to: unknown state '" + def.to + "'" + ignored);
        // An exit time of 0 passes without conditions; only a negative one counts as absent.
        if (def.conditions.empty() && def.exitTime < 0)
            return problem(at + ": a transition needs a condition or an exit time" + ignored);
        for (std::size_t i = 0; i < def.conditions.size(); ++i) {
            const AnimatorConditionDef& c = def.conditions[i];
            std::string cat = at + ".conditions[" + std::to_string(i) + "]";
            int p = indexOf(names_, c.parameter);
            if (p < 0) return problem(cat + ".parameter: unknown parameter '" + c.parameter + "'" + ignored);
            AnimatorParameterType type = out_.parameters[static_cast<std::size_t>(p)].type;
            if (!modeSuits(c.mode, type))
                return problem(cat + ".mode: '" + std::string(modeName(c.mode)) + "' doesn't apply to the " +
                               std::string(typeName(type)) + " parameter '" + c.parameter + "'" + ignored);
            t.conditions.push_back({p, c.mode, c.threshold});
        }
        (from < 0 ? l.fromAny : l.fromState[static_cast<std::size_t>(from)]).push_back(std::move(t));
    }

    // Returns nothing, which lets transition() report and leave in a single return statement.
    void problem(std::string what) { out_.problems.push_back(std::move(what)); }

    AnimatorController::Compiled& out_;
    std::vector<std::string> names_;
};

}  // namespace

const AnimatorController::Compiled& AnimatorController::compiled() const {
    if (compiled_) return *compiled_;
    compiled_ = std::make_unique<Compiled>();
    // The compiler writes straight into *compiled_; its own name list is needed only while
    // building.
    Compiler c(*compiled_);
    c.parameters(parameters);
    for (std::size_t i = 0; i < layers.size(); ++i) c.layer(layers[i], i);
    if (layers.empty()) compiled_->problems.push_back("layers: the controller has no layers, so it animates nothing");
    // Without a current context the problems are still kept in the result but not logged. label()
    // may search the disk, so it is called once for the whole list and only if there is something
    // to report.
    if (!compiled_->problems.empty() && Context::current()) {
        std::string where = label();
        for (auto& p : compiled_->problems) log().error(where + ": " + p);
    }
    return *compiled_;
}

// The index refers to compiled().parameters, the same numbering that Condition::parameter uses,
// and may differ from the position in the authored list. The first call may trigger the build.
int AnimatorController::parameterIndex(std::string_view name) const {
    const auto& ps = compiled().parameters;
    for (std::size_t i = 0; i < ps.size(); ++i)
        if (ps[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string AnimatorController::label() const {
    // Only on the error path: the asset doesn't keep its file, so look for it as Resources does.
    if (Context::current() && !name().empty()) {
        std::error_code ec;
        const std::string file = name() + ".asset";
        // The error_code overloads keep a missing or unreadable folder from throwing; the search
        // then ends and the plain name is returned. If several folders hold a file of this name,
        // the first one met wins, in no specified order.
        for (auto it = std::filesystem::recursive_directory_iterator(resources().root(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && it->path().filename() == file) return it->path().string();
    }
    return "AnimatorController '" + name() + "'";
}

}  // namespace engine
