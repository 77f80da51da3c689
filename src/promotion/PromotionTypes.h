#pragma once
// The promotion's records and enumerations, the remote files' addresses and formats, the cache's
// file names and the probability test: everything the loader, the cache and the units share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Registry.h"

namespace engine {
class Sprite;
}

enum class Account_Name { Kestrel = 0, Marlow = 1 };
enum class Age_Group { All_Ages = 0, Children = 1 };
enum class Cross_Promo_Type { Box = 0, Inters = 1, Custom = 2 };
enum class Cross_Promo_Media_Type { Photo = 0, Video = 1 };
enum class Media_Status { Download_Not_Started = 0, Download_In_Progress = 1, Doanload_Completed = 2, Error_Downloading = 3 };
enum class Media_Type_Availabilty { None = 0, Photo = 1, Video = 2, Both = 3 };
enum class Ad_Style { None = 0, Simple = 1, Admob_Style = 2, Both = 3 };

TRELLIS_ENUM(Account_Name, "Kestrel", "Marlow")
TRELLIS_ENUM(Age_Group, "All_Ages", "Children")
TRELLIS_ENUM(Cross_Promo_Type, "Box", "Inters", "Custom")
TRELLIS_ENUM(Cross_Promo_Media_Type, "Photo", "Video")
TRELLIS_ENUM(Media_Status, "Download_Not_Started", "Download_In_Progress", "Doanload_Completed", "Error_Downloading")
TRELLIS_ENUM(Media_Type_Availabilty, "None", "Photo", "Video", "Both")
TRELLIS_ENUM(Ad_Style, "None", "Simple", "Admob_Style", "Both")

inline constexpr Cross_Promo_Type kPromoTypes[] = {Cross_Promo_Type::Box, Cross_Promo_Type::Inters, Cross_Promo_Type::Custom};
std::string_view promoTypeName(Cross_Promo_Type type);  // "Box", "Inters", "Custom"

// One promoted game: eight fields from the list, the rest run-time state.
struct CrossPromoUnit {
    std::string GameName;
    std::string GameUrl;
    std::string IconUrl;
    std::string AdmobStyleIconUrl;
    std::string PackageName;
    std::string VideoUrl;
    int IconIndex = 0;
    bool IsStarredGame = false;

    engine::Sprite* simpleSprite = nullptr;     // owned by the media cache's picture store
    engine::Sprite* admobStyleSprite = nullptr;
    bool isUsed = false;
    Media_Status video_Status = Media_Status::Download_Not_Started;
    Media_Status simple_photo_Status = Media_Status::Download_Not_Started;
    Media_Status admobStyle_photo_Status = Media_Status::Download_Not_Started;
    Media_Type_Availabilty mediaAvailability = Media_Type_Availabilty::None;
    Ad_Style ad_Style = Ad_Style::None;
};

// A URL of at most 2 characters ("NA", "") means no medium of that kind.
inline bool hasMedium(const std::string& url) { return url.size() > 2; }

struct PromoTypeDetail {
    Cross_Promo_Type crossPromoType = Cross_Promo_Type::Box;
    std::optional<std::vector<CrossPromoUnit>> crossPromoUnits;  // empty until a list was read
    std::vector<int> starredGamesIndexList;
};

struct CPDataDetails {
    int BoxCPProbability = 0;
    int CustomCPProbability = 0;
    int StarredGamesProbability = 0;
    int AdmobIntersProbability = 0;
    int VideoPhotoProbability = 0;
};

// --- the remote files ---

// The address of a list: root + account folder + type folder + file name + ".json".
std::string listAddress(const std::string& linkRoot, Account_Name account, Age_Group age, Cross_Promo_Type type);
std::string probabilityAddress(const std::string& linkRoot, Account_Name account);

// Lists longer than this keep their first kMaxListEntries records (a clear log line says so).
inline constexpr std::size_t kMaxListEntries = 500;

struct ListReadResult {
    std::optional<std::vector<CrossPromoUnit>> units;  // none: the body can't be used at all
    std::string error;                                 // why, when none
    std::vector<std::string> warnings;                 // records or members skipped
};
// Reads a list file's body. `source` names it in the messages.
ListReadResult readCrossPromoData(std::string_view body, std::string_view source);

struct ProbabilityReadResult {
    std::optional<CPDataDetails> details;
    std::string error;
};
ProbabilityReadResult readCPDataDetails(std::string_view body);

// --- the cache ---

// The game's name as a file-name part: path separators, parent-folder references and control
// characters become underscores; other names are unchanged.
std::string sanitisedGameName(std::string_view gameName);
// "Race3PhotoSimple", "Race3PhotoAdmob_Style", "RaceVideo.mov".
std::string cacheFileName(const CrossPromoUnit& unit, Cross_Promo_Media_Type mediaType, Ad_Style style);

// --- the probability test: a draw of 0..10 inclusive not greater than the setting ---
bool probabilityTest(int setting);
// Uniform in [0, count) (count > 0), from the promotion's one generator.
int randomBelow(int count);
// Tests fix the draws: the generator restarts from `seed`.
void seedPromotionRandom(std::uint64_t seed);
