#pragma once
// The promotion media cache: the pictures and clips of the loaded lists as files under the data
// folder ("<data>/Box/Race3PhotoSimple", "<data>/Inters/RaceVideo.mov"; the bytes as served),
// each record's three media states, and the decoded pictures.
//
// A scan of a type (after each list load and each finished download) marks present files complete
// (a picture once it decodes) and schedules a download for each absent one. The guards:
// - a medium is guarded from the moment its download is scheduled until it has succeeded, so two
//   scans never ask for it twice, and a failed medium is asked again only by its own retry, 10 s of
//   real time after the failure (never by other downloads' scans); at most 8 run at once;
// - every file is written under a temporary name in the same folder and renamed into place, so a
//   process killed mid-write never leaves a partial file under the real name;
// - a cached picture that doesn't decode is moved aside ("<name>.undecodable") and downloaded again
//   on the same cadence;
// - a picture already decoded this run is not decoded again by later scans, and scans asked for
//   while one of the type is waiting are one scan; a scan looks at 16 records a frame.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/media/Picture.h"
#include "promotion/PromotionTypes.h"

class PromoMediaDownloadHandler : public engine::Component {
    TRELLIS_CLASS(PromoMediaDownloadHandler)
public:
    static inline engine::Ref<PromoMediaDownloadHandler> Instance;
    static constexpr double kRetry = 10;
    static constexpr int kParallelDownloads = 8;
    static constexpr int kScanSlice = 16;  // records a scan looks at per frame

    bool downloadMedia = true;  // development switch; ignored outside development

    void awake() override;
    void onDestroy() override;

    void SetData(Cross_Promo_Type crossPromoType, float time);
    std::filesystem::path GetFilePath(const CrossPromoUnit& unit, Cross_Promo_Type crossPromoType,
                                      Cross_Promo_Media_Type mediaType, Ad_Style ad_Style);
    // The decoded picture (kept for the run) or null, with the reason logged.
    engine::Sprite* getPhoto(const std::filesystem::path& path);
    void downloadFile(Cross_Promo_Type type, Cross_Promo_Media_Type mediaType, int position,
                      const std::filesystem::path& path, Ad_Style style, double delay);

    // Downloads sent since the handler was created (tests and the benchmark count them).
    int requestsSent() const { return requestsSent_; }
    int downloadsRunning() const { return running_; }

private:
    enum Medium { Simple = 0, AdmobStyle = 1, Video = 2 };
    // Per type, per record: whether a medium's download is scheduled, running or waiting to retry.
    std::array<std::vector<std::array<bool, 3>>, 3> guarded_;
    std::array<bool, 3> scanPending_{};
    std::array<bool, 3> folderMade_{};
    std::vector<std::unique_ptr<engine::DecodedSprite>> pictures_;  // every picture of the run
    // The bytes of every picture decoded so far and its first picture, to copy instead of decoding.
    std::unordered_map<std::string, const engine::DecodedSprite*> decodedBytes_;
    // Pictures written by a download and not yet scanned, by path: the scan decodes these bytes.
    std::unordered_map<std::string, std::string> justWritten_;
    int requestsSent_ = 0;
    int running_ = 0;

    engine::Routine scan(Cross_Promo_Type type, double delay);
    engine::Routine download(Cross_Promo_Type type, Medium medium, int position, std::filesystem::path path,
                             double delay);
    bool& guard(Cross_Promo_Type type, int position, Medium medium);
    engine::Sprite* decodeInto(const std::filesystem::path& path, const std::string& bytes);
    void scanPicture(Cross_Promo_Type type, int position, CrossPromoUnit& unit, Ad_Style style);
};
