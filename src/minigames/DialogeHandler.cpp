/*
 * Opens the pop-up from two sides, the help toggle and the scene action showDialogewithText; both
 * set the animator's bool and schedule the self-hide by its registered name. Hiding also turns the
 * toggle off, and that change comes back through helpToggleClicked, where `selfChange_` tells it
 * from a tap. start must have found the Animator first, since setShown does nothing without one.
 */
#include "minigames/DialogeHandler.h"

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/settings/GameSettings.h"

void dialogeTextWithEvent::bind(engine::RecordBuilder<dialogeTextWithEvent>& b) {
    b.field("description", &dialogeTextWithEvent::description).field("shortText", &dialogeTextWithEvent::shortText);
}

TRELLIS_REGISTER(DialogeHandler)
void DialogeHandler::bind(engine::ClassBuilder<DialogeHandler>& b) {
    b.field("dialogeTextWithEvents", &DialogeHandler::dialogeTextWithEvents)
        .field("helpToggle", &DialogeHandler::helpToggle)
        .field("shortHelpDialoge", &DialogeHandler::shortHelpDialoge)
        .field("shortHelpDialogeText", &DialogeHandler::shortHelpDialogeText)
        .field("parameterName", &DialogeHandler::parameterName)
        .field("autoHideTime", &DialogeHandler::autoHideTime)
        .field("defaultShortText", &DialogeHandler::defaultShortText);
    b.op("showDialogewithText", &DialogeHandler::showDialogewithText)
        .op("helpToggleClicked", &DialogeHandler::helpToggleClicked)
        .op("autoHideShortHelpDialoge", &DialogeHandler::autoHideShortHelpDialoge)
        .op("showDefaultText", &DialogeHandler::showDefaultText);
}

void DialogeHandler::start() {
    if (shortHelpDialoge) animator_ = shortHelpDialoge->getComponent<engine::Animator>();
    if (shortHelpDialoge && !animator_)
        engine::log().error("DialogeHandler on '" + gameObject()->path() + "': the pop-up '" + shortHelpDialoge->path() +
                            "' has no Animator; it can't be shown");
    setText(defaultShortText);
    // Done before the listener below is added, so this first change doesn't pass through it and
    // play a click or touch the pop-up.
    setToggleOff();
    // The toggle's value change reaches helpToggleClicked with the new value, which scene actions
    // (fixed arguments) can't pass. The handler may go before the toggle: the listener checks.
    if (helpToggle) {
        engine::Ref<DialogeHandler> self = this;
        helpToggle->addListener([self](bool on) {
            if (self) self->helpToggleClicked(on);
        });
    }
}

void DialogeHandler::setToggleOff() {
    if (!helpToggle) return;
    // The flag covers just the setIsOn call, so it marks the listeners called from within it; a
    // later tap finds it false again.
    selfChange_ = true;
    helpToggle->setIsOn(false);
    selfChange_ = false;
}

void DialogeHandler::setShown(bool shown) {
    if (animator_) animator_->setBool(parameterName, shown);
}

void DialogeHandler::setText(const std::string& text) {
    if (shortHelpDialogeText) shortHelpDialogeText->text = text;
}

void DialogeHandler::helpToggleClicked(bool status) {
    // Drops the hide left over from an earlier opening, so a reopened pop-up gets its full time.
    // With `autoHideTime` 5, opened at 0 s, closed at 2 s and opened again at 3 s, it hides at 8
    // s, not at 5 s.
    cancelInvoke("autoHideShortHelpDialoge");
    setShown(status);
    if (status) invoke("autoHideShortHelpDialoge", autoHideTime);
    // The click is for the player's tap on the toggle, not for the handler turning it off itself.
    if (!selfChange_ && helpToggle && helpToggle->isOn() == status)
        if (auto* sounds = ports::get<ports::Sounds>()) sounds->playButtonClickSound();
}

// Leaves the toggle as it is: the pop-up can be visible while the toggle is off.
void DialogeHandler::showDialogewithText(int index) {
    if (index < 0 || index >= static_cast<int>(dialogeTextWithEvents.size())) {
        engine::log().error("DialogeHandler on '" + gameObject()->path() + "': there is no hint " + std::to_string(index));
        return;
    }
    setShown(true);
    // The hint stays in the text after hiding, so opening by the toggle later shows it again until
    // showDefaultText or another hint replaces it.
    setText(dialogeTextWithEvents[static_cast<std::size_t>(index)].shortText);
    // A self-hide already pending stays: it may hide this hint early.
    invoke("autoHideShortHelpDialoge", autoHideTime);
}

// If the toggle was on, turning it off calls helpToggleClicked(false) through the listener: that
// cancels pending hides and sets the bool to false again, without a click sound.
void DialogeHandler::autoHideShortHelpDialoge() {
    setShown(false);
    setToggleOff();
}

void DialogeHandler::showDefaultText() {
    // Only the time scale and the text change here; whether the pop-up is visible is left to the
    // animator's bool.
    engine::engine().setTimeScale(Trellis::GameSettings::getPausedTimeScale());
    setText(defaultShortText);
}
