#pragma once
// How game code reaches the SDKs: `engine::firstNetwork()`, `engine::consentService()` and
// `engine::secondNetwork()` give the current engine's implementations. The module that implements
// them (the simulated networks here, the real SDKs' bindings on a phone) installs a maker once per
// process with `setAdSdkMaker`; each engine calls it on first use and keeps what it made. A test
// can bind its own for one engine with `bindAdSdks`.
#include <functional>

#include "platform/adsdk/ConsentService.h"
#include "platform/adsdk/FirstNetworkSdk.h"
#include "platform/adsdk/SecondNetworkSdk.h"

namespace engine {

// Owned by whoever made them, for at least as long as the engine they serve.
struct AdSdks {
    FirstNetworkSdk* first = nullptr;
    ConsentService* consent = nullptr;
    SecondNetworkSdk* second = nullptr;
};

using AdSdkMaker = std::function<AdSdks()>;
void setAdSdkMaker(AdSdkMaker maker);
// Binds `sdks` to the current engine, in place of what the maker would give.
void bindAdSdks(AdSdks sdks);

// Throw std::logic_error when no implementation is linked: a fault of the build, not of input.
FirstNetworkSdk& firstNetwork();
ConsentService& consentService();
SecondNetworkSdk& secondNetwork();

}  // namespace engine
