#include "consent/AgeScreenHandler.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "consent/NeutralAgeScreen.h"
#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(AgeScreenHandler)
void AgeScreenHandler::bind(engine::ClassBuilder<AgeScreenHandler>& b) {
    b.field("ageText", &AgeScreenHandler::ageText)
        .field("selectAgeTip", &AgeScreenHandler::selectAgeTip)
        .field("ageSlider", &AgeScreenHandler::ageSlider)
        .field("submitBtn", &AgeScreenHandler::submitBtn)
        .field("privacyPolicyBtn", &AgeScreenHandler::privacyPolicyBtn);
    b.op("Submit", &AgeScreenHandler::Submit).op("OpenPrivacyPolicy", &AgeScreenHandler::OpenPrivacyPolicy);
}

namespace {
// The slider's value in whole years, towards zero; a value no int holds is clamped, not undefined.
int wholeYears(float value) {
    const double t = std::trunc(static_cast<double>(value));
    if (!(t > -2147483648.0)) return INT32_MIN;
    if (t > 2147483647.0) return INT32_MAX;
    return static_cast<int>(t);
}
}  // namespace

void AgeScreenHandler::start() {
    // The listeners hold this screen by Ref: the controls may outlive it (a scene keeps them).
    const engine::Ref<AgeScreenHandler> self(this);
    if (ageSlider) ageSlider->addListener([self](float) { if (self) self->refreshText(); });
    if (submitBtn) submitBtn->addListener([self] { if (self) self->Submit(); });
    if (privacyPolicyBtn) privacyPolicyBtn->addListener([self] { if (self) self->OpenPrivacyPolicy(); });
    refreshText();
}

void AgeScreenHandler::refreshText() {
    if (ageText && ageSlider) ageText->text = std::to_string(wholeYears(ageSlider->value()));
}

void AgeScreenHandler::Submit() {
    if (selectAgeTip) selectAgeTip->setActive(false);
    if (!ageSlider) return;
    if (ageSlider->value() == 0) {
        stopRoutine(hint_);
        hint_ = startRoutine(showHint());
        return;
    }
    if (NeutralAgeScreen::Instance) NeutralAgeScreen::Instance->submitBtnPressed(wholeYears(ageSlider->value()));
}

engine::Routine AgeScreenHandler::showHint() {
    if (selectAgeTip) selectAgeTip->setActive(true);
    co_await engine::WaitForSecondsRealtime{kHintSeconds};
    if (selectAgeTip) selectAgeTip->setActive(false);
}

void AgeScreenHandler::OpenPrivacyPolicy() {
    // Without a gate in the open scene there is no page to open.
    if (NeutralAgeScreen::Instance) engine::app().openUrl(NeutralAgeScreen::Instance->PrivacyPolicyLink());
}

}  // namespace Trellis
