#pragma once
// The first network's consent service (its user-messaging platform): whether a privacy-consent
// form must be shown in the player's region, the form, and whether ads may be requested.
// Answers are callbacks on the main thread, delivered by the frame loop after the call returned.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    // Hashed ids of the devices on which the debug geography applies.
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings consentDebugSettings;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

class ConsentService {
public:
    virtual ~ConsentService() = default;
    // Asks for the consent information of the player's region; no error means it is up to date.
    virtual void update(const ConsentRequestParameters& parameters,
                        std::function<void(std::optional<FormError>)> onConsentInfoUpdated) = 0;
    // Shows the form when one is required and answers when it is dismissed (at once when none is).
    virtual void loadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> onFormDismissed) = 0;
    virtual bool canRequestAds() const = 0;
    // Forgets the stored consent information.
    virtual void reset() = 0;
};

}  // namespace engine
