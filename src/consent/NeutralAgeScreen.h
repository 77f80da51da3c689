#pragma once
// The age gate: asks the player's age once, stores it, and turns it into both networks' request
// settings, then opens the next scene of the start-up.
//
//   first launch:  the first network's SDK starts, then the age screen shows; a submit stores the
//                  age, marks it verified, applies its band and opens the next scene
//   later launches: the screen is hidden at once; when the SDK reports itself started, the stored
//                  age is applied and the next scene opens without any input
//
// Age bands (whole years): 1-6 G, 7-12 PG (both with child-directed and under-age-of-consent tags
// and the second network's age-restricted flag), 13-17 T, 18 and above MA (tags and flag false);
// 0 or below sets nothing on either network.
#include <optional>
#include <string>

#include "platform/adsdk/FirstNetworkSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "shell/settings/PrefKey.h"

namespace Trellis {

class AgeScreenHandler;

// What one age asks of the networks; empty optionals are left unset (not told).
struct AgeBand {
    engine::RequestConfiguration configuration;
    std::optional<bool> ageRestrictedUser;
    static AgeBand forAge(int age);
};

class NeutralAgeScreen : public engine::Component {
    TRELLIS_CLASS(NeutralAgeScreen)
public:
    enum class Privacy_Links { Marlow = 0, Kestrel = 1, Other = 2 };

    static constexpr const char* AGE_VERIFICATION = "AgeVerification";
    static constexpr const char* USER_AGE = "UserAge";
    static constexpr PrefKey<int> USER_AGE_KEY{USER_AGE, 0};
    static constexpr const char* kMarlowPrivacyPolicy = "https://marlowgames.blogspot.com/p/privacypolicy.html";
    static constexpr const char* kKestrelPrivacyPolicy = "https://kestrelstudio.blogspot.com/p/privacy-policy.html";

    static inline engine::Ref<NeutralAgeScreen> Instance;  // the age gate of the open scene

    std::string sceneToLoadAfterVerification;
    engine::Ref<AgeScreenHandler> ageScreen;
    Privacy_Links privacyLinkType = Privacy_Links::Marlow;
    std::string privacyUrl;

    // "UserAge" (0 while absent) and whether "AgeVerification" exists, whatever its value.
    static int GetSetAge();
    static void SetAge(int age);
    static bool isAgeVerified();
    // True stores 1 under "AgeVerification", false deletes it.
    static void setAgeVerified(bool verified);

    std::string PrivacyPolicyLink() const;

    void awake() override;
    void submitBtnPressed(int age);
    void showAgeScreen();
    void setConfig(int age);

private:
    void onFirstNetworkStarted();
    bool left_ = false;  // the next scene was asked for: a gate leaves once
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::NeutralAgeScreen::Privacy_Links, "Marlow", "Kestrel", "Other")
