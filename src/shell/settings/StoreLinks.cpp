/*
 * Builds the web and market addresses that the menus open, from fields that can be authored in an
 * asset. get() chooses the authored asset or a default instance, and the page methods join a host
 * to a fixed path. An https page takes its host through host(), which falls back to the built-in
 * name when the text isn't a plain host, and its query value through urlEncode().
 */
#include "shell/settings/StoreLinks.h"

#include <cctype>

#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(StoreLinks)
void StoreLinks::bind(engine::ClassBuilder<StoreLinks>& b) {
    b.field("storeHost", &StoreLinks::storeHost)
        .field("shellPublisherAccount", &StoreLinks::shellPublisherAccount)
        .field("olderPublisherAccount", &StoreLinks::olderPublisherAccount)
        .field("shellPrivacyHost", &StoreLinks::shellPrivacyHost)
        .field("olderPrivacyHost", &StoreLinks::olderPrivacyHost);
}

const StoreLinks& StoreLinks::get() {
    // Built once on the first call and kept for the run, so the reference returned stays valid
    // when there is no asset.
    static const StoreLinks defaults;
    // The resources keep a loaded asset for the run; a missing one is looked for again, cheaply.
    if (const StoreLinks* authored = engine::resources().load<StoreLinks>(storeLinksAssetName)) return *authored;
    return defaults;
}

std::string StoreLinks::urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The bytes must be unsigned: std::isalnum is undefined for most negative values, and the
    // shift below has to give an index from 0 to 15. A space (0x20) becomes %20, and the byte 0xE9
    // becomes %E9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

bool StoreLinks::isPlainHost(std::string_view host) {
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == ':')) return false;
    return true;
}

std::string StoreLinks::host(const std::string& value, const char* field, const char* fallback) {
    if (isPlainHost(value)) return value;
    // The field itself isn't corrected, so the error is logged again each time a page is built
    // from it.
    engine::log().error(std::string("StoreLinks: ") + field + " '" + value + "' is not a plain host name; using " +
                        fallback);
    return fallback;
}

std::string StoreLinks::marketRatePage(std::string_view identifier) {
    return "market://details?id=" + std::string(identifier);
}

std::string StoreLinks::storeAppPage(std::string_view identifier) const {
    return "https://" + host(storeHost, "storeHost", defaultStoreHost) + "/store/apps/details?id=" + urlEncode(identifier);
}

std::string StoreLinks::developerPage(std::string_view account) const {
    return "https://" + host(storeHost, "storeHost", defaultStoreHost) + "/store/apps/developer?id=" + urlEncode(account);
}

std::string StoreLinks::shellDeveloperPage() const { return developerPage(shellPublisherAccount); }
std::string StoreLinks::olderDeveloperPage() const { return developerPage(olderPublisherAccount); }

std::string StoreLinks::shellPrivacyPage() const {
    return "https://" + host(shellPrivacyHost, "shellPrivacyHost", defaultShellPrivacyHost) + "/p/privacypolicy.html";
}

std::string StoreLinks::olderPrivacyPage() const {
    return "https://" + host(olderPrivacyHost, "olderPrivacyHost", defaultOlderPrivacyHost) + "/p/privacy-policy.html";
}

}  // namespace Trellis
