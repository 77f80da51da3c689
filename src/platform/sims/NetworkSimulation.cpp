/*
 * Binds the simulated networks' behaviour to the keys of its asset and turns a loaded asset into
 * settings whose times can be waited for. The bind functions pair each key with a member, nesting
 * from the asset through the networks down to a single ad unit. checked() then copies the asset's
 * members and runs TimeChecker over the times in that copy, so the asset keeps the values it was
 * given.
 */
#include "platform/sims/NetworkSimulation.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace engine {

TRELLIS_REGISTER(NetworkSimulation)
void NetworkSimulation::bind(ClassBuilder<NetworkSimulation>& b) {
    b.field("first", &NetworkSimulation::first)
        .field("second", &NetworkSimulation::second)
        .field("consent", &NetworkSimulation::consent)
        .field("unknownAdUnitIds", &NetworkSimulation::unknownAdUnitIds);
}

void AdBehaviour::bind(RecordBuilder<AdBehaviour>& b) {
    // The same record serves an ad kind's behaviour and a unit's override. No range is given for
    // the three times here; checked() enforces it afterwards.
    b.field("fill", &AdBehaviour::fill)
        .field("latency", &AdBehaviour::latency)
        .field("expiryHours", &AdBehaviour::expiryHours)
        .field("failToOpen", &AdBehaviour::failToOpen)
        .field("watch", &AdBehaviour::watch)
        .field("showSeconds", &AdBehaviour::showSeconds);
}

void UnitBehaviour::bind(RecordBuilder<UnitBehaviour>& b) {
    // The override is a whole AdBehaviour, not a difference from its kind: a second-network
    // interstitial unit that gives only "fill" gets an expiryHours of 1, not the 4 of its kind.
    b.field("adUnitId", &UnitBehaviour::adUnitId).field("behaviour", &UnitBehaviour::behaviour);
}

void FirstNetworkBehaviour::bind(RecordBuilder<FirstNetworkBehaviour>& b) {
    b.field("initSeconds", &FirstNetworkBehaviour::initSeconds)
        .field("banner", &FirstNetworkBehaviour::banner)
        .field("interstitial", &FirstNetworkBehaviour::interstitial)
        .field("rewarded", &FirstNetworkBehaviour::rewarded)
        .field("rewardedInterstitial", &FirstNetworkBehaviour::rewardedInterstitial)
        .field("appOpen", &FirstNetworkBehaviour::appOpen)
        .field("units", &FirstNetworkBehaviour::units);
}

void SecondNetworkBehaviour::bind(RecordBuilder<SecondNetworkBehaviour>& b) {
    b.field("initSeconds", &SecondNetworkBehaviour::initSeconds)
        .field("banner", &SecondNetworkBehaviour::banner)
        .field("mrec", &SecondNetworkBehaviour::mrec)
        .field("interstitial", &SecondNetworkBehaviour::interstitial)
        .field("rewarded", &SecondNetworkBehaviour::rewarded)
        .field("appOpen", &SecondNetworkBehaviour::appOpen)
        .field("units", &SecondNetworkBehaviour::units);
}

void ConsentBehaviour::bind(RecordBuilder<ConsentBehaviour>& b) {
    b.field("region", &ConsentBehaviour::region)
        .field("formRequired", &ConsentBehaviour::formRequired)
        .field("updateFails", &ConsentBehaviour::updateFails)
        .field("answer", &ConsentBehaviour::answer)
        .field("latency", &ConsentBehaviour::latency)
        .field("formSeconds", &ConsentBehaviour::formSeconds)
        .field("deviceHashedId", &ConsentBehaviour::deviceHashedId);
}

// Builds a new list on each call. It initialises unknownAdUnitIds in both NetworkSimulation and
// SimulationBehaviour, so each object owns its list.
std::vector<std::string> placeholderAdUnitIds() {
    return {"ADMOB_BANNER_ID",           "APPLOVIN_MREC_ID",         "APPLOVIN_BANNER_ID",
            "APPLOVIN_BANNER_ID_2",      "ADMOB_INSTERSTITIAL_ID",   "APPLOVIN_INSTERSTITIAL_ID",
            "ADMOB_INSTERSTITIAL_ID_2",  "ADMOB_REWARDED_INSTERSTITIAL_ID", "ADMOB_REWARDED_ID",
            "APPLOVIN_REWARDED_ID",      "ADMOB_APP_OPEN_ID",        "APPLOVIN_APP_OPEN_ID",
            "ADMOB_APP_ID"};
}

namespace {

// Keeps `value` when it is a time the simulation can wait (finite, not negative); otherwise logs
// where it is and puts `fallback` in its place.
struct TimeChecker {
    // Both members are references, so a checker must not outlive the file name and log it was made
    // with.
    const std::string& file;
    Log& log;
    void operator()(float& value, float fallback, const std::string& place) const {
        // Zero passes. The finite test is needed for infinity, which the comparison alone would
        // let through.
        if (std::isfinite(value) && value >= 0) return;
        // Logged before the assignment below, so the message still shows the rejected value.
        log.error(fmt::format("{}: {}: must be a time of 0 or more, found {}; {} is used", file, place, value,
                              fallback));
        value = fallback;
    }
    // The defaults come from the caller because they differ by kind: a bad expiryHours at
    // "first.appOpen" falls back to 4, at "first.banner" to 1.
    void operator()(AdBehaviour& b, const AdBehaviour& defaults, const std::string& place) const {
        (*this)(b.latency, defaults.latency, place + ".latency");
        (*this)(b.expiryHours, defaults.expiryHours, place + ".expiryHours");
        (*this)(b.showSeconds, defaults.showSeconds, place + ".showSeconds");
    }
    // A unit doesn't record its kind, so its fallbacks are the plain AdBehaviour ones. A latency
    // of -1 in the third unit is reported at "first.units[2].behaviour.latency" and becomes 1.
    void operator()(std::vector<UnitBehaviour>& units, const std::string& place) const {
        for (std::size_t i = 0; i < units.size(); ++i)
            (*this)(units[i].behaviour, AdBehaviour{}, fmt::format("{}[{}].behaviour", place, i));
    }
};

}  // namespace

SimulationBehaviour NetworkSimulation::checked(const std::string& file, Log& log) const {
    // Initialised by position, so this order must match the member order of SimulationBehaviour.
    SimulationBehaviour s{first, second, consent, unknownAdUnitIds};
    const TimeChecker check{file, log};
    // A default-constructed record supplies the fallbacks, which keeps the default values in the
    // header alone. The calls are listed by hand: a new kind or time is checked only once it is
    // added here.
    const FirstNetworkBehaviour f;
    check(s.first.initSeconds, f.initSeconds, "first.initSeconds");
    check(s.first.banner, f.banner, "first.banner");
    check(s.first.interstitial, f.interstitial, "first.interstitial");
    check(s.first.rewarded, f.rewarded, "first.rewarded");
    check(s.first.rewardedInterstitial, f.rewardedInterstitial, "first.rewardedInterstitial");
    check(s.first.appOpen, f.appOpen, "first.appOpen");
    check(s.first.units, "first.units");
    const SecondNetworkBehaviour m;
    check(s.second.initSeconds, m.initSeconds, "second.initSeconds");
    check(s.second.banner, m.banner, "second.banner");
    check(s.second.mrec, m.mrec, "second.mrec");
    check(s.second.interstitial, m.interstitial, "second.interstitial");
    check(s.second.rewarded, m.rewarded, "second.rewarded");
    check(s.second.appOpen, m.appOpen, "second.appOpen");
    check(s.second.units, "second.units");
    const ConsentBehaviour c;
    check(s.consent.latency, c.latency, "consent.latency");
    check(s.consent.formSeconds, c.formSeconds, "consent.formSeconds");
    return s;
}

}  // namespace engine
