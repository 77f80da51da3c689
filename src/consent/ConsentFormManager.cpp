#include "consent/ConsentFormManager.h"

#include "platform/adsdk/AdSdks.h"
#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(ConsentFormManager)
void ConsentFormManager::bind(engine::ClassBuilder<ConsentFormManager>& b) {
    b.field("testDeviceHashedId", &ConsentFormManager::testDeviceHashedId);
    b.op("Reset", &ConsentFormManager::Reset);
}

namespace {
void logFormError(const char* step, const engine::FormError& error) {
    engine::log().error("<color=red>" + std::string(step) + " error " + std::to_string(error.errorCode) + ": " +
                        error.message + "</color>");
}
}  // namespace

void ConsentFormManager::start() {
    engine::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.consentDebugSettings.debugGeography = engine::DebugGeography::EEA;
    parameters.consentDebugSettings.testDeviceHashedIds = {testDeviceHashedId};

    // The answers capture nothing of this component: the gate may be gone (its scene closed) by
    // the time the player has answered the form, and the SDK must still start.
    engine::consentService().update(parameters, [](std::optional<engine::FormError> updateError) {
        if (updateError) return logFormError("Consent information update", *updateError);
        engine::consentService().loadAndShowConsentFormIfRequired([](std::optional<engine::FormError> formError) {
            if (formError) return logFormError("Consent form", *formError);
            if (engine::consentService().canRequestAds())
                engine::firstNetwork().initialize([](const engine::InitializationStatus&) {});
        });
    });
}

void ConsentFormManager::Reset() { engine::consentService().reset(); }

}  // namespace Trellis
