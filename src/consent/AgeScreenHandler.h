#pragma once
// The age screen: a slider whose value is the age, a text showing it, a hint asking the player to
// choose one, a submit button and a privacy-policy button. Its controls are wired when it starts.
//
// Submit with the slider exactly at 0 shows the hint for 2 s of real time (a new submit restarts
// the 2 s) and stores nothing; any other value goes to the current age gate, truncated to whole
// years (7.9 is 7).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class AgeScreenHandler : public engine::Component {
    TRELLIS_CLASS(AgeScreenHandler)
public:
    static constexpr double kHintSeconds = 2;

    engine::Ref<engine::Text> ageText;
    engine::Ref<engine::GameObject> selectAgeTip;
    engine::Ref<engine::Slider> ageSlider;
    engine::Ref<engine::Button> submitBtn;
    engine::Ref<engine::Button> privacyPolicyBtn;

    void start() override;
    void refreshText();
    void Submit();
    void OpenPrivacyPolicy();

private:
    engine::Routine showHint();
    engine::RoutineHandle hint_;
};

}  // namespace Trellis
