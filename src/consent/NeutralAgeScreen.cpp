#include "consent/NeutralAgeScreen.h"

#include "consent/AgeScreenHandler.h"
#include "platform/adsdk/AdSdks.h"
#include "platform/device/Screen.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasScaler.h"
#include "ui/screen/ScreenResolutionHandler.h"

namespace Trellis {

TRELLIS_REGISTER(NeutralAgeScreen)
void NeutralAgeScreen::bind(engine::ClassBuilder<NeutralAgeScreen>& b) {
    b.field("sceneToLoadAfterVerification", &NeutralAgeScreen::sceneToLoadAfterVerification)
        .field("ageScreen", &NeutralAgeScreen::ageScreen)
        .field("privacyLinkType", &NeutralAgeScreen::privacyLinkType)
        .field("privacyUrl", &NeutralAgeScreen::privacyUrl);
    b.op("submitBtnPressed", &NeutralAgeScreen::submitBtnPressed)
        .op("showAgeScreen", &NeutralAgeScreen::showAgeScreen)
        .op("setConfig", &NeutralAgeScreen::setConfig)
        .getter("PrivacyPolicyLink", &NeutralAgeScreen::PrivacyPolicyLink)
        .getter("isAgeVerified", &NeutralAgeScreen::isAgeVerified)
        .getter("GetSetAge", &NeutralAgeScreen::GetSetAge);
}

AgeBand AgeBand::forAge(int age) {
    using engine::MaxAdContentRating;
    AgeBand band;
    if (age <= 0) return band;  // nothing known: the networks keep their own defaults
    const bool child = age <= 12;
    band.configuration.maxAdContentRating = age <= 6    ? MaxAdContentRating::G
                                            : age <= 12 ? MaxAdContentRating::PG
                                            : age <= 17 ? MaxAdContentRating::T
                                                        : MaxAdContentRating::MA;
    band.configuration.tagForChildDirectedTreatment = child;
    band.configuration.tagForUnderAgeOfConsent = child;
    band.ageRestrictedUser = child;
    return band;
}

int NeutralAgeScreen::GetSetAge() { return readPref(USER_AGE_KEY); }
void NeutralAgeScreen::SetAge(int age) { writePref(USER_AGE_KEY, age); }
bool NeutralAgeScreen::isAgeVerified() { return engine::prefs().hasKey(AGE_VERIFICATION); }
void NeutralAgeScreen::setAgeVerified(bool verified) {
    if (verified) engine::prefs().setInt(AGE_VERIFICATION, 1);
    else engine::prefs().deleteKey(AGE_VERIFICATION);
}

std::string NeutralAgeScreen::PrivacyPolicyLink() const {
    switch (privacyLinkType) {
        case Privacy_Links::Marlow: return kMarlowPrivacyPolicy;
        case Privacy_Links::Kestrel: return kKestrelPrivacyPolicy;
        case Privacy_Links::Other: return privacyUrl;
    }
    return privacyUrl;
}

namespace {
// Every canvas of the scene, marked or not, active or not, takes the wide-screen match.
void adaptEveryCanvas() {
    const std::optional<float> match =
        ScreenResolutionHandler::matchFor(engine::Screen::width(), engine::Screen::height());
    if (!match) return;
    for (engine::CanvasScaler* scaler : engine::world().findObjectsOfType<engine::CanvasScaler>(true))
        if (scaler->gameObject()->getComponent<engine::Canvas>()) scaler->matchWidthOrHeight = *match;
}

void setScreenActive(const engine::Ref<AgeScreenHandler>& screen, bool active) {
    if (screen) screen->gameObject()->setActive(active);
}
}  // namespace

void NeutralAgeScreen::awake() {
    Instance = this;
    // Without its screen a first launch could never be answered: say so rather than wait silently.
    if (!ageScreen) engine::log().error("<color=red>NeutralAgeScreen: no ageScreen is set; the age can't be asked</color>");
    adaptEveryCanvas();
    if (isAgeVerified()) setScreenActive(ageScreen, false);
    // Only the age gate acts on the completion; the consent gate and the banner manager start the
    // SDK too. The gate may be gone by then (its scene replaced): then nothing happens.
    engine::firstNetwork().initialize([self = engine::Ref<NeutralAgeScreen>(this)](const engine::InitializationStatus&) {
        if (self) self->onFirstNetworkStarted();
    });
}

void NeutralAgeScreen::onFirstNetworkStarted() {
    if (left_) return;  // the player submitted before the SDK answered: the gate has already left
    if (!isAgeVerified()) return showAgeScreen();
    setConfig(GetSetAge());
    setScreenActive(ageScreen, false);
}

void NeutralAgeScreen::showAgeScreen() { setScreenActive(ageScreen, true); }

void NeutralAgeScreen::submitBtnPressed(int age) {
    SetAge(age);
    setAgeVerified(true);
    setConfig(age);
}

void NeutralAgeScreen::setConfig(int age) {
    // One departure per gate: a second submit (or the SDK's answer after a submit) would ask for
    // the next scene again and set the configuration twice.
    if (left_) return;
    left_ = true;
    const AgeBand band = AgeBand::forAge(age);
    if (band.ageRestrictedUser) engine::secondNetwork().setIsAgeRestrictedUser(*band.ageRestrictedUser);
    engine::firstNetwork().setRequestConfiguration(band.configuration);
    if (ageScreen) engine::world().destroy(ageScreen->gameObject());
    engine::scenes().loadScene(sceneToLoadAfterVerification);
}

}  // namespace Trellis
