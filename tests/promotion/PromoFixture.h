#pragma once
// A promotion world for tests: an asset root of its own whose bundled folder holds the lists a test
// writes, an engine on it with the loader, the cache and the settings on one object, and the
// network fixed by the test.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/net/NetworkStatus.h"
#include "promotion/CrossPromotionDetails.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromoMediaDownloadHandler.h"
#include "support/TestEngine.h"

namespace promo_test {

namespace fs = std::filesystem;

inline fs::path shippedMedia() { return engine::defaultAssetRoot() / "promo" / "CrossPromotion" / "Media"; }

// Missing parent folders are created and an existing file is replaced. The stream is a temporary,
// so it is flushed and closed before the function returns and the bytes can be read at once.
inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string, just like an empty file.
inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record of a list file, as JSON.
inline std::string game(const std::string& name, const std::string& package, const std::string& icon,
                        const std::string& admob = "NA", const std::string& video = "NA", bool starred = false,
                        int iconIndex = 1) {
    // The values are pasted in without JSON escaping, so a quote or a backslash in a name would
    // break the whole list. "NA" stands for a medium the game doesn't have, and the package also
    // ends the store address.
    return R"({"GameName": ")" + name + R"(", "GameUrl": "https://play.google.com/store/apps/details?id=)" + package +
           R"(", "IconUrl": ")" + icon + R"(", "AdmobStyleIconUrl": ")" + admob + R"(", "PackageName": ")" + package +
           R"(", "VideoUrl": ")" + video + R"(", "IconIndex": )" + std::to_string(iconIndex) +
           R"(, "IsStarredGame": )" + (starred ? "true" : "false") + "}";
}

// The separator goes before each record but the first, so no trailing comma is left and an empty
// list is still valid JSON.
inline std::string list(std::initializer_list<std::string> games) {
    std::string out = R"({"CrossPromoUnits": [)";
    bool first = true;
    for (const std::string& g : games) {
        out += (first ? "" : ", ") + g;
        first = false;
    }
    return out + "]}";
}

// The loader drops records with this package from the lists, so other fixture games need a
// different one.
inline const char* kOwn = "com.trellis.schoollife";

// An asset root with a bundled promotion folder: the shipped media under Media/, lists written here.
struct Assets {
    fs::path root = testing_support::makeTempDir("promo-assets");
    Assets() {
        // The recursive copy creates Media itself but not the folders above it, so they have to
        // exist first. Tests add pictures to this copy without touching the shipped folder.
        fs::create_directories(root / "promo" / "CrossPromotion");
        fs::copy(shippedMedia(), root / "promo" / "CrossPromotion" / "Media", fs::copy_options::recursive);
    }
    ~Assets() {
        // The error_code form reports a failure instead of throwing, which would end the process
        // from a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path links() const { return root / "promo" / "CrossPromotion" / "AndroidLinks"; }
    void box(const std::string& body) const { writeFile(links() / "BoxBannerLinks" / "GenericBoxBannerCrossPromo.json", body); }
    void inters(const std::string& body) const {
        // This folder name has a space, which the matching list address carries as %20. A list
        // that a test doesn't write is simply missing for the loader.
        writeFile(links() / "Interstitial Links" / "GenericInterstitialCrossPromotion.json", body);
    }
    void custom(const std::string& body) const { writeFile(links() / "CustomBanners" / "GenericCustomBannerPromo.json", body); }
    void probabilities(const std::string& body) const { writeFile(links() / "CPDataDetails.json", body); }
};

inline std::string media(const std::string& file) { return "file:///CrossPromotion/Media/" + file; }

// The three pointers refer to components of an object in the engine of t, so they are good only
// while this World lives.
struct World {
    testing_support::TestEngine t;
    CrossPromotionDetails* details = nullptr;
    PromoMediaDownloadHandler* media = nullptr;
    PromoDataHandler* data = nullptr;

    explicit World(const fs::path& assets, const std::string& linkRoot = "file:///",
                   engine::NetworkReachability network = engine::NetworkReachability::ReachableViaLocalAreaNetwork)
        : t(assets, "promotion") {
        // Set before the loader component exists, so its first look at the network already finds
        // the wanted state.
        engine::networkStatus().setOverride(network);
        engine::GameObject* o = t.engine().world().createObject("Promotion");
        details = o->addComponent<CrossPromotionDetails>();
        details->kestrelLinkRoot = linkRoot;
        media = o->addComponent<PromoMediaDownloadHandler>();
        data = o->addComponent<PromoDataHandler>();
    }
    void real(double seconds) { t.driver().advanceReal(seconds); }
    std::vector<CrossPromoUnit>* units(Cross_Promo_Type type) { return data->units(type); }
    fs::path cache(Cross_Promo_Type type) { return t.dataDir() / std::string(promoTypeName(type)); }
};

}  // namespace promo_test
