#pragma once
// Where the menus' external pages live: the store's web host, the two publisher accounts and the
// hosts of their privacy-policy pages. Authored as the asset "Store Links"; when it is missing or
// of another type the defaults below are used. The addresses are built here, the account names
// and the package identifier URL-encoded.
#include <string>
#include <string_view>

#include "platform/core/Asset.h"
#include "platform/core/Registry.h"

namespace Trellis {

class StoreLinks : public engine::Asset {
    TRELLIS_CLASS(StoreLinks)
public:
    static constexpr const char* storeLinksAssetName = "Store Links";

    static constexpr const char* defaultStoreHost = "play.google.com";
    static constexpr const char* defaultShellPrivacyHost = "marlow.blogspot.com";
    static constexpr const char* defaultOlderPrivacyHost = "kestrel.blogspot.com";

    std::string storeHost = defaultStoreHost;
    std::string shellPublisherAccount = "Marlow";  // the shell menu's account
    std::string olderPublisherAccount = "Kestrel";  // the simple menu's account
    std::string shellPrivacyHost = defaultShellPrivacyHost;
    std::string olderPrivacyHost = defaultOlderPrivacyHost;

    // The authored asset, else an instance with the defaults.
    static const StoreLinks& get();

    // "market://details?id=<identifier>"
    static std::string marketRatePage(std::string_view identifier);
    // https://<storeHost>/store/apps/details?id=<identifier>
    std::string storeAppPage(std::string_view identifier) const;
    // https://<storeHost>/store/apps/developer?id=<account>
    std::string shellDeveloperPage() const;
    std::string olderDeveloperPage() const;
    // https://<shellPrivacyHost>/p/privacypolicy.html
    std::string shellPrivacyPage() const;
    // https://<olderPrivacyHost>/p/privacy-policy.html
    std::string olderPrivacyPage() const;

    // Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string urlEncode(std::string_view text);
    // A host is letters, digits, "-" and "." (and a ":port"); anything else could change the
    // address's path or query.
    static bool isPlainHost(std::string_view host);

private:
    // The authored host, or (with a logged error) the default when it isn't a plain host.
    static std::string host(const std::string& value, const char* field, const char* fallback);
    std::string developerPage(std::string_view account) const;
};

}  // namespace Trellis
