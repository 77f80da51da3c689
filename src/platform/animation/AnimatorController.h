#pragma once
// An animation state machine as authored data (an asset file):
//
//   { "type": "AnimatorController",
//     "parameters": [ {"name": "Speed", "type": "Float", "default": 0}, {"name": "Jump", "type": "Trigger"} ],
//     "layers": [ { "name": "Base", "defaultState": "Idle",
//                   "states": [ {"name": "Idle"}, {"name": "Walk"}, {"name": "Jump"} ],
//                   "transitions": [
//                     {"from": "Idle", "to": "Walk",
//                      "conditions": [ {"parameter": "Speed", "mode": "Greater", "threshold": 0.1} ]},
//                     {"from": "Any", "to": "Jump", "conditions": [ {"parameter": "Jump"} ]},
//                     {"from": "Jump", "to": "Idle", "exitTime": 0.8} ] } ] }
//
// Names refer to each other, which field readers can't check, so the controller is checked when
// an Animator first uses it: every problem is logged once with the file and the place in it, and
// the faulty part is left out (see compiled()).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
// If: bool true or trigger set; IfNot: bool false; Greater, Less: float or int; Equals, NotEqual: int.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

}  // namespace engine

TRELLIS_ENUM(engine::AnimatorParameterType, "Float", "Int", "Bool", "Trigger")
TRELLIS_ENUM(engine::AnimatorConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual")

namespace engine {

// A parameter's starting value: a number, or true / false for bools and triggers.
struct AnimatorValue {
    float value = 0;
};
template <>
struct Codec<AnimatorValue> {
    static void read(AnimatorValue& out, const Json& v, LoadContext&);
    static Json write(const AnimatorValue& v) { return floatJson(v.value); }
    static void copy(AnimatorValue& d, const AnimatorValue& s, const CloneContext&) { d = s; }
};

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    AnimatorValue defaultValue;  // "default"
    static void bind(RecordBuilder<AnimatorParameterDef>& b);
};

struct AnimatorConditionDef {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    static void bind(RecordBuilder<AnimatorConditionDef>& b);
};

struct AnimatorTransitionDef {
    std::string from;  // a state of the layer, or "Any"
    std::string to;
    std::vector<AnimatorConditionDef> conditions;  // all must hold
    float exitTime = -1;  // seconds in the state before it may fire; negative: none
    bool canTransitionToSelf = true;  // for "Any": may re-enter the state it is in
    static void bind(RecordBuilder<AnimatorTransitionDef>& b);
};

// An animation event: at `time` seconds into the state's clip, the operation `function` of the
// first component on the animated object that has it runs, with `intParameter` when it takes an
// int (AnimEventHandler.TriggerAnimEvent, PlayerFightController.attack, ...).
struct AnimatorEventDef {
    float time = 0;
    std::string function;
    int intParameter = 0;
    static void bind(RecordBuilder<AnimatorEventDef>& b);
};

struct AnimatorStateDef {
    std::string name;
    // The clip's length in seconds; a state with a length loops its clip, so its events come
    // round again each length. 0: no clip length (events fire once per entry).
    float length = 0;
    std::vector<AnimatorEventDef> events;
    static void bind(RecordBuilder<AnimatorStateDef>& b);
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    bool ikPass = false;  // the layer's inverse-kinematics pass runs each frame (AnimatorIKListener)
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;
    static void bind(RecordBuilder<AnimatorLayerDef>& b);
};

class AnimatorController : public Asset {
public:
    static constexpr std::string_view kClassName = "AnimatorController";
    static void bind(ClassBuilder<AnimatorController>& b);
    const ClassInfo* classInfo() const override;

    // As authored.
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;

    // Names resolved to indices, what the Animator evaluates every frame.
    struct Condition {
        int parameter;
        AnimatorConditionMode mode;
        float threshold;
    };
    struct Transition {
        int to;
        std::vector<Condition> conditions;
        float exitTime;  // < 0: none
        bool canTransitionToSelf;
    };
    struct Layer {
        std::string name;
        float weight;
        bool ikPass;
        std::vector<float> lengths;                                // per state
        std::vector<std::vector<AnimatorEventDef>> events;         // per state, by time
        int defaultState;                              // -1: the layer has no states and stays idle
        std::vector<std::string> states;
        std::vector<Transition> fromAny;               // checked first, in order
        std::vector<std::vector<Transition>> fromState;  // per state, in order
    };
    struct Compiled {
        std::vector<AnimatorParameterDef> parameters;  // duplicates left out
        std::vector<Layer> layers;
        std::vector<std::string> problems;             // as logged
    };
    // Built on first use. Left out, each with a logged problem: a duplicate parameter or state, a
    // transition naming an unknown state or parameter, a condition whose mode doesn't suit its
    // parameter's type, a transition with neither conditions nor exit time. An unknown default
    // state falls back to the first state; a controller without layers animates nothing.
    const Compiled& compiled() const;

    int parameterIndex(std::string_view name) const;  // -1 if none
    // "<file>" when the asset file is found, else "AnimatorController '<name>'"; for messages.
    std::string label() const;

private:
    mutable std::unique_ptr<Compiled> compiled_;
};

}  // namespace engine
