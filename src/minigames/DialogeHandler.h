#pragma once
// The level's short help pop-up: a hint text shown through the pop-up's animation state machine
// (its bool `parameterName`: true shows, false hides), hidden by itself `autoHideTime` seconds
// after it was shown, and opened and closed by the help toggle. One per level; each new one is
// Instance.
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"

struct dialogeTextWithEvent {
    std::string description;  // an author's note, never shown
    std::string shortText;    // the hint
    static void bind(engine::RecordBuilder<dialogeTextWithEvent>& b);
};

class DialogeHandler : public engine::Component {
    TRELLIS_CLASS(DialogeHandler)
public:
    static inline engine::Ref<DialogeHandler> Instance;

    std::vector<dialogeTextWithEvent> dialogeTextWithEvents;
    engine::Ref<engine::Toggle> helpToggle;
    engine::Ref<engine::GameObject> shortHelpDialoge;
    engine::Ref<engine::Text> shortHelpDialogeText;
    std::string parameterName;
    float autoHideTime = 0;
    std::string defaultShortText;

    void awake() override { Instance = this; }
    void start() override;

    void showDialogewithText(int index);
    void helpToggleClicked(bool status);
    void autoHideShortHelpDialoge();
    // Pauses the game and puts the standing hint back.
    void showDefaultText();

private:
    void setShown(bool shown);
    void setText(const std::string& text);
    // Turns the toggle off as code, not as the player: its change still reaches helpToggleClicked.
    void setToggleOff();
    bool selfChange_ = false;
    engine::Ref<engine::Animator> animator_;
};
