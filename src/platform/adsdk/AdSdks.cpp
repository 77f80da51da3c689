/*
 * Keeps one set of ad SDK implementations per engine and turns ad settings into text and sizes.
 * The set is chosen on first use by calling a maker shared by the whole program, unless bindAdSdks
 * has already supplied one for the current engine. The accessors dereference their entry of the
 * set directly, so it must be filled in before it is asked for.
 */
#include "platform/adsdk/AdSdks.h"

#include <stdexcept>

#include "platform/core/Context.h"

namespace engine {

namespace {

// A static inside the function is built on first use, so setAdSdkMaker works even from another
// file's static initialiser.
AdSdkMaker& maker() {
    static AdSdkMaker made;
    return made;
}

struct Binding {
    bool bound = false;
    AdSdks sdks;
};

const AdSdks& bound() {
    Binding& b = perEngine<Binding>();
    if (!b.bound) {
        if (!maker()) throw std::logic_error("no ad SDK implementation is linked into this program");
        // The bound flag is set only after the maker returns; if it throws, the engine stays
        // unbound and the next access tries again.
        b.sdks = maker()();
        b.bound = true;
    }
    return b.sdks;
}

}  // namespace

// Affects only engines that haven't bound a set yet; one already bound keeps what it has.
void setAdSdkMaker(AdSdkMaker m) { maker() = std::move(m); }

// Replaces any set already bound to the current engine, and later accesses there no longer call
// the maker.
void bindAdSdks(AdSdks sdks) { perEngine<Binding>() = {true, sdks}; }

FirstNetworkSdk& firstNetwork() { return *bound().first; }
ConsentService& consentService() { return *bound().consent; }
SecondNetworkSdk& secondNetwork() { return *bound().second; }

// --- records ---

const char* toString(MaxAdContentRating rating) {
    // With no default case, a compiler can warn when a new rating is missing here; a value outside
    // the enum falls through to "?".
    switch (rating) {
        case MaxAdContentRating::G: return "G";
        case MaxAdContentRating::PG: return "PG";
        case MaxAdContentRating::T: return "T";
        case MaxAdContentRating::MA: return "MA";
    }
    return "?";
}

// Lists only settings that were given, and one given as false counts: rating PG with
// child-directed false reads "rating PG, child-directed false".
std::string RequestConfiguration::describe() const {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
    auto flag = [](bool v) { return v ? "true" : "false"; };
    if (maxAdContentRating) add(std::string("rating ") + toString(*maxAdContentRating));
    if (tagForChildDirectedTreatment) add(std::string("child-directed ") + flag(*tagForChildDirectedTreatment));
    if (tagForUnderAgeOfConsent) add(std::string("under-age-of-consent ") + flag(*tagForUnderAgeOfConsent));
    return out.empty() ? "no settings" : out;
}

// A smart banner has no fixed width, so its 0 must not be used as a real measure, though heightOf
// gives it 50.
int widthOf(AdSize size) {
    switch (size) {
        case AdSize::Banner: return 320;
        case AdSize::FullBanner: return 468;
        case AdSize::SmartBanner: return 0;
        case AdSize::MediumRectangle: return 300;
    }
    return 0;
}

int heightOf(AdSize size) {
    switch (size) {
        case AdSize::Banner: return 50;
        case AdSize::FullBanner: return 60;
        case AdSize::SmartBanner: return 50;
        case AdSize::MediumRectangle: return 250;
    }
    return 0;
}

// The numbers in these texts repeat those of widthOf and heightOf, so change them together.
const char* toString(AdSize size) {
    switch (size) {
        case AdSize::Banner: return "320x50";
        case AdSize::FullBanner: return "468x60";
        case AdSize::SmartBanner: return "smart";
        case AdSize::MediumRectangle: return "300x250";
    }
    return "?";
}

const char* toString(AdPosition position) {
    switch (position) {
        case AdPosition::Top: return "top";
        case AdPosition::TopLeft: return "top left";
        case AdPosition::TopRight: return "top right";
        case AdPosition::Bottom: return "bottom";
        case AdPosition::BottomLeft: return "bottom left";
        case AdPosition::BottomRight: return "bottom right";
        case AdPosition::Center: return "centre";
    }
    return "?";
}

// A separate enum from AdPosition, with its own wording: the middle of the top edge is "top
// centre" here but "top" there.
const char* toString(AdViewPosition position) {
    switch (position) {
        case AdViewPosition::TopLeft: return "top left";
        case AdViewPosition::TopCenter: return "top centre";
        case AdViewPosition::TopRight: return "top right";
        case AdViewPosition::BottomLeft: return "bottom left";
        case AdViewPosition::BottomCenter: return "bottom centre";
        case AdViewPosition::BottomRight: return "bottom right";
    }
    return "?";
}

}  // namespace engine
