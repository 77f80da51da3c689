/*
 * Builds the addresses of the remote lists and probability file, parses their bodies, names cached
 * media files and draws the promotion's random numbers. An address is the link root followed by
 * folder and file fragments picked from account, age group and type. Parsing reports an unusable
 * body through the result's error string, while a bad list record or member costs a warning and
 * the rest is kept. The two draw functions share one generator per engine, so the order of their
 * calls decides what each gets after a given seed.
 */
#include "promotion/PromotionTypes.h"

#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/device/Application.h"

namespace {

using Json = nlohmann::json;

// Headless runs draw the same numbers every time, so a script's transcript repeats; a run with a
// screen draws fresh ones.
struct Generator {
    // With no current engine or a headless one the seed is fixed; the engine check comes first
    // because the application is asked only when an engine exists.
    std::mt19937_64 engine{engine::Context::current() && !engine::app().headless() ? std::random_device{}() : 20261224u};
};

std::string_view accountFolder(Account_Name account) {
    return account == Account_Name::Marlow ? "Marlow/AndroidLinks/" : "CrossPromotion/AndroidLinks/";
}

// The fragments carry their own trailing slash, since the address is joined without separators.
std::string_view typeFolder(Account_Name account, Cross_Promo_Type type) {
    switch (type) {
        case Cross_Promo_Type::Box: return "BoxBannerLinks/";
        case Cross_Promo_Type::Inters:
            // This account's folder has a space in its name, written already escaped.
            return account == Account_Name::Kestrel ? "Interstitial%20Links/" : "InterstitialLinks/";
        case Cross_Promo_Type::Custom: return "CustomBanners/";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "";
}

std::string_view fileName(Account_Name account, Age_Group age, Cross_Promo_Type type) {
    const bool child = age == Age_Group::Children;
    switch (type) {
        case Cross_Promo_Type::Box:
            // The account changes the file name for Box lists alone; the other two types differ by
            // age group only.
            if (account == Account_Name::Marlow) return child ? "ChildBoxBannerPromotion" : "GenericBoxBannerPromotion";
            return child ? "ChildBoxBannerCrossPromo" : "GenericBoxBannerCrossPromo";
        case Cross_Promo_Type::Inters:
            return child ? "ChildInterstitialCrossPromotion" : "GenericInterstitialCrossPromotion";
        case Cross_Promo_Type::Custom: return child ? "ChildCustomBannerPromo" : "GenericCustomBannerPromo";
    }
    return "";
}

// A member of the expected kind, or nothing (absent, null or another kind: a warning for the last).
template <class T>
void readMember(const Json& record, const char* name, T& out, std::vector<std::string>& warnings,
                std::string_view source, std::size_t index) {
    // Absent and null both leave `out` at its default without a warning, so a list may omit
    // members freely.
    auto it = record.find(name);
    if (it == record.end() || it->is_null()) return;
    bool fits = false;
    // The kind must match exactly, with no conversion: 1 is no boolean, "3" and 3.0 are no
    // integers, and 3000000000 is refused because it exceeds 2147483647.
    if constexpr (std::is_same_v<T, std::string>) fits = it->is_string();
    else if constexpr (std::is_same_v<T, bool>) fits = it->is_boolean();
    else fits = it->is_number_integer() && it->template get<long long>() >= INT32_MIN &&
                it->template get<long long>() <= INT32_MAX;
    if (!fits) {
        warnings.push_back(std::string(source) + ": record " + std::to_string(index) + ": \"" + name +
                           "\" is not " +
                           (std::is_same_v<T, std::string> ? "a string" : std::is_same_v<T, bool> ? "a boolean" : "a 32-bit integer") +
                           "; left empty");
        return;
    }
    out = it->template get<T>();
}

}  // namespace

std::string_view promoTypeName(Cross_Promo_Type type) {
    switch (type) {
        case Cross_Promo_Type::Box: return "Box";
        case Cross_Promo_Type::Inters: return "Inters";
        case Cross_Promo_Type::Custom: return "Custom";
    }
    return "";
}

// The root must end in a slash. For Kestrel, All_Ages and Inters the result is root +
// "CrossPromotion/AndroidLinks/Interstitial%20Links/GenericInterstitialCrossPromotion.json".
std::string listAddress(const std::string& linkRoot, Account_Name account, Age_Group age, Cross_Promo_Type type) {
    return linkRoot + std::string(accountFolder(account)) + std::string(typeFolder(account, type)) +
           std::string(fileName(account, age, type)) + ".json";
}

std::string probabilityAddress(const std::string& linkRoot, Account_Name account) {
    return linkRoot + std::string(accountFolder(account)) + "CPDataDetails" + ".json";
}

ListReadResult readCrossPromoData(std::string_view body, std::string_view source) {
    ListReadResult result;
    // Strict parsing: broken UTF-8 inside a string is an error, not a guess.
    Json root = Json::parse(body.begin(), body.end(), nullptr, false);
    // Parsing with exceptions turned off yields a discarded value on bad input, which has to be
    // tested before anything else is asked of it.
    if (root.is_discarded()) {
        result.error = std::string(source) + ": not valid JSON (or not valid UTF-8)";
        return result;
    }
    if (!root.is_object()) {
        result.error = std::string(source) + ": expected an object with \"CrossPromoUnits\", found " + root.type_name();
        return result;
    }
    auto units = root.find("CrossPromoUnits");
    if (units == root.end() || !units->is_array()) {
        result.error = std::string(source) + ": no \"CrossPromoUnits\" array";
        return result;
    }
    std::vector<CrossPromoUnit> out;
    std::size_t count = units->size();
    // The limit applies to records in the file, before non-objects are dropped, so a list of 620
    // with two non-objects among its first 500 gives 498 units.
    if (count > kMaxListEntries) {
        result.warnings.push_back(std::string(source) + ": " + std::to_string(count) + " records; the first " +
                                  std::to_string(kMaxListEntries) + " are kept");
        count = kMaxListEntries;
    }
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Json& record = (*units)[i];
        if (!record.is_object()) {
            result.warnings.push_back(std::string(source) + ": record " + std::to_string(i) + " is not an object; skipped");
            // Skipping closes the gap: if record 1 of 3 is not an object, record 2 becomes unit 1.
            // Warnings use the file's numbering, which can therefore differ from positions in the
            // result.
            continue;
        }
        CrossPromoUnit u;
        auto& w = result.warnings;
        readMember(record, "GameName", u.GameName, w, source, i);
        readMember(record, "GameUrl", u.GameUrl, w, source, i);
        readMember(record, "IconUrl", u.IconUrl, w, source, i);
        readMember(record, "AdmobStyleIconUrl", u.AdmobStyleIconUrl, w, source, i);
        readMember(record, "PackageName", u.PackageName, w, source, i);
        readMember(record, "VideoUrl", u.VideoUrl, w, source, i);
        readMember(record, "IconIndex", u.IconIndex, w, source, i);
        readMember(record, "IsStarredGame", u.IsStarredGame, w, source, i);
        out.push_back(std::move(u));
    }
    // Set only once the whole array is read. An empty array gives an engaged but empty list and no
    // error, unlike an unusable body.
    result.units = std::move(out);
    return result;
}

ProbabilityReadResult readCPDataDetails(std::string_view body) {
    ProbabilityReadResult result;
    Json root = Json::parse(body.begin(), body.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    CPDataDetails d;
    // Warnings about mistyped members are dropped here; such a member, like a missing one, stays 0
    // and the other settings still count.
    std::vector<std::string> ignored;
    readMember(root, "BoxCPProbability", d.BoxCPProbability, ignored, "", 0);
    readMember(root, "CustomCPProbability", d.CustomCPProbability, ignored, "", 0);
    readMember(root, "StarredGamesProbability", d.StarredGamesProbability, ignored, "", 0);
    readMember(root, "AdmobIntersProbability", d.AdmobIntersProbability, ignored, "", 0);
    readMember(root, "VideoPhotoProbability", d.VideoPhotoProbability, ignored, "", 0);
    result.details = d;
    return result;
}

// Replacement keeps the length, so "A/..B" becomes "A___B" and "..." becomes "__.". Different
// names can end up equal, such as "A/B" and "A_B".
std::string sanitisedGameName(std::string_view gameName) {
    std::string out(gameName);
    for (char& c : out) {
        // Bytes of UTF-8 characters are negative where char is signed and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) c = '_';
    }
    // ".." anywhere (a parent reference once joined) and a name that is only dots.
    for (std::size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out.replace(at, 2, "__");
    if (out == ".") out = "_";
    // A name the file system can't hold (255 bytes with the longest suffix) is cut.
    constexpr std::size_t kMaxName = 200;
    // The longest picture suffix is 27 bytes (an 11-character index, "Photo", "Admob_Style"),
    // giving 227 and leaving room for a further ending such as ".undecodable".
    if (out.size() > kMaxName) out.resize(kMaxName);
    return out;
}

std::string cacheFileName(const CrossPromoUnit& unit, Cross_Promo_Media_Type mediaType, Ad_Style style) {
    const std::string name = sanitisedGameName(unit.GameName);
    // A video's name has no icon index, so a changed IconIndex leads to new picture files but the
    // same video file.
    if (mediaType == Cross_Promo_Media_Type::Video) return name + "Video" + ".mov";
    return name + std::to_string(unit.IconIndex) + "Photo" + (style == Ad_Style::Admob_Style ? "Admob_Style" : "Simple");
}

// There are eleven equally likely draws: a setting of 3 passes on 0 to 3, or 4 times in 11. Even 0
// passes once in 11; 10 or more always passes and a negative setting never does.
bool probabilityTest(int setting) {
    std::uniform_int_distribution<int> draw(0, 10);
    return draw(engine::perEngine<Generator>().engine) <= setting;
}

int randomBelow(int count) {
    // Also returns 0 for an empty range, so a caller must rule that out before using the result as
    // an index. No number is drawn here, which leaves the sequence untouched.
    if (count <= 1) return 0;
    std::uniform_int_distribution<int> draw(0, count - 1);
    return draw(engine::perEngine<Generator>().engine);
}

void seedPromotionRandom(std::uint64_t seed) { engine::perEngine<Generator>().engine.seed(seed); }
