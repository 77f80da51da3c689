#pragma once
// Animation parameters driven by index from scene events. The game's controller flips the bool
// named by entry `index` of `parametersList` and fires the triggers of `triggerList`; the shell's
// variant (Trellis.Utilities.MyAnimatorController) toggles, sets and clears bools and sets and
// resets triggers of its two name lists. Both use the animator of their own object, taken before
// the first frame. An index the list doesn't have is a logged error naming the object, and
// changes nothing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct AnimatorParameterName {
    std::string nameOfParameter;
    static void bind(engine::RecordBuilder<AnimatorParameterName>& b);
};

class MyAnimatorController : public engine::Component {
    TRELLIS_CLASS(MyAnimatorController)
public:
    std::vector<AnimatorParameterName> parametersList;  // bool parameters
    std::vector<std::string> triggerList;

    void start() override;
    void transitAnimations(int index);
    void transitTriggerAnimation(int index);

private:
    engine::Ref<engine::Animator> animator_;
};

namespace Trellis::Utilities {

class MyAnimatorController : public engine::Component {
public:
    // Its own class name: the game's controller already has the plain one.
    static constexpr std::string_view kClassName = "Trellis.Utilities.MyAnimatorController";
    static void bind(::engine::ClassBuilder<MyAnimatorController>& b);
    const ::engine::ClassInfo* classInfo() const override { return ::engine::classInfoOf<MyAnimatorController>(); }

    std::vector<std::string> booleanParameters;
    std::vector<std::string> triggerParameters;

    void start() override;
    void toggleBoolean(int index);
    void turnOnBoolean(int index);
    void turnOffBoolean(int index);
    void setTrigger(int index);
    void ResetTrigger(int index);

private:
    engine::Ref<engine::Animator> animator_;
};

}  // namespace Trellis::Utilities
