#pragma once
// The ad tests' engine on the simulated networks, with ad-unit ids the simulation fills (the
// shipped settings hold placeholders, which never fill).
#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdsSettings.h"
#include "platform/core/Context.h"
#include "platform/sims/AdSimulation.h"
#include "support/TestEngine.h"

namespace simulated {

inline constexpr const char* kInterstitial = "max-interstitial";
inline constexpr const char* kRewarded = "max-rewarded";
inline constexpr const char* kAppOpen = "max-app-open";
inline constexpr const char* kBanner1 = "max-banner-1";
inline constexpr const char* kBanner2 = "max-banner-2";
inline constexpr const char* kMrec = "max-mrec";
inline constexpr const char* kAdmobBanner = "ca-app-pub-test/banner";

struct Networks {
    testing_support::TestEngine t{engine::defaultAssetRoot(), "ads-networks"};
    engine::HeadlessDriver& d = t.driver();
    engine::World& w = t.engine().world();
    engine::AdSimulation& sim = engine::adSimulation();

    Networks() {
        Trellis::AdsSettings& s = Trellis::AdsSettings::Instance();
        s.SetAppLovinInsterstitialId(kInterstitial);
        s.SetAppLovinRewardedId(kRewarded);
        s.SetAppLovinAppOpenId(kAppOpen);
        s.SetAppLovinBannerId(kBanner1);
        s.SetAppLovinSecondBannerId(kBanner2);
        s.SetAppLovinMRECId(kMrec);
        s.SetAdmobBannerId(kAdmobBanner);
    }
    double now() const { return engine::Context::current()->time().unscaledTime; }
    // Real times at which the network was asked to load `id`.
    std::vector<double> loads(engine::AdNetwork network, engine::AdKind kind, const std::string& id) const {
        std::vector<double> at;
        for (const auto& r : sim.requests())
            if (r.network == network && r.kind == kind && r.adUnitId == id) at.push_back(r.realTime);
        return at;
    }
    // "first 320x50 at top \"id\"" per banner on screen, sorted.
    std::vector<std::string> banners() const {
        std::vector<std::string> out;
        for (const auto& b : sim.bannersOnScreen())
            out.push_back(std::string(engine::toString(b.network)) + " " + b.size + " at " + b.position +
                          (b.hasAd ? "" : " (empty)"));
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace simulated
