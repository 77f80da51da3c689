#pragma once
// Runs an AnimatorController on an object: parameters set by game code, one current state per
// layer, and transitions evaluated once per frame in update(), in game time × speed. Headless
// there is no pose: a state is its name and the time spent in it, and transitions are instant.
//
// Per layer and frame: the time in the state advances, then the "Any" transitions and then the
// current state's are checked in authored order; the first whose conditions all hold (and whose
// exit time, if any, is reached) fires, consuming the triggers it tests; at most one per layer
// per frame. Parameters are read only there, so a value set twice in a frame counts as its last.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class Animator;

struct AnimatorStateChange {
    Animator& animator;
    int layer;
    std::string_view from;  // empty when the layer enters its first state
    std::string_view to;    // empty when the layer's states end (the controller was replaced)
};

// State behaviours: a live component on the Animator's object that also derives from this is
// told of every state change, exit first, then enter. A sub-state machine is a name prefix
// ("Attack/Punch"); comparing `from` and `to` tells whether it was entered or left.
class AnimatorStateListener {
public:
    virtual ~AnimatorStateListener() = default;
    virtual void onAnimatorStateEnter(const AnimatorStateChange& /*change*/) {}
    virtual void onAnimatorStateExit(const AnimatorStateChange& /*change*/) {}
};

// The hand and foot goals of inverse kinematics: where a limb's end should be, and how much.
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
struct IKGoal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0;  // 0..1
    float rotationWeight = 0;
};

// The inverse-kinematics pass: a live component on the Animator's object that derives from this
// is asked each frame, after the state machine, for every layer whose `ikPass` is on; it sets the
// goals there (HumanoidRig then solves the limbs to them).
class AnimatorIKListener {
public:
    virtual ~AnimatorIKListener() = default;
    virtual void onAnimatorIK(Animator& animator, int layer) = 0;
};

class Animator : public Component {
    TRELLIS_CLASS(Animator)
public:
    float speed = 1;  // multiplies game time; negative counts as 0

    AnimatorController* controller() const { return controller_; }
    // Swaps the controller at run time. Parameters whose name and type the new controller also
    // has keep their values; the others start at the new defaults. Every layer restarts at its
    // default state (listeners hear the old states end now, the new ones begin at the next
    // update), with the new controller's layer weights. Setting the controller it has changes
    // nothing.
    void setController(AnimatorController* controller);

    // An unknown name, a parameter of another type, or no controller: an error logged once per
    // name and problem, and nothing changes (getters return 0 / false).
    void setFloat(std::string_view name, float value);
    void setInteger(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    int getInteger(std::string_view name) const;
    bool getBool(std::string_view name) const;  // bools and triggers
    bool hasParameter(std::string_view name) const;

    // Jumps to a state of a layer now (restarting it if current); listeners are told at once.
    void play(std::string_view state, int layer = 0);

    // Empty / 0 without a controller or for a layer with no states.
    std::string_view currentStateName(int layer = 0) const;
    double currentStateTime(int layer = 0) const;
    bool isInState(std::string_view state, int layer = 0) const { return currentStateName(layer) == state; }
    std::string currentState() const { return std::string(currentStateName()); }  // the base layer's, for scripts

    int layerCount() const { return static_cast<int>(layers_.size()); }
    int layerIndex(std::string_view name) const;  // -1 if none
    float layerWeight(int layer) const;
    // Clamped to 0..1. The base layer (0) always weighs 1; setting it is a logged error.
    void setLayerWeight(int layer, float weight);

    // Becoming live starts the machine afresh: parameters at their defaults, every layer at its
    // default state, entered (and listeners told) at the first update, which also evaluates it.
    void onEnable() override;
    void update() override;

    // Inverse-kinematics goals, kept until changed; weights are clamped to 0..1.
    void setIKPosition(AvatarIKGoal goal, Vec3 position) { goals_[index(goal)].position = position; }
    void setIKRotation(AvatarIKGoal goal, Quat rotation) { goals_[index(goal)].rotation = rotation; }
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    const IKGoal& ikGoal(AvatarIKGoal goal) const { return goals_[index(goal)]; }

    void SetTrigger(std::string name) { setTrigger(name); }
    void ResetTrigger(std::string name) { resetTrigger(name); }
    void Play(std::string state) { play(state); }
    void SetSpeed(float s) { speed = s; }

private:
    static std::size_t index(AvatarIKGoal g) { return static_cast<std::size_t>(g) & 3u; }
    void runIKPass();
    IKGoal goals_[4];

    struct LayerState {
        int state = -1;
        double time = 0;
        float weight = 1;
        bool entered = false;  // the listeners were told of `state`
    };
    // Runs the events of the layer's state whose times fall in (from, to] of its clip time
    // (from < 0: the events at 0 too), the clip looping each length when it has one.
    void fireEvents(std::size_t layer, double from, double to);
    void fireEvent(const AnimatorEventDef& e);
    const AnimatorController::Compiled* machine() const { return controller_ ? &controller_->compiled() : nullptr; }
    // Parameters at their defaults, layers at their default states, not yet entered.
    void restart();
    // The parameter's index if it exists with one of the accepted types, else -1 (reported once).
    int parameter(std::string_view name, std::initializer_list<AnimatorParameterType> types, const char* use) const;
    bool conditionsHold(const AnimatorController::Transition& t) const;
    bool tryTransitions(std::size_t layer, const std::vector<AnimatorController::Transition>& list, bool fromAny);
    void changeState(std::size_t layer, int to);
    void notify(std::size_t layer, std::string_view from, std::string_view to, bool enter);
    std::string_view stateName(std::size_t layer, int state) const;
    void reportOnce(const std::string& key, const std::string& message) const;

    AnimatorController* controller_ = nullptr;
    std::vector<float> values_;  // per parameter of the compiled controller; bools and triggers 0 / 1
    std::vector<LayerState> layers_;
    mutable std::vector<std::string> reported_;
    // Bumped by restart(): a listener told of a change may restart the machine, after which the
    // change in progress must not touch the rebuilt layers.
    std::uint64_t restarts_ = 0;
};

}  // namespace engine
