#pragma once
// The simulated ad networks and consent service: one implementation of each SDK interface, made
// per engine and bound as the SDKs by default (`engine::firstNetwork()` and the others give these
// unless a test binds its own). They behave like the real ones, not like stubs:
//
// - Answers and events are callbacks on the main thread, posted to the engine's MainThreadQueue and
//   run by the frame loop: never inside the call that caused them.
// - A load answers after its unit's latency (real time). The empty id and unknown ids (the
//   settings' placeholders) never fill; a unit set not to fill answers "no fill".
// - A filled full-screen ad expires `expiryHours` after loading on the local clock (engine::clock(),
//   so a script's date moves it); expired, shown or destroyed ads can't be shown.
// - A shown ad opens or fails to open; once open it is watched to its end (the rewarded kinds then
//   grant the reward) or closed early, after `showSeconds` of real time, or when a script says; then
//   it closes. One full-screen ad is on screen at a time; a show meanwhile fails to open.
// - Banners are views with a size and a position that load, fail, show, hide and move.
// - Initialisation completes after `initSeconds`. The second network refuses loads asked before it
//   (they answer "the SDK is not initialised"); the first serves them, as its SDK starts itself.
// - The request configuration (first network) and the privacy flags (second) in force are recorded
//   with every request.
//
// What each unit does comes from the asset "NetworkSimulation" (NetworkSimulation.h) and can be
// steered during a run (`steer`, `expire`, `finishAdOnScreen`; the script commands `ads ...`).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adsdk/AdSdks.h"
#include "platform/sims/NetworkSimulation.h"

namespace engine {

enum class AdNetwork { First, Second };
enum class AdKind { Banner, MRec, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
const char* toString(AdNetwork network);  // "first", "second"
const char* toString(AdKind kind);        // "banner", "mrec", "interstitial", ..., "app-open"
// The kinds each network serves: no MREC kind on the first network (its box banner is a banner
// view size), no rewarded interstitial on the second.
bool serves(AdNetwork network, AdKind kind);

struct AdRequestRecord {
    AdNetwork network;
    AdKind kind;
    std::string adUnitId;
    std::string configuration;  // the request configuration or privacy flags in force
    double realTime = 0;
};

struct AdOnScreen {
    AdNetwork network;
    AdKind kind;
    std::string adUnitId;
};

struct BannerOnScreen {
    AdNetwork network;
    std::string adUnitId;
    std::string size;      // "320x50", "300x250", "smart", ...
    std::string position;  // "bottom", "top centre", ...
    bool hasAd = false;    // shown before any ad loaded: an empty strip
};

class AdSimulation {
public:
    // Reads the asset "NetworkSimulation" of the current engine; without one, the defaults.
    AdSimulation();
    ~AdSimulation();
    AdSimulation(const AdSimulation&) = delete;
    AdSimulation& operator=(const AdSimulation&) = delete;

    FirstNetworkSdk& first();
    ConsentService& consent();
    SecondNetworkSdk& second();
    AdSdks sdks() { return {&first(), &consent(), &second()}; }

    // --- behaviour ---
    SimulationBehaviour& behaviour();
    // The behaviour of one ad-unit id: its override, else its kind's.
    const AdBehaviour& behaviourOf(AdNetwork network, AdKind kind, const std::string& adUnitId) const;
    // What a script changes "from now on": the kind's behaviour, or with an id that id's override
    // (made from the kind's when it has none).
    AdBehaviour& steer(AdNetwork network, AdKind kind, const std::string& adUnitId = {});
    // Every filled full-screen ad of the kind (or of that id) that hasn't been shown expires now.
    // Returns how many did.
    int expire(AdNetwork network, AdKind kind, const std::string& adUnitId = {});
    // The ad on screen ends (at the next drain of the queue): watched to its end, or closed early.
    // False when no ad is on screen.
    bool finishAdOnScreen(bool watched);

    // --- what the player sees and what the networks were asked ---
    std::optional<AdOnScreen> adOnScreen() const;
    std::vector<BannerOnScreen> bannersOnScreen() const;
    bool consentFormOnScreen() const;
    // For the screen dump: the consent form, the full-screen ad, the banners shown.
    std::vector<std::string> screenLines() const;
    const std::vector<AdRequestRecord>& requests() const;
    // Hears one line per request, answer, show, open, reward, close, failure and banner change.
    void subscribe(std::function<void(const std::string&)> hook);

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The current engine's simulation, made on first use.
AdSimulation& adSimulation();

}  // namespace engine
