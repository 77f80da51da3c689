#pragma once
// What the simulated networks do, as data: the asset "NetworkSimulation" (assets/ads). Per network
// and ad kind: whether requests fill, how long the network takes to answer, how long a filled
// full-screen ad stays showable, whether showing fails to open, and what the player does with an
// ad on screen; per ad-unit id, overrides of the same; and the consent service's answers.
//
//   {"type": "NetworkSimulation",
//    "first":  {"initSeconds": 0.5, "interstitial": {"fill": true, "latency": 1, "expiryHours": 1}, ...,
//               "units": [{"adUnitId": "ca-app-pub-1/2", "behaviour": {"fill": false}}]},
//    "second": {...},
//    "consent": {"region": "EEA", "formRequired": true, "answer": "Consent"}}
//
// Without the asset every unit fills after 1 s. Ids listed in `unknownAdUnitIds` (the settings'
// placeholders by default) and the empty id never fill, as a real network answers an unknown id.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace engine {

class Log;

// What the player does with a full-screen ad once it has opened: watches it to its end, closes
// it early (no reward), or leaves it on screen until a script says (`ads watch`, `ads close`).
enum class WatchBehaviour { Watch, CloseEarly, Wait };

struct AdBehaviour {
    bool fill = true;
    float latency = 1;       // seconds of real time from the request to the answer
    float expiryHours = 1;   // hours on the local clock a filled full-screen ad stays showable; 0 or over a century: never
    bool failToOpen = false;
    WatchBehaviour watch = WatchBehaviour::Watch;
    float showSeconds = 5;   // seconds of real time on screen before the player finishes or closes it
    static void bind(RecordBuilder<AdBehaviour>& b);
};

// One ad-unit id that behaves otherwise than its kind. Fields not given take the defaults above.
struct UnitBehaviour {
    std::string adUnitId;
    AdBehaviour behaviour;
    static void bind(RecordBuilder<UnitBehaviour>& b);
};

struct FirstNetworkBehaviour {
    float initSeconds = 0.5f;  // real time from initialize to its completion
    AdBehaviour banner;
    AdBehaviour interstitial;
    AdBehaviour rewarded;
    AdBehaviour rewardedInterstitial;
    AdBehaviour appOpen = appOpenDefaults();
    std::vector<UnitBehaviour> units;
    static AdBehaviour appOpenDefaults() {
        AdBehaviour b;
        b.expiryHours = 4;  // an app-open ad is stale four hours after it loaded
        return b;
    }
    static void bind(RecordBuilder<FirstNetworkBehaviour>& b);
};

struct SecondNetworkBehaviour {
    float initSeconds = 0.5f;
    AdBehaviour banner;
    AdBehaviour mrec;
    AdBehaviour interstitial = fourHours();
    AdBehaviour rewarded = fourHours();
    AdBehaviour appOpen = fourHours();
    std::vector<UnitBehaviour> units;
    static AdBehaviour fourHours() {
        AdBehaviour b;
        b.expiryHours = 4;
        return b;
    }
    static void bind(RecordBuilder<SecondNetworkBehaviour>& b);
};

enum class ConsentRegion { EEA, Other };
// What the player does with the consent form: consents, declines (ads may still be requested, as
// without personalisation), or the form fails to load.
enum class ConsentAnswer { Consent, Decline, FormError };

struct ConsentBehaviour {
    ConsentRegion region = ConsentRegion::Other;
    // In the EEA, whether the publisher's form must be shown before ads (else consent isn't needed).
    bool formRequired = true;
    bool updateFails = false;
    ConsentAnswer answer = ConsentAnswer::Consent;
    float latency = 0.5f;      // real time to answer an update
    float formSeconds = 2;     // real time the form is on screen before the player answers
    // This device's hashed id: debug settings listing it take their debug geography.
    std::string deviceHashedId;
    static void bind(RecordBuilder<ConsentBehaviour>& b);
};

std::vector<std::string> placeholderAdUnitIds();

// Everything the simulation follows; the asset's fields, copied so scripts can steer a run.
struct SimulationBehaviour {
    FirstNetworkBehaviour first;
    SecondNetworkBehaviour second;
    ConsentBehaviour consent;
    std::vector<std::string> unknownAdUnitIds = placeholderAdUnitIds();
};

class NetworkSimulation : public Asset {
    TRELLIS_CLASS(NetworkSimulation)
public:
    static constexpr const char* kAssetName = "NetworkSimulation";
    FirstNetworkBehaviour first;
    SecondNetworkBehaviour second;
    ConsentBehaviour consent;
    std::vector<std::string> unknownAdUnitIds = placeholderAdUnitIds();

    // The asset's behaviour with every time checked: a negative one is logged with `file` and its
    // place in the file, and its default is used.
    SimulationBehaviour checked(const std::string& file, Log& log) const;
};

}  // namespace engine

TRELLIS_ENUM(engine::WatchBehaviour, "Watch", "CloseEarly", "Wait")
TRELLIS_ENUM(engine::ConsentRegion, "EEA", "Other")
TRELLIS_ENUM(engine::ConsentAnswer, "Consent", "Decline", "FormError")
