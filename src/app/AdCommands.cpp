/*
 * Turns the words of a script line into actions that change how simulated ads and consent behave,
 * move the application to and from the background, or check what ad is on screen. The work has two
 * stages: a builder reads and checks its arguments, if it has any, throwing ArgError on a bad one,
 * and returns a closure for a ScriptRunner to run later. Closures hold the parsed values by copy
 * and touch the simulation only when they run. The setting changes go through steer and consent,
 * which also put a line in the transcript.
 */
#include "app/AdCommands.h"

#include <fmt/format.h>

#include "app/ScriptRunner.h"
#include "app/Transcript.h"
#include "platform/runtime/Engine.h"
#include "platform/sims/AdSimulation.h"

namespace app {

namespace {

using engine::AdKind;
using engine::AdNetwork;

// One word of a fixed set, or an error listing the set.
template <class T, std::size_t N>
T choose(Args& a, std::string_view what, const std::pair<std::string_view, T> (&choices)[N]) {
    // The match is exact, so case counts. Names passed over are collected on the way, so the list
    // is complete once the throw is reached: 'third' for NETWORK gives "NETWORK must be one of
    // first, second, found 'third'".
    const std::string word = a.word(what);
    std::string known;
    for (const auto& [name, value] : choices) {
        if (word == name) return value;
        known += (known.empty() ? "" : ", ") + std::string(name);
    }
    throw ArgError(fmt::format("{} must be one of {}, found '{}'", what, known, word));
}

// NETWORK KIND: the unit kind a command steers; a kind the network doesn't serve is refused here.
struct Unit {
    AdNetwork network;
    AdKind kind;
    std::string adUnitId;  // empty: the whole kind
    std::string shown() const {
        return fmt::format("{} {}{}", toString(network), toString(kind), adUnitId.empty() ? "" : " \"" + adUnitId + "\"");
    }
};

// Reads NETWORK and KIND, then an AD_UNIT_ID if idFollows is set and a word is left. Commands with
// another argument after KIND pass false and read the id themselves, or that argument would be
// taken for the id.
Unit unit(Args& a, bool idFollows = true) {
    static const std::pair<std::string_view, AdNetwork> networks[] = {{"first", AdNetwork::First},
                                                                      {"second", AdNetwork::Second}};
    static const std::pair<std::string_view, AdKind> kinds[] = {
        {"banner", AdKind::Banner},         {"mrec", AdKind::MRec},
        {"interstitial", AdKind::Interstitial}, {"rewarded", AdKind::Rewarded},
        {"rewarded-interstitial", AdKind::RewardedInterstitial}, {"app-open", AdKind::AppOpen}};
    // The braces matter: list initialization evaluates left to right, so NETWORK is read before
    // KIND. As arguments of an ordinary call the two reads could happen in either order.
    Unit u{choose(a, "NETWORK", networks), choose(a, "KIND", kinds), {}};
    // Checked while parsing, so an unserved pair ends in ArgError and no action for it is made.
    if (!engine::serves(u.network, u.kind))
        throw ArgError(fmt::format("the {} network has no {} units", toString(u.network), toString(u.kind)));
    if (idFollows && !a.done()) u.adUnitId = a.word("AD_UNIT_ID");
    return u;
}

// Changes what a unit does from now on, and says so in the transcript.
template <class Change>
Action steer(Unit u, std::string said, Change change) {
    // Captured by value, because the action runs after the builder and its locals are gone.
    return [u, said, change](ScriptRunner& r) {
        // The change sets one field through the reference, so what earlier commands set in the
        // unit's other fields stays.
        change(engine::adSimulation().steer(u.network, u.kind, u.adUnitId));
        r.transcript().event(fmt::format("ads: {}: {} from now on", u.shown(), said));
        return Status::Continue;
    };
}

}  // namespace

Action adsFill(Args& a, bool fill) {
    return steer(unit(a), fill ? "fills" : "no fill", [fill](engine::AdBehaviour& b) { b.fill = fill; });
}

// The word order is NETWORK KIND SECONDS, then the optional id, so the id can only be read after
// the seconds.
Action adsLatency(Args& a) {
    Unit u = unit(a, false);
    const double seconds = a.seconds("SECONDS");
    if (!a.done()) u.adUnitId = a.word("AD_UNIT_ID");
    // The general format drops trailing zeros: 2.50 is reported as "2.5 s".
    return steer(u, fmt::format("answers after {:g} s", seconds),
                 [seconds](engine::AdBehaviour& b) { b.latency = static_cast<float>(seconds); });
}

// Banner and MRec are refused for both values of fail, since neither kind has an opening step to
// steer.
Action adsFailOpen(Args& a, bool fail) {
    Unit u = unit(a);
    if (u.kind == AdKind::Banner || u.kind == AdKind::MRec) throw ArgError("banners don't open: KIND must be a full-screen kind");
    return steer(u, fail ? "fails to open" : "opens", [fail](engine::AdBehaviour& b) { b.failToOpen = fail; });
}

Action adsPlayer(Args& a) {
    Unit u = unit(a, false);
    if (u.kind == AdKind::Banner || u.kind == AdKind::MRec) throw ArgError("the player watches full-screen ads: KIND must be a full-screen kind");
    static const std::pair<std::string_view, engine::WatchBehaviour> watches[] = {
        {"watch", engine::WatchBehaviour::Watch},
        {"close-early", engine::WatchBehaviour::CloseEarly},
        {"wait", engine::WatchBehaviour::Wait}};
    // BEHAVIOUR stands between KIND and the optional id, hence the false passed to unit above.
    const engine::WatchBehaviour watch = choose(a, "BEHAVIOUR", watches);
    if (!a.done()) u.adUnitId = a.word("AD_UNIT_ID");
    const char* said = watch == engine::WatchBehaviour::Watch        ? "the player watches to the end"
                       : watch == engine::WatchBehaviour::CloseEarly ? "the player closes early"
                                                                     : "the player waits for the script";
    return steer(u, said, [watch](engine::AdBehaviour& b) { b.watch = watch; });
}

Action adsExpire(Args& a) {
    Unit u = unit(a);
    if (u.kind == AdKind::Banner || u.kind == AdKind::MRec) throw ArgError("banners don't expire: KIND must be a full-screen kind");
    // Doesn't go through steer, because expiring is a single event and not a lasting setting.
    return [u](ScriptRunner&) {
        engine::adSimulation().expire(u.network, u.kind, u.adUnitId);  // the simulation's line says how many
        return Status::Continue;
    };
}

Action adsFinish(Args&, bool watched) {
    return [watched](ScriptRunner& r) {
        const std::string name = watched ? "ads watch" : "ads close";
        // With no ad on screen the step fails and names the command, and no transcript line claims
        // that the player did something.
        if (!engine::adSimulation().finishAdOnScreen(watched)) return r.fail(name + " refused: no ad is on screen");
        r.transcript().event(watched ? "ads: the player watches the ad on screen to its end"
                                     : "ads: the player closes the ad on screen");
        return Status::Continue;
    };
}

namespace {
// The counterpart of steer for consent. There is one consent behaviour for the whole simulation,
// so no unit is involved, and each command sets one field of it.
template <class Change>
Action consent(std::string said, Change change) {
    return [said, change](ScriptRunner& r) {
        change(engine::adSimulation().behaviour().consent);
        r.transcript().event("consent: " + said);
        return Status::Continue;
    };
}
}  // namespace

Action consentRegion(Args& a) {
    static const std::pair<std::string_view, engine::ConsentRegion> regions[] = {{"eea", engine::ConsentRegion::EEA},
                                                                                 {"other", engine::ConsentRegion::Other}};
    const auto region = choose(a, "REGION", regions);
    return consent(region == engine::ConsentRegion::EEA ? "the player is in the EEA" : "the player is outside the EEA",
                   [region](engine::ConsentBehaviour& c) { c.region = region; });
}

Action consentForm(Args& a) {
    // The flag is stored whatever region is set; the region is a separate field, so the two
    // commands can come in either order.
    static const std::pair<std::string_view, bool> forms[] = {{"required", true}, {"not-required", false}};
    const bool required = choose(a, "FORM", forms);
    return consent(required ? "a form is required in the EEA" : "no form is required",
                   [required](engine::ConsentBehaviour& c) { c.formRequired = required; });
}

Action consentAnswer(Args& a) {
    static const std::pair<std::string_view, engine::ConsentAnswer> answers[] = {
        {"consent", engine::ConsentAnswer::Consent},
        {"decline", engine::ConsentAnswer::Decline},
        {"form-error", engine::ConsentAnswer::FormError}};
    const auto answer = choose(a, "ANSWER", answers);
    const char* said = answer == engine::ConsentAnswer::Consent   ? "the player consents at the form"
                       : answer == engine::ConsentAnswer::Decline ? "the player declines at the form"
                                                                  : "the form fails to load";
    return consent(said, [answer](engine::ConsentBehaviour& c) { c.answer = answer; });
}

Action consentUpdate(Args& a) {
    // The values look reversed because the field they end up in records failure: "succeeds" sets
    // updateFails to false.
    static const std::pair<std::string_view, bool> outcomes[] = {{"succeeds", false}, {"fails", true}};
    const bool fails = choose(a, "OUTCOME", outcomes);
    return consent(fails ? "consent information updates fail" : "consent information updates succeed",
                   [fails](engine::ConsentBehaviour& c) { c.updateFails = fails; });
}

Action appState(Args&, bool background) {
    return [background](ScriptRunner& r) {
        // Written before the engine is told, so that lines caused by the pause or resume follow it
        // in the transcript.
        r.transcript().event(background ? "app: to the background" : "app: to the foreground");
        r.engine().notifyPause(background);
        return Status::Continue;
    };
}

Action expectAdOnScreen(Args& a) {
    // Takes no id: the check compares network and kind only, and the id of the ad that was found
    // appears just in the message.
    const Unit u = unit(a, false);
    return [u](ScriptRunner& r) {
        const auto on = engine::adSimulation().adOnScreen();
        const std::string found = on ? fmt::format("{} {} \"{}\" on screen", toString(on->network), toString(on->kind), on->adUnitId)
                                     : "no ad on screen";
        return r.expect(on && on->network == u.network && on->kind == u.kind, u.shown() + " ad on screen", found);
    };
}

Action expectNoAdOnScreen(Args&) {
    return [](ScriptRunner& r) {
        const auto on = engine::adSimulation().adOnScreen();
        return r.expect(!on, "no ad on screen",
                        on ? fmt::format("{} {} \"{}\" on screen", toString(on->network), toString(on->kind), on->adUnitId)
                           : "");
    };
}

}  // namespace app
