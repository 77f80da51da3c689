/*
 * Simulates two ad networks and a consent service: a request is logged and recorded, and its
 * answer is posted to the main-thread queue after the configured latency. The three SDK objects
 * share one State, which carries the behaviour settings, the request records and what is on
 * screen, so a test can steer and inspect them together through AdSimulation. Full-screen ads of
 * both networks meet in State::show and State::finish, which let one ad at a time on screen and
 * turn the settings into opened, rewarded and closed events. Loads on the second network fill only
 * if they are asked for after its initialisation has finished.
 */
#include "platform/sims/AdSimulation.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "platform/core/Context.h"
#include "platform/core/MainThread.h"
#include "platform/data/Resources.h"

namespace engine {

const char* toString(AdNetwork network) { return network == AdNetwork::First ? "first" : "second"; }

const char* toString(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::MRec: return "mrec";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
        case AdKind::RewardedInterstitial: return "rewarded-interstitial";
        case AdKind::AppOpen: return "app-open";
    }
    return "?";
}

// Two kinds exist on one network each: MRec on the second, rewarded interstitial on the first. The
// remaining kinds are served by both.
bool serves(AdNetwork network, AdKind kind) {
    if (kind == AdKind::MRec) return network == AdNetwork::Second;
    if (kind == AdKind::RewardedInterstitial) return network == AdNetwork::First;
    return true;
}

namespace {

// Asked by State::finish before it raises the reward, so an interstitial watched to the end closes
// without one.
bool grantsReward(AdKind kind) { return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial; }

std::string unitName(AdNetwork network, AdKind kind, const std::string& adUnitId) {
    return fmt::format("{} {} \"{}\"", toString(network), toString(kind), adUnitId);
}

// Error codes as the networks give them: an unknown id is an invalid request, an empty answer no fill.
constexpr int kInvalidRequest = 1;
constexpr int kNoFill = 3;
// Sent with every failure to open, whatever the cause; the message beside it tells the causes
// apart.
constexpr int kNotReady = 4;
// Used by the second network alone, for loads asked for before its initialisation was done.
constexpr int kNotInitialised = 5;

// A full-screen ad the simulation has filled: what both networks' ads share.
struct HeldAd : std::enable_shared_from_this<HeldAd> {
    AdNetwork network;
    AdKind kind;
    std::string adUnitId;
    // Empty means the ad does not expire by the clock; it can still be expired by hand through the
    // flag below.
    std::optional<std::int64_t> expiresAt;  // local-clock seconds
    // These go from false to true and are not set back: a shown ad stays shown after it has
    // closed, so it cannot be opened a second time.
    bool shown = false, destroyed = false, expired = false;

    HeldAd(AdNetwork n, AdKind k, std::string id, std::optional<std::int64_t> expiry)
        : network(n), kind(k), adUnitId(std::move(id)), expiresAt(expiry) {}
    virtual ~HeldAd() = default;
    std::string name() const { return unitName(network, kind, adUnitId); }
    // The events, as each network raises them; called from the queue only.
    virtual void opened() = 0;
    virtual void failedToOpen(const std::string& why) = 0;
    virtual void rewarded() = 0;
    virtual void closed() = 0;
};

}  // namespace

class SimBannerView;
struct MaxView {
    AdKind kind = AdKind::Banner;
    AdViewPosition position = AdViewPosition::TopCenter;
    float width = 320;
    // A view of the second network starts hidden and needs a show call, unlike a banner view of
    // the first, which is visible from its creation.
    bool visible = false, loaded = false;
    std::uint64_t generation = 0;  // a newer load supersedes an answer still on its way
};
struct MaxUnit {
    // True from the request until its answer; while it is set, further loads of the unit are
    // logged and dropped.
    bool loading = false;
    // The loaded ad waiting to be shown. It is null before the first fill and again once a show
    // has taken it.
    std::shared_ptr<HeldAd> ad;
};

// Declared ahead so that State can own them through unique_ptr. They must be complete wherever a
// State is destroyed, which is why the constructor and destructor of AdSimulation stand below
// their definitions.
class FirstImpl;
class ConsentImpl;
class SecondImpl;

struct AdSimulation::State {
    SimulationBehaviour behaviour;
    std::vector<std::function<void(const std::string&)>> hooks;
    std::vector<AdRequestRecord> requests;
    ApplicationPauseHooks* pauseHooks = nullptr;
    std::uint64_t pauseToken = 0;

    // first network
    enum class Init { NotStarted, Starting, Done };
    Init firstInit = Init::NotStarted;
    std::vector<std::function<void(const InitializationStatus&)>> initWaiting;
    RequestConfiguration configuration;
    // Weak, because the caller owns the ads of the first network. The list serves to find them
    // again in expire(), and dead entries are swept at the next successful load.
    std::vector<std::weak_ptr<HeldAd>> held;
    // Weak for the same reason: when the caller drops its last handle, the view is gone from
    // bannersOnScreen() too.
    std::vector<std::weak_ptr<SimBannerView>> views;
    std::map<std::uint64_t, std::function<void(AppState)>> appStateHandlers;
    // Starts at 1, so 0 is not handed out as a subscription.
    std::uint64_t nextAppStateToken = 1;

    // the screen
    std::shared_ptr<HeldAd> onScreen;
    // Counts successful shows. A pending finish carries the number of its own show, which tells it
    // whether that ad is still the one on screen.
    std::uint64_t showToken = 0;

    // second network
    Init secondInit = Init::NotStarted;
    // Empty means the game has not set the flag, which privacy() keeps distinct from a flag set to
    // false.
    std::optional<bool> hasUserConsent, doNotSell, ageRestricted;
    std::map<std::string, std::string> extras;
    std::map<std::pair<AdKind, std::string>, MaxUnit> maxUnits;
    std::map<std::pair<AdKind, std::string>, MaxView> maxViews;

    // consent service
    enum class Consent { Unknown, Required, NotRequired, Obtained };
    Consent consentStatus = Consent::Unknown;
    bool formOnScreen = false;

    std::unique_ptr<FirstImpl> first;
    std::unique_ptr<ConsentImpl> consent;
    std::unique_ptr<SecondImpl> second;

    // --- helpers ---
    static double now() { return Context::current() ? Context::current()->time().unscaledTime : 0; }
    static std::int64_t clockNow() {
        return Context::current() ? Context::current()->clock().now().toSeconds() : 0;
    }
    void post(double delay, std::function<void()> callback) {
        mainThread().post(now() + delay, std::move(callback));
    }
    void line(const std::string& text) {
        // Iterates over a copy because a hook may subscribe another one, and growing the vector
        // would invalidate the loop.
        auto hooksNow = hooks;
        for (auto& h : hooksNow) h(text);
    }
    // `shown` names the unit in the line (a banner view by its size and position too).
    void request(AdNetwork network, AdKind kind, const std::string& id, std::string configuration,
                 const std::string& shown = {}) {
        // The line must be written before the record below, which moves the configuration text
        // away.
        line(fmt::format("{}: request ({})", shown.empty() ? unitName(network, kind, id) : shown, configuration));
        requests.push_back({network, kind, id, std::move(configuration), now()});
    }
    const AdBehaviour& behaviourOf(AdNetwork network, AdKind kind, const std::string& id) const;
    AdBehaviour& kindBehaviour(AdNetwork network, AdKind kind);
    std::vector<UnitBehaviour>& units(AdNetwork network) {
        return network == AdNetwork::First ? behaviour.first.units : behaviour.second.units;
    }
    // Why a request of this unit gets no ad now, or empty when it fills; `code` says which.
    std::string noFill(AdNetwork network, AdKind kind, const std::string& id, int& code) const {
        // The id is judged before the fill setting, so an unknown unit reports an invalid request
        // even when its kind is set not to fill. When the request fills, `code` is left as the
        // caller set it.
        const auto& unknown = behaviour.unknownAdUnitIds;
        if (id.empty() || std::find(unknown.begin(), unknown.end(), id) != unknown.end()) {
            code = kInvalidRequest;
            return "unknown ad unit id";
        }
        if (!behaviourOf(network, kind, id).fill) {
            code = kNoFill;
            return "no fill";
        }
        return {};
    }
    // Beyond a century an ad never expires in practice; the bound keeps the conversion defined.
    static constexpr double kLongestExpiryHours = 100 * 365 * 24;
    std::optional<std::int64_t> expiryFor(float hours) const {
        // The negated test also catches NaN, so zero, negative and NaN hours all give an ad
        // without expiry, as do hours above the bound.
        if (!(hours > 0) || hours > kLongestExpiryHours) return std::nullopt;
        // For example, 1.5 hours at clock second 1000 gives 1000 + 5400 = 6400.
        return clockNow() + static_cast<std::int64_t>(static_cast<double>(hours) * 3600.0);
    }
    // The date only when a test or script set the clock: the system's would make runs differ.
    std::string expiryText(const HeldAd& ad, float hours) const {
        if (!ad.expiresAt) return "";
        const bool set = Context::current() && Context::current()->clock().isSet();
        return set ? " (expires " + DateTime::fromSeconds(*ad.expiresAt).toString() + ")"
                   : fmt::format(" (expires in {:g} h)", hours);
    }
    // The expiry second itself already counts as expired: an ad with expiresAt 6400 is good at
    // 6399 and expired at 6400.
    bool isExpired(const HeldAd& ad) const { return ad.expired || (ad.expiresAt && clockNow() >= *ad.expiresAt); }
    std::string privacy() const;

    void show(const std::shared_ptr<HeldAd>& ad);
    void finish(std::uint64_t token, bool watched);
    void appState(bool paused);
};

namespace {
using State = AdSimulation::State;
}

// A setting made for the unit itself wins over the setting of its kind. Units are matched by
// network and id without looking at the kind. The casts only reach the non-const lookups; nothing
// is changed here. The result refers into the live settings, so it should be read at once rather
// than kept across calls that may add a unit.
const AdBehaviour& State::behaviourOf(AdNetwork network, AdKind kind, const std::string& id) const {
    const auto& list = const_cast<State*>(this)->units(network);
    for (const auto& u : list)
        if (!id.empty() && u.adUnitId == id) return u.behaviour;
    return const_cast<State*>(this)->kindBehaviour(network, kind);
}

// Gives a modifiable entry for every kind, including those a network has no entry for: MRec on the
// first network shares the banner settings, and rewarded interstitial on the second shares the
// interstitial ones. Changing such an entry therefore changes both kinds.
AdBehaviour& State::kindBehaviour(AdNetwork network, AdKind kind) {
    if (network == AdNetwork::First) {
        auto& f = behaviour.first;
        switch (kind) {
            case AdKind::Banner:
            case AdKind::MRec: return f.banner;
            case AdKind::Interstitial: return f.interstitial;
            case AdKind::Rewarded: return f.rewarded;
            case AdKind::RewardedInterstitial: return f.rewardedInterstitial;
            case AdKind::AppOpen: return f.appOpen;
        }
        return f.banner;
    }
    auto& s = behaviour.second;
    switch (kind) {
        case AdKind::Banner: return s.banner;
        case AdKind::MRec: return s.mrec;
        case AdKind::Interstitial:
        case AdKind::RewardedInterstitial: return s.interstitial;
        case AdKind::Rewarded: return s.rewarded;
        case AdKind::AppOpen: return s.appOpen;
    }
    return s.banner;
}

// Describes the privacy settings for the request record, leaving out flags that were not set. With
// consent true, do-not-sell false and no more, it gives "has-user-consent true, do-not-sell
// false". The extras come from a map, so they appear in key order whatever order they were set in.
std::string State::privacy() const {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    auto flag = [&](const char* name, const std::optional<bool>& v) {
        if (v) add(fmt::format("{} {}", name, *v ? "true" : "false"));
    };
    flag("has-user-consent", hasUserConsent);
    flag("do-not-sell", doNotSell);
    flag("age-restricted", ageRestricted);
    for (const auto& [key, value] : extras) add(fmt::format("{}={}", key, value));
    return out.empty() ? "no settings" : out;
}

// Showing is the same on both networks: the ad opens unless something stops it, then ends as the
// player's behaviour says. Every event goes through the queue.
void State::show(const std::shared_ptr<HeldAd>& ad) {
    line(ad->name() + ": show");
    const AdBehaviour& b = behaviourOf(ad->network, ad->kind, ad->adUnitId);
    // The first cause that applies is the one reported, so an ad that is both shown and expired
    // says it was already shown. The ad's own state is tested before the screen and the configured
    // failure.
    std::string why;
    if (ad->destroyed) why = "the ad was destroyed";
    else if (ad->shown) why = "the ad was already shown";
    else if (isExpired(*ad)) why = "the ad has expired";
    else if (onScreen) why = "another ad is on screen";
    else if (b.failToOpen) why = "the ad failed to open";
    if (!why.empty()) {
        post(0, [this, ad, why] {
            line(ad->name() + ": failed to open: " + why);
            ad->failedToOpen(why);
        });
        return;
    }
    // The ad is marked and the screen taken at once, before the opened event is delivered. A
    // second show in the same frame thus finds the screen occupied and fails instead of opening
    // two ads.
    ad->shown = true;
    onScreen = ad;
    const std::uint64_t token = ++showToken;
    post(0, [this, ad] {
        line(ad->name() + ": opened");
        ad->opened();
    });
    // With Wait nothing is scheduled, and the ad stays on screen until finishAdOnScreen() ends it.
    // The choice between watching and closing early is fixed here, so changing the settings
    // afterwards does not affect an ad already showing.
    if (b.watch != WatchBehaviour::Wait)
        post(b.showSeconds, [this, token, watched = b.watch == WatchBehaviour::Watch] { finish(token, watched); });
}

void State::finish(std::uint64_t token, bool watched) {
    // Suppose ad A is show 1 with its end due at 5 s, a script ends it at 2 s, and ad B opens as
    // show 2. At 5 s the finish for 1 finds showToken at 2 and returns, so B stays open.
    if (!onScreen || token != showToken) return;  // already ended (a script ended it first)
    // The screen is freed before any event is raised, so a reward or closed handler can show the
    // next ad straight away. The local share keeps this ad alive through its own handlers.
    std::shared_ptr<HeldAd> ad = std::move(onScreen);
    onScreen.reset();
    // The reward comes before the close, so a game can act on it by the time its closed handler
    // runs. An ad closed early gives none.
    if (watched && grantsReward(ad->kind)) {
        line(ad->name() + ": reward earned");
        ad->rewarded();
    }
    line(ad->name() + (watched ? ": closed, watched to the end" : ": closed early"));
    ad->closed();
}

// ---------------------------------------------------------------- first network

namespace {

// Joins a public ad interface of the first network to the shared HeldAd record, so the caller and
// State::show work on the same object. Each ad carries its own events, in contrast to the second
// network, where the callbacks belong to the SDK object.
template <class Base>
class FirstAd : public Base, public HeldAd {
public:
    FirstAd(State& s, AdKind kind, std::string id, std::optional<std::int64_t> expiry)
        : HeldAd(AdNetwork::First, kind, std::move(id), expiry), s_(s) {}
    // Looks at the ad alone. A show can still fail after this returned true, because another ad is
    // on screen or the settings make it fail to open.
    bool canShowAd() const override { return !shown && !destroyed && !s_.isExpired(*this); }
    void destroy() override {
        if (destroyed) return;
        destroyed = true;
        s_.line(name() + ": destroyed");
    }
    // A destroyed ad raises nothing more; a handler is copied first, as it may replace itself.
    void opened() override {
        if (destroyed) return;
        // One opening raises three events in a fixed order: opened, impression, paid. The amount
        // paid is the same for every ad, which keeps runs repeatable.
        if (auto h = this->events.onAdFullScreenContentOpened) h();
        if (auto h = this->events.onAdImpressionRecorded) h();
        if (auto h = this->events.onAdPaid) h(AdValue{1000, "USD"});
    }
    void failedToOpen(const std::string& why) override {
        if (destroyed) return;
        if (auto h = this->events.onAdFullScreenContentFailed) h(AdError{kNotReady, why});
    }
    void rewarded() override {
        if (destroyed) return;
        if (auto h = onReward_) h(Reward{"coins", 1});
    }
    void closed() override {
        if (destroyed) return;
        if (auto h = this->events.onAdFullScreenContentClosed) h();
    }

protected:
    void showWith(std::function<void(const Reward&)> onReward) {
        // Stored before the show because the reward is raised later, from State::finish. Kinds
        // without a reward pass an empty function.
        onReward_ = std::move(onReward);
        s_.show(shared_from_this());
    }

private:
    State& s_;
    std::function<void(const Reward&)> onReward_;
};

class SimInterstitial final : public FirstAd<InterstitialAd> {
public:
    using FirstAd::FirstAd;
    void show() override { showWith({}); }
};
class SimAppOpen final : public FirstAd<AppOpenAd> {
public:
    using FirstAd::FirstAd;
    void show() override { showWith({}); }
};
class SimRewarded final : public FirstAd<RewardedAd> {
public:
    using FirstAd::FirstAd;
    void show(std::function<void(const Reward&)> onReward) override { showWith(std::move(onReward)); }
};
class SimRewardedInterstitial final : public FirstAd<RewardedInterstitialAd> {
public:
    using FirstAd::FirstAd;
    void show(std::function<void(const Reward&)> onReward) override { showWith(std::move(onReward)); }
};

}  // namespace

// A banner view of the first network, owned by the caller. Its loads are answered through the
// queue, and a counter decides which answer still counts. Destroying it is final: later loads are
// refused with a line in the log, and the other changes are ignored.
class SimBannerView final : public BannerView, public std::enable_shared_from_this<SimBannerView> {
public:
    SimBannerView(State& s, std::string id, AdSize size, AdPosition position)
        : s_(s), id_(std::move(id)), size_(size), position_(position) {}

    std::string name() const {
        return fmt::format("first banner {} at {} \"{}\"", toString(size_), toString(position_), id_);
    }
    void loadAd(const AdRequest&) override {
        if (destroyed_) return s_.line(name() + ": load refused: the view was destroyed");
        // Two quick loads get generations 1 and 2. When the answer for 1 arrives the counter is at
        // 2, so it is dropped without an event, and the answer for 2 is the one reported. Both
        // requests are still recorded.
        const std::uint64_t generation = ++generation_;
        s_.request(AdNetwork::First, AdKind::Banner, id_, s_.configuration.describe(), name());
        const double latency = s_.behaviourOf(AdNetwork::First, AdKind::Banner, id_).latency;
        // The callback holds a strong reference, so the view lives until its answer arrives even
        // if the caller has dropped it. This needs the view to have been made by make_shared, as
        // createBannerView does.
        s_.post(latency, [self = shared_from_this(), generation] { self->answer(generation); });
    }
    void show() override { change(true, "shown"); }
    void hide() override { change(false, "hidden"); }
    void setPosition(AdPosition position) override {
        if (destroyed_ || position == position_) return;
        position_ = position;
        s_.line(name() + ": moved");
    }
    void destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        s_.line(name() + ": destroyed");
    }

    bool live() const { return !destroyed_; }
    bool visible() const { return visible_; }
    BannerOnScreen onScreen() const { return {AdNetwork::First, id_, toString(size_), toString(position_), loaded_}; }

private:
    void change(bool visible, const char* what) {
        // Showing a visible view or hiding a hidden one writes no line, so the log holds real
        // changes only.
        if (destroyed_ || visible_ == visible) return;
        visible_ = visible;
        s_.line(name() + ": " + what);
    }
    void answer(std::uint64_t generation) {
        if (destroyed_ || generation != generation_) return;
        int code = 0;
        std::string why = s_.noFill(AdNetwork::First, AdKind::Banner, id_, code);
        // A failed reload also clears the mark of an earlier success, so the view is then listed
        // as empty.
        loaded_ = why.empty();
        if (!loaded_) {
            s_.line(name() + ": failed to load: " + why);
            if (auto h = onBannerAdLoadFailed) h(AdError{code, why});
            return;
        }
        s_.line(name() + ": loaded");
        if (auto h = onBannerAdLoaded) h();
    }

    State& s_;
    std::string id_;
    AdSize size_;
    AdPosition position_;
    // A new view is on screen (a phone shows it as soon as it has an ad) until hidden.
    bool visible_ = true, loaded_ = false, destroyed_ = false;
    std::uint64_t generation_ = 0;
};

// The first network's entry points. Initialisation only affects its own callbacks: loads do not
// look at it and are answered without it. An ad is handed to the load callback and then belongs to
// the caller.
class FirstImpl final : public FirstNetworkSdk {
public:
    explicit FirstImpl(State& s) : s_(s) {}

    void initialize(std::function<void(const InitializationStatus&)> onComplete) override {
        if (s_.firstInit == State::Init::Done) {
            // Even when nothing is left to do, the callback goes through the queue, so a caller
            // sees it after this call has returned in both cases.
            s_.post(0, [onComplete] { if (onComplete) onComplete({}); });
            return;
        }
        // Calls made while initialisation is running join the list, and the one start under way
        // answers them all. With three calls before it ends, "first: initialising" is logged once
        // and three callbacks run.
        s_.initWaiting.push_back(std::move(onComplete));
        if (s_.firstInit == State::Init::Starting) return;
        s_.firstInit = State::Init::Starting;
        s_.line("first: initialising");
        s_.post(s_.behaviour.first.initSeconds, [this] {
            s_.firstInit = State::Init::Done;
            s_.line("first: initialised");
            // Taken out of State before the callbacks run, so they may call back into the SDK
            // without touching the list being walked. By now the state is Done, so a nested
            // initialize() goes to the queue.
            auto waiting = std::move(s_.initWaiting);
            s_.initWaiting.clear();
            for (auto& done : waiting)
                if (done) done({});
        });
    }
    void setRaiseAdEventsOnMainThread(bool value) override {
        // Events are always raised on the main thread here; the setting is only noted.
        s_.line(fmt::format("first: raise ad events on the main thread {}", value ? "true" : "false"));
    }
    void setRequestConfiguration(const RequestConfiguration& configuration) override {
        s_.configuration = configuration;
        s_.line("first: request configuration: " + configuration.describe());
    }
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override {
        auto view = std::make_shared<SimBannerView>(s_, adUnitId, size, position);
        // Sweeps out views whose owners have let go, so the list does not grow with every banner a
        // long run creates.
        std::erase_if(s_.views, [](const auto& w) { return w.expired(); });
        s_.views.push_back(view);
        s_.line(view->name() + ": created");
        return view;
    }
    void loadInterstitial(const std::string& id, const AdRequest&, AdLoadCallback<InterstitialAd> cb) override {
        load<SimInterstitial>(AdKind::Interstitial, id, std::move(cb));
    }
    void loadRewarded(const std::string& id, const AdRequest&, AdLoadCallback<RewardedAd> cb) override {
        load<SimRewarded>(AdKind::Rewarded, id, std::move(cb));
    }
    void loadRewardedInterstitial(const std::string& id, const AdRequest&,
                                  AdLoadCallback<RewardedInterstitialAd> cb) override {
        load<SimRewardedInterstitial>(AdKind::RewardedInterstitial, id, std::move(cb));
    }
    void loadAppOpen(const std::string& id, const AdRequest&, AdLoadCallback<AppOpenAd> cb) override {
        load<SimAppOpen>(AdKind::AppOpen, id, std::move(cb));
    }
    std::uint64_t subscribeAppState(std::function<void(AppState)> handler) override {
        s_.appStateHandlers.emplace(s_.nextAppStateToken, std::move(handler));
        // The token is returned first and advanced after, so the caller gets the number its
        // handler was stored under.
        return s_.nextAppStateToken++;
    }
    void unsubscribeAppState(std::uint64_t token) override { s_.appStateHandlers.erase(token); }

private:
    template <class Impl, class Ad>
    void load(AdKind kind, const std::string& id, AdLoadCallback<Ad> cb) {
        // Records the request configuration in force at this moment; changing it while the load is
        // on its way does not alter the record.
        s_.request(AdNetwork::First, kind, id, s_.configuration.describe());
        // Latency is read now, while fill and expiry are read when the answer comes. Changing the
        // latency therefore affects later loads only.
        const double latency = s_.behaviourOf(AdNetwork::First, kind, id).latency;
        // Fill is decided when the network answers, so "no fill from now on" reaches loads on their way.
        s_.post(latency, [this, kind, id, cb = std::move(cb)] {
            int code = 0;
            if (std::string why = s_.noFill(AdNetwork::First, kind, id, code); !why.empty()) {
                s_.line(unitName(AdNetwork::First, kind, id) + ": failed to load: " + why);
                if (cb) cb(nullptr, AdError{code, why});
                return;
            }
            const float hours = s_.behaviourOf(AdNetwork::First, kind, id).expiryHours;
            // The expiry counts from the moment of loading rather than from the request.
            auto ad = std::make_shared<Impl>(s_, kind, id, s_.expiryFor(hours));
            std::erase_if(s_.held, [](const auto& w) { return w.expired(); });
            s_.held.push_back(ad);
            s_.line(ad->name() + ": loaded" + s_.expiryText(*ad, hours));
            // Passes on the ad to its owner: State keeps only a weak reference, so an ad the
            // callback does not store is destroyed when this answer ends.
            if (cb) cb(ad, std::nullopt);
        });
    }
    State& s_;
};

void State::appState(bool paused) {
    const AppState state = paused ? AppState::Background : AppState::Foreground;
    // Each handler is told at the next drain, if it is still subscribed then.
    for (const auto& [token, handler] : appStateHandlers) {
        // Posts the token rather than the handler, so that the lookup at delivery can skip one
        // that was unsubscribed in between.
        post(0, [this, token = token, state] {
            auto it = appStateHandlers.find(token);
            if (it == appStateHandlers.end() || !it->second) return;
            // Copied because the handler may unsubscribe itself, which would otherwise destroy the
            // function while it is running.
            auto handler = it->second;
            handler(state);
        });
    }
    line(std::string("first: app state ") + (paused ? "background" : "foreground"));
}

// ---------------------------------------------------------------- consent service

class ConsentImpl final : public ConsentService {
public:
    explicit ConsentImpl(State& s) : s_(s) {}

    void update(const ConsentRequestParameters& p, std::function<void(std::optional<FormError>)> cb) override {
        const auto& ids = p.consentDebugSettings.testDeviceHashedIds;
        s_.line(fmt::format("consent: update (under-age-of-consent {}, debug geography {}, {} test device{})",
                            p.tagForUnderAgeOfConsent ? "true" : "false", geography(p.consentDebugSettings.debugGeography),
                            ids.size(), ids.size() == 1 ? "" : "s"));
        // The parameters are copied into the callback, since the caller's object may be gone by
        // then. The region and the failure setting are read when the answer comes, so they can be
        // changed while it is pending.
        s_.post(s_.behaviour.consent.latency, [this, p, cb = std::move(cb)] {
            const ConsentBehaviour& b = s_.behaviour.consent;
            // A failed update leaves the status as it was, so consent known from an earlier update
            // still holds.
            if (b.updateFails) {
                s_.line("consent: update failed");
                if (cb) cb(FormError{2, "the consent information could not be updated"});
                return;
            }
            bool eea = b.region == ConsentRegion::EEA;
            const auto& d = p.consentDebugSettings;
            // An empty device id in the settings matches nothing, even if the list passed in
            // contains an empty string.
            const bool testDevice = !b.deviceHashedId.empty() &&
                                    std::find(d.testDeviceHashedIds.begin(), d.testDeviceHashedIds.end(),
                                              b.deviceHashedId) != d.testDeviceHashedIds.end();
            // The debug geography overrides the region for a listed test device only. With the
            // region outside the EEA, a listed device and debug geography EEA, the result is EEA,
            // and a form becomes required if the settings ask for one. An unlisted device keeps
            // its region.
            if (testDevice && d.debugGeography != DebugGeography::Disabled) eea = d.debugGeography == DebugGeography::EEA;
            // Consent given (or declined) at the form is kept until a reset.
            if (s_.consentStatus != State::Consent::Obtained)
                s_.consentStatus = eea && b.formRequired ? State::Consent::Required : State::Consent::NotRequired;
            s_.line(fmt::format("consent: updated: {}, {}", eea ? "EEA" : "outside the EEA", status()));
            if (cb) cb(std::nullopt);
        });
    }
    void loadAndShowConsentFormIfRequired(std::function<void(std::optional<FormError>)> cb) override {
        if (s_.consentStatus == State::Consent::Unknown) {
            s_.post(0, [this, cb] {
                s_.line("consent: form refused: the consent information was never updated");
                if (cb) cb(FormError{3, "the consent information was never updated"});
            });
            return;
        }
        // A call made while a form is up ends here as well, without an error, so two forms are not
        // shown on top of each other.
        if (s_.consentStatus != State::Consent::Required || s_.formOnScreen) {
            s_.post(0, [this, cb] {
                s_.line("consent: no form needed");
                if (cb) cb(std::nullopt);
            });
            return;
        }
        // Set before the delay starts, so consentFormOnScreen() reports the form at once.
        s_.formOnScreen = true;
        s_.line("consent: form shown");
        s_.post(s_.behaviour.consent.formSeconds, [this, cb] {
            s_.formOnScreen = false;
            // The answer is read when the form ends, so a script can choose it while the form is
            // on screen.
            switch (s_.behaviour.consent.answer) {
                // The status stays Required after a failed form, so ads remain blocked and the
                // next call shows the form again.
                case ConsentAnswer::FormError:
                    s_.line("consent: form failed");
                    if (cb) cb(FormError{4, "the consent form failed to load"});
                    return;
                case ConsentAnswer::Consent:
                case ConsentAnswer::Decline:
                    // Declining also gives Obtained: the status says that the player has answered,
                    // not what the answer was. canRequestAds() is therefore true after either
                    // answer, and the log line is where they differ.
                    s_.consentStatus = State::Consent::Obtained;
                    s_.line(s_.behaviour.consent.answer == ConsentAnswer::Consent
                                ? "consent: form dismissed: the player consents"
                                : "consent: form dismissed: the player declines");
                    if (cb) cb(std::nullopt);
                    return;
            }
        });
    }
    bool canRequestAds() const override {
        // Both Unknown and Required block ads: one before any successful update, the other until
        // the form has been answered.
        return s_.consentStatus == State::Consent::Obtained || s_.consentStatus == State::Consent::NotRequired;
    }
    void reset() override {
        s_.consentStatus = State::Consent::Unknown;
        s_.line("consent: reset");
    }

private:
    static const char* geography(DebugGeography g) {
        switch (g) {
            case DebugGeography::Disabled: return "disabled";
            case DebugGeography::EEA: return "EEA";
            case DebugGeography::NotEEA: return "not EEA";
        }
        return "?";
    }
    const char* status() const {
        switch (s_.consentStatus) {
            case State::Consent::Unknown: return "status unknown";
            case State::Consent::Required: return "form required";
            case State::Consent::NotRequired: return "consent not required";
            case State::Consent::Obtained: return "consent obtained";
        }
        return "?";
    }
    State& s_;
};

// ---------------------------------------------------------------- second network

namespace {

// A full-screen ad of the second network. It has no handlers of its own: events go to the
// callbacks of the SDK object for its kind, with the ad unit id telling the handler which ad is
// meant.
class MaxAd final : public HeldAd {
public:
    MaxAd(State& s, SecondNetworkSdk& sdk, AdKind kind, std::string id, std::optional<std::int64_t> expiry)
        : HeldAd(AdNetwork::Second, kind, std::move(id), expiry), s_(s), sdk_(sdk) {}
    void opened() override {
        if (auto h = events().onAdDisplayed) h(adUnitId, info());
    }
    void failedToOpen(const std::string& why) override {
        if (auto h = events().onAdDisplayFailed) h(adUnitId, MaxErrorInfo{kNotReady, why}, info());
    }
    void rewarded() override {
        if (auto h = sdk_.callbacks.rewarded.onAdReceivedReward) h(adUnitId, MaxReward{"coins", 1}, info());
    }
    void closed() override {
        if (auto h = events().onAdHidden) h(adUnitId, info());
    }

private:
    MaxAdInfo info() const { return {adUnitId, "simulated"}; }
    // Looked up when the event is raised, so a callback assigned after the load is still reached.
    // Kinds without a branch of their own use the interstitial callbacks.
    FullScreenAdCallbacks& events() {
        if (kind == AdKind::Rewarded) return sdk_.callbacks.rewarded;
        if (kind == AdKind::AppOpen) return sdk_.callbacks.appOpen;
        return sdk_.callbacks.interstitial;
    }
    State& s_;
    SecondNetworkSdk& sdk_;
};

}  // namespace

// The second network's entry points. The caller works with ids and gets no ad objects: loaded ads
// and views are kept in State under kind and id, so one id used for two kinds gives two separate
// units. Results are reported through the shared callbacks.
class SecondImpl final : public SecondNetworkSdk {
public:
    explicit SecondImpl(State& s) : s_(s) {}

    void setHasUserConsent(bool value) override { flag(s_.hasUserConsent, value, "has-user-consent"); }
    void setDoNotSell(bool value) override { flag(s_.doNotSell, value, "do-not-sell"); }
    void setIsAgeRestrictedUser(bool value) override { flag(s_.ageRestricted, value, "age-restricted"); }
    void setExtraParameter(const std::string& key, const std::string& value) override {
        s_.extras[key] = value;
        s_.line(fmt::format("second: extra parameter {} = {}", key, value));
    }

    void initializeSdk() override {
        // A repeated call during initialisation is dropped, since the single onSdkInitialized
        // event will serve it. Once initialisation is done, a further call raises the event again
        // through the queue.
        if (s_.secondInit == State::Init::Starting) return;
        if (s_.secondInit == State::Init::Done) {
            s_.post(0, [this] { initialised(); });
            return;
        }
        s_.secondInit = State::Init::Starting;
        s_.line("second: initialising");
        s_.post(s_.behaviour.second.initSeconds, [this] {
            s_.secondInit = State::Init::Done;
            s_.line("second: initialised");
            initialised();
        });
    }

    void loadInterstitial(const std::string& id) override { load(AdKind::Interstitial, id); }
    bool isInterstitialReady(const std::string& id) const override { return ready(AdKind::Interstitial, id); }
    void showInterstitial(const std::string& id) override { show(AdKind::Interstitial, id); }
    void loadRewardedAd(const std::string& id) override { load(AdKind::Rewarded, id); }
    bool isRewardedAdReady(const std::string& id) const override { return ready(AdKind::Rewarded, id); }
    void showRewardedAd(const std::string& id) override { show(AdKind::Rewarded, id); }
    void loadAppOpenAd(const std::string& id) override { load(AdKind::AppOpen, id); }
    bool isAppOpenAdReady(const std::string& id) const override { return ready(AdKind::AppOpen, id); }
    void showAppOpenAd(const std::string& id) override { show(AdKind::AppOpen, id); }

    void createBanner(const std::string& id, AdViewPosition position) override { create(AdKind::Banner, id, position); }
    void loadBanner(const std::string& id) override { loadView(AdKind::Banner, id); }
    void showBanner(const std::string& id) override { setVisible(AdKind::Banner, id, true); }
    void hideBanner(const std::string& id) override { setVisible(AdKind::Banner, id, false); }
    void setBannerWidth(const std::string& id, float width) override {
        if (MaxView* v = view(AdKind::Banner, id, "width")) {
            v->width = width;
            s_.line(fmt::format("{}: width {}", viewName(AdKind::Banner, id, *v), width));
        }
    }
    void setBannerBackgroundColor(const std::string& id, Color c) override {
        if (MaxView* v = view(AdKind::Banner, id, "background colour"))
            s_.line(fmt::format("{}: background colour ({}, {}, {}, {})", viewName(AdKind::Banner, id, *v), c.r, c.g,
                                c.b, c.a));
    }
    void createMRec(const std::string& id, AdViewPosition position) override { create(AdKind::MRec, id, position); }
    void loadMRec(const std::string& id) override { loadView(AdKind::MRec, id); }
    void showMRec(const std::string& id) override { setVisible(AdKind::MRec, id, true); }
    void hideMRec(const std::string& id) override { setVisible(AdKind::MRec, id, false); }

    static std::string viewName(AdKind kind, const std::string& id, const MaxView& v) {
        return fmt::format("second {} {} at {} \"{}\"", toString(kind), size(kind, v), toString(v.position), id);
    }
    static std::string size(AdKind kind, const MaxView& v) {
        return kind == AdKind::MRec ? "300x250" : fmt::format("{}x50", v.width);
    }

private:
    void flag(std::optional<bool>& slot, bool value, const char* name) {
        slot = value;
        s_.line(fmt::format("second: {} {}", name, value ? "true" : "false"));
    }
    void initialised() {
        if (auto h = callbacks.onSdkInitialized) h(SdkConfiguration{true});
    }
    FullScreenAdCallbacks& events(AdKind kind) {
        if (kind == AdKind::Rewarded) return callbacks.rewarded;
        if (kind == AdKind::AppOpen) return callbacks.appOpen;
        return callbacks.interstitial;
    }

    void load(AdKind kind, const std::string& id) {
        // Creates the unit on its first load. References into a std::map survive later insertions,
        // so hooks that load other units while the request is logged do not invalidate this one.
        MaxUnit& unit = s_.maxUnits[{kind, id}];
        if (unit.loading) return s_.line(unitName(AdNetwork::Second, kind, id) + ": already loading");
        unit.loading = true;
        s_.request(AdNetwork::Second, kind, id, s_.privacy());
        const double latency = s_.behaviourOf(AdNetwork::Second, kind, id).latency;
        // The SDK refuses what is asked of it before it has started, whenever the answer comes.
        const bool initialised = s_.secondInit == State::Init::Done;
        s_.post(latency, [this, kind, id, initialised] {
            MaxUnit& u = s_.maxUnits[{kind, id}];
            // Cleared before the callbacks, so a handler for a failed load can start the next one
            // directly.
            u.loading = false;
            int code = 0;
            std::string why = s_.noFill(AdNetwork::Second, kind, id, code);
            // Reasons from noFill come first, so an unknown id is reported as such even before
            // initialisation.
            if (why.empty() && !initialised) {
                code = kNotInitialised;
                why = "the SDK is not initialised";
            }
            // An ad the unit already held is not touched by a failed reload and can still be
            // shown. A successful one replaces it below.
            if (!why.empty()) {
                s_.line(unitName(AdNetwork::Second, kind, id) + ": failed to load: " + why);
                if (auto h = events(kind).onAdLoadFailed) h(id, MaxErrorInfo{code, why});
                return;
            }
            const float hours = s_.behaviourOf(AdNetwork::Second, kind, id).expiryHours;
            // The ad is in place before onAdLoaded is raised, so the handler can show it at once.
            u.ad = std::make_shared<MaxAd>(s_, *this, kind, id, s_.expiryFor(hours));
            s_.line(u.ad->name() + ": loaded" + s_.expiryText(*u.ad, hours));
            if (auto h = events(kind).onAdLoaded) h(id, MaxAdInfo{id, "simulated"});
        });
    }
    bool ready(AdKind kind, const std::string& id) const {
        // Uses find so that asking about an unknown unit does not create it.
        auto it = s_.maxUnits.find({kind, id});
        return it != s_.maxUnits.end() && it->second.ad && !it->second.ad->shown && !s_.isExpired(*it->second.ad);
    }
    void show(AdKind kind, const std::string& id) {
        // May create an empty unit, which then takes the path for nothing loaded.
        MaxUnit& unit = s_.maxUnits[{kind, id}];
        if (!unit.ad) {
            // Nothing loaded: the show fails to display, as the SDK reports it.
            s_.line(unitName(AdNetwork::Second, kind, id) + ": show");
            s_.post(0, [this, kind, id] {
                s_.line(unitName(AdNetwork::Second, kind, id) + ": failed to open: no ad is loaded");
                if (auto h = events(kind).onAdDisplayFailed)
                    h(id, MaxErrorInfo{kNotReady, "no ad is loaded"}, MaxAdInfo{id, "simulated"});
            });
            return;
        }
        // The ad leaves its unit before State::show decides whether it can open. A show that
        // fails, for instance because another ad is on screen, has therefore used it up as well,
        // and the unit needs a new load.
        std::shared_ptr<HeldAd> ad = std::move(unit.ad);  // one show per ad: the unit holds nothing now
        unit.ad.reset();
        s_.show(ad);
    }

    // Sets up a view, or resets an existing one to hidden, empty and default width, and starts its
    // first load itself.
    void create(AdKind kind, const std::string& id, AdViewPosition position) {
        MaxView& v = s_.maxViews[{kind, id}];
        // The generation is carried over on purpose. If it stands at 3, the load below becomes 4
        // and an answer still pending for 3 is dropped. Restarting from 0 would let numbers
        // repeat, and an old answer could pass for a new one.
        v = MaxView{kind, position, 320, false, false, v.generation};
        s_.line(viewName(kind, id, v) + ": created");
        loadView(kind, id);
    }
    // The common check for calls that need an existing view. It logs the refusal under the name in
    // `what` and returns null, which callers take as the signal to stop.
    MaxView* view(AdKind kind, const std::string& id, const char* what) {
        auto it = s_.maxViews.find({kind, id});
        if (it != s_.maxViews.end()) return &it->second;
        s_.line(fmt::format("second {} \"{}\": {} refused: it was never created", toString(kind), id, what));
        return nullptr;
    }
    void loadView(AdKind kind, const std::string& id) {
        MaxView* v = view(kind, id, "load");
        if (!v) return;
        const std::uint64_t generation = ++v->generation;
        s_.request(AdNetwork::Second, kind, id, s_.privacy(), viewName(kind, id, *v));
        const double latency = s_.behaviourOf(AdNetwork::Second, kind, id).latency;
        const bool initialised = s_.secondInit == State::Init::Done;
        s_.post(latency, [this, kind, id, generation, initialised] {
            auto it = s_.maxViews.find({kind, id});
            // An overtaken answer is dropped before anything is logged or raised, so only the
            // latest load of a view reports a result.
            if (it == s_.maxViews.end() || it->second.generation != generation) return;
            MaxView& view = it->second;
            AdViewCallbacks& events = kind == AdKind::MRec ? callbacks.mrec : callbacks.banner;
            int code = 0;
            std::string why = s_.noFill(AdNetwork::Second, kind, id, code);
            if (why.empty() && !initialised) {
                code = kNotInitialised;
                why = "the SDK is not initialised";
            }
            // Loading does not change visibility: a hidden view can hold an ad, and a visible one
            // can be empty.
            view.loaded = why.empty();
            if (!view.loaded) {
                s_.line(viewName(kind, id, view) + ": failed to load: " + why);
                if (auto h = events.onAdLoadFailed) h(id, MaxErrorInfo{code, why});
                return;
            }
            s_.line(viewName(kind, id, view) + ": loaded");
            if (auto h = events.onAdLoaded) h(id, MaxAdInfo{id, "simulated"});
        });
    }
    void setVisible(AdKind kind, const std::string& id, bool visible) {
        MaxView* v = view(kind, id, visible ? "show" : "hide");
        if (!v || v->visible == visible) return;
        v->visible = visible;
        s_.line(viewName(kind, id, *v) + (visible ? ": shown" : ": hidden"));
    }

    State& s_;
};

// ---------------------------------------------------------------- the simulation

AdSimulation::AdSimulation() : state_(std::make_unique<State>()) {
    // The context is consulted once, here. Without one the behaviour keeps its defaults and no
    // pause events arrive, but the SDK objects work all the same.
    State& s = *state_;
    if (Context* c = Context::current()) {
        if (Resources* r = c->find<Resources>()) {
            // An asset that exists but cannot be loaded is logged as an error, while a missing one
            // is silently accepted and leaves the defaults.
            if (auto* asset = r->load<NetworkSimulation>(NetworkSimulation::kAssetName))
                s.behaviour = asset->checked(r->pathOf(NetworkSimulation::kAssetName).string(), c->log());
            else if (r->exists(NetworkSimulation::kAssetName))
                c->log().error(fmt::format("{}: not a usable NetworkSimulation asset; the simulated networks fill "
                                           "every unit after 1 s",
                                           r->pathOf(NetworkSimulation::kAssetName).string()));
        }
        // Made before this simulation's slot, so it outlives it.
        s.pauseHooks = &c->local<ApplicationPauseHooks>();
        // The handler refers to the State on the heap, so it has to be unsubscribed before that
        // State goes away.
        s.pauseToken = s.pauseHooks->subscribe([&s](bool paused) { s.appState(paused); });
    }
    s.first = std::make_unique<FirstImpl>(s);
    s.consent = std::make_unique<ConsentImpl>(s);
    s.second = std::make_unique<SecondImpl>(s);
}

AdSimulation::~AdSimulation() {
    // Runs before state_ is destroyed, so a later pause cannot reach a dead State. The pointer is
    // null when the simulation was made without a context.
    if (state_->pauseHooks) state_->pauseHooks->unsubscribe(state_->pauseToken);
}

FirstNetworkSdk& AdSimulation::first() { return *state_->first; }
ConsentService& AdSimulation::consent() { return *state_->consent; }
SecondNetworkSdk& AdSimulation::second() { return *state_->second; }
SimulationBehaviour& AdSimulation::behaviour() { return state_->behaviour; }

const AdBehaviour& AdSimulation::behaviourOf(AdNetwork network, AdKind kind, const std::string& adUnitId) const {
    return state_->behaviourOf(network, kind, adUnitId);
}

// Returns settings to be changed in place. An empty id gives those of the kind, which apply to
// units without an entry of their own; otherwise the unit's entry is found or made. Change the
// result at once: adding another unit can move the entries and leave the reference dangling.
AdBehaviour& AdSimulation::steer(AdNetwork network, AdKind kind, const std::string& adUnitId) {
    if (adUnitId.empty()) return state_->kindBehaviour(network, kind);
    auto& units = state_->units(network);
    for (auto& u : units)
        if (u.adUnitId == adUnitId) return u.behaviour;
    // The new entry starts as a copy of the kind's settings and is independent from then on. If
    // unit "a" is steered first and the kind is then set not to fill, "a" keeps filling.
    units.push_back({adUnitId, state_->kindBehaviour(network, kind)});
    return units.back().behaviour;
}

// Marks loaded ads that have not been shown as expired, whatever the clock says, and returns how
// many it marked. An empty id covers all units of the kind. With three interstitials held and one
// of them already shown, the result is 2, and a repeated call gives 0.
int AdSimulation::expire(AdNetwork network, AdKind kind, const std::string& adUnitId) {
    State& s = *state_;
    int count = 0;
    auto take = [&](HeldAd& ad) {
        if (ad.kind != kind || ad.shown || ad.expired || (!adUnitId.empty() && ad.adUnitId != adUnitId)) return;
        ad.expired = true;
        ++count;
    };
    if (network == AdNetwork::First) {
        // Ads the game has dropped no longer lock and are passed over. On the second network the
        // units themselves own the ads, so their map is walked instead.
        for (auto& w : s.held)
            if (auto ad = w.lock()) take(*ad);
    } else {
        for (auto& [key, unit] : s.maxUnits)
            if (unit.ad) take(*unit.ad);
    }
    s.line(fmt::format("{} {}{}: {} ad{} expired", toString(network), toString(kind),
                       adUnitId.empty() ? "" : " \"" + adUnitId + "\"", count, count == 1 ? "" : "s"));
    return count;
}

// Ends the ad on screen in place of the player. True means that an ad was on screen when asked;
// its reward and closed events follow from the queue.
bool AdSimulation::finishAdOnScreen(bool watched) {
    State& s = *state_;
    if (!s.onScreen) return false;
    // Carries the current show number, so if the ad ends by itself first and another opens, this
    // request does not close the newcomer.
    s.post(0, [&s, token = s.showToken, watched] { s.finish(token, watched); });
    return true;
}

// Reports an ad from the moment show() accepts it, which is before its opened event is delivered.
std::optional<AdOnScreen> AdSimulation::adOnScreen() const {
    if (!state_->onScreen) return std::nullopt;
    const HeldAd& ad = *state_->onScreen;
    return AdOnScreen{ad.network, ad.kind, ad.adUnitId};
}

// Lists visible views of the first network in order of creation, then those of the second in map
// order, by kind and then id. Views without an ad are included, with their flag telling so.
std::vector<BannerOnScreen> AdSimulation::bannersOnScreen() const {
    std::vector<BannerOnScreen> out;
    for (const auto& w : state_->views)
        if (auto v = w.lock(); v && v->live() && v->visible()) out.push_back(v->onScreen());
    for (const auto& [key, v] : state_->maxViews)
        if (v.visible)
            out.push_back({AdNetwork::Second, key.second, SecondImpl::size(key.first, v), toString(v.position), v.loaded});
    return out;
}

bool AdSimulation::consentFormOnScreen() const { return state_->formOnScreen; }

// Describes the screen as text: the consent form first, then the full-screen ad, then the banners.
// An empty list means nothing is showing.
std::vector<std::string> AdSimulation::screenLines() const {
    std::vector<std::string> lines;
    if (state_->formOnScreen) lines.push_back("consent form");
    if (auto ad = adOnScreen()) lines.push_back("full-screen ad: " + unitName(ad->network, ad->kind, ad->adUnitId));
    for (const BannerOnScreen& b : bannersOnScreen())
        lines.push_back(fmt::format("banner: {} {} at {} \"{}\"{}", toString(b.network), b.size, b.position, b.adUnitId,
                                    b.hasAd ? "" : " (empty)"));
    return lines;
}

// A live view of the record: it grows with later requests, so copy it to compare before and after.
const std::vector<AdRequestRecord>& AdSimulation::requests() const { return state_->requests; }

// Hooks are kept as long as the simulation and there is no call here to remove one, so what a hook
// captures must live as long.
void AdSimulation::subscribe(std::function<void(const std::string&)> hook) { state_->hooks.push_back(std::move(hook)); }

AdSimulation& adSimulation() { return perEngine<AdSimulation>(); }

namespace {
// The simulation is this build's SDKs: every engine binds its own on first use.
const bool kBound = (setAdSdkMaker([] { return adSimulation().sdks(); }), true);
}  // namespace

}  // namespace engine
