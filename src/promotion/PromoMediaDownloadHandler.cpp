#include "promotion/PromoMediaDownloadHandler.h"

#include <fstream>
#include <system_error>

#include "platform/runtime/Engine.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromoFetch.h"

namespace fs = std::filesystem;

TRELLIS_REGISTER(PromoMediaDownloadHandler)
void PromoMediaDownloadHandler::bind(engine::ClassBuilder<PromoMediaDownloadHandler>& b) {
    b.field("downloadMedia", &PromoMediaDownloadHandler::downloadMedia)
        .getter("requestsSent", &PromoMediaDownloadHandler::requestsSent);
}

namespace {

const std::string& urlOf(const CrossPromoUnit& u, int medium) {
    return medium == 0 ? u.IconUrl : medium == 1 ? u.AdmobStyleIconUrl : u.VideoUrl;
}

Media_Status& statusOf(CrossPromoUnit& u, int medium) {
    return medium == 0 ? u.simple_photo_Status : medium == 1 ? u.admobStyle_photo_Status : u.video_Status;
}

// Writes `bytes` to `path` through a temporary file beside it: the real name only ever holds a
// whole file. Returns an error text, empty on success.
std::string writeWhole(const fs::path& path, const std::string& bytes) {
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return "can't create " + temporary.string();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return "can't write " + temporary.string();
        }
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return "can't rename into " + path.string();
    }
    return {};
}

}  // namespace

void PromoMediaDownloadHandler::awake() {
    if (!Instance) Instance = this;
}

void PromoMediaDownloadHandler::onDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void PromoMediaDownloadHandler::SetData(Cross_Promo_Type crossPromoType, float time) {
    // A scan already waiting sees everything the new one would: one pending scan per type, so a
    // burst of finished downloads costs one walk over the list, not one each.
    bool& pending = scanPending_[static_cast<int>(crossPromoType)];
    if (pending) return;
    pending = true;
    startRoutine(scan(crossPromoType, time));
}

fs::path PromoMediaDownloadHandler::GetFilePath(const CrossPromoUnit& unit, Cross_Promo_Type type,
                                                Cross_Promo_Media_Type mediaType, Ad_Style style) {
    const fs::path folder = engine::app().dataFolder() / std::string(promoTypeName(type));
    // Made once per run (scans ask for every path again).
    bool& made = folderMade_[static_cast<int>(type)];
    if (!made) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) engine::log().error("Promotion: can't create the cache folder " + folder.string() + ": " + ec.message());
        made = !ec;
    }
    return folder / cacheFileName(unit, mediaType, style);
}


engine::Sprite* PromoMediaDownloadHandler::getPhoto(const fs::path& path) {
    std::string bytes;
    promotion::readWholeFile(path, engine::http().settings().maxBodyBytes, bytes);
    return decodeInto(path, bytes);
}

engine::Sprite* PromoMediaDownloadHandler::decodeInto(const fs::path& path, const std::string& bytes) {
    // The same picture cached under several names (a game promoted in two types) is decoded once:
    // each name still gets a picture of its own, a copy of the pixels, which costs a memcpy.
    if (auto same = decodedBytes_.find(bytes); same != decodedBytes_.end()) {
        const engine::DecodedSprite& first = *same->second;
        auto copy = std::make_unique<engine::DecodedSprite>();
        copy->setName(path.filename().string());
        copy->width = first.width;
        copy->height = first.height;
        copy->size = first.size;
        copy->rgba = first.rgba;
        copy->pivot = first.pivot;
        copy->pixelsPerUnit = first.pixelsPerUnit;
        pictures_.push_back(std::move(copy));
        return pictures_.back().get();
    }
    engine::DecodeResult decoded = engine::decodePicture(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path.filename().string());
    if (!decoded.sprite) {
        engine::log().error("Promotion: cached picture " + path.string() + ": " + decoded.error);
        return nullptr;
    }
    pictures_.push_back(std::move(decoded.sprite));
    decodedBytes_.emplace(bytes, pictures_.back().get());
    return pictures_.back().get();
}

bool& PromoMediaDownloadHandler::guard(Cross_Promo_Type type, int position, Medium medium) {
    auto& perType = guarded_[static_cast<int>(type)];
    if (perType.size() <= static_cast<std::size_t>(position)) perType.resize(position + 1, {false, false, false});
    return perType[position][medium];
}

engine::Routine PromoMediaDownloadHandler::scan(Cross_Promo_Type type, double delay) {
    co_await engine::WaitForSecondsRealtime{delay};
    scanPending_[static_cast<int>(type)] = false;
    for (int i = 0;; ++i) {
        // A long list is walked over several frames, a slice each, so no frame carries it all;
        // the guards keep two walks of one type from asking for anything twice.
        if (i > 0 && i % kScanSlice == 0) co_await engine::NextFrame{};
        auto* data = PromoDataHandler::Instance.get();
        auto* list = data ? data->units(type) : nullptr;
        if (!list || i >= static_cast<int>(list->size())) co_return;
        CrossPromoUnit& unit = (*list)[i];
        if (hasMedium(unit.IconUrl)) scanPicture(type, i, unit, Ad_Style::Simple);
        if (hasMedium(unit.AdmobStyleIconUrl)) scanPicture(type, i, unit, Ad_Style::Admob_Style);
        if (hasMedium(unit.VideoUrl) && unit.video_Status != Media_Status::Doanload_Completed && !guard(type, i, Video)) {
            const fs::path path = GetFilePath(unit, type, Cross_Promo_Media_Type::Video, Ad_Style::None);
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) unit.video_Status = Media_Status::Doanload_Completed;
            else downloadFile(type, Cross_Promo_Media_Type::Video, i, path, Ad_Style::None, 0.01);
        }
        PromoDataHandler::SetMediaAvailability(unit);
    }
}

void PromoMediaDownloadHandler::scanPicture(Cross_Promo_Type type, int position, CrossPromoUnit& unit, Ad_Style style) {
    const Medium medium = style == Ad_Style::Simple ? Simple : AdmobStyle;
    engine::Sprite*& sprite = style == Ad_Style::Simple ? unit.simpleSprite : unit.admobStyleSprite;
    Media_Status& status = statusOf(unit, medium);
    if (sprite || guard(type, position, medium)) return;  // decoded already, or a download is on its way
    const fs::path path = GetFilePath(unit, type, Cross_Promo_Media_Type::Photo, style);
    std::string bytes;
    // A picture this run just wrote is decoded from the bytes it wrote, not read back.
    if (auto written = justWritten_.find(path.native()); written != justWritten_.end()) {
        bytes = std::move(written->second);
        justWritten_.erase(written);
    } else if (promotion::readWholeFile(path, engine::http().settings().maxBodyBytes, bytes) ==
               promotion::ReadStatus::Missing) {
        downloadFile(type, Cross_Promo_Media_Type::Photo, position, path, style, 0.01);
        return;
    }
    std::error_code ec;
    if ((sprite = decodeInto(path, bytes))) {
        status = Media_Status::Doanload_Completed;
        return;
    }
    // Not a picture: aside, so the next start doesn't trust it either, and fetched again.
    fs::rename(path, path.string() + ".undecodable", ec);
    status = Media_Status::Error_Downloading;
    downloadFile(type, Cross_Promo_Media_Type::Photo, position, path, style, kRetry);
}

void PromoMediaDownloadHandler::downloadFile(Cross_Promo_Type type, Cross_Promo_Media_Type mediaType, int position,
                                             const fs::path& path, Ad_Style style, double delay) {
    if (engine::app().isDevelopment() && !downloadMedia) return;
    Medium medium = Video;
    if (mediaType == Cross_Promo_Media_Type::Photo) {
        if (style == Ad_Style::Simple) medium = Simple;
        else if (style == Ad_Style::Admob_Style) medium = AdmobStyle;
        else return;
    }
    auto* data = PromoDataHandler::Instance.get();
    CrossPromoUnit* unit = data ? data->unitAt(type, position) : nullptr;
    if (!unit) return;
    const Media_Status status = statusOf(*unit, medium);
    if (status == Media_Status::Download_In_Progress || status == Media_Status::Doanload_Completed) return;
    bool& guarded = guard(type, position, medium);
    if (guarded) return;
    guarded = true;
    startRoutine(download(type, medium, position, path, delay));
}

engine::Routine PromoMediaDownloadHandler::download(Cross_Promo_Type type, Medium medium, int position, fs::path path,
                                                    double delay) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime{delay};
        delay = kRetry;
        // A few at a time: a list of a hundred games would otherwise open hundreds of connections
        // to one host at once, and the last ones time out waiting for it.
        if (running_ >= kParallelDownloads) co_await engine::WaitUntil{[this] { return running_ < kParallelDownloads; }};
        auto* data = PromoDataHandler::Instance.get();
        CrossPromoUnit* unit = data ? data->unitAt(type, position) : nullptr;
        if (!unit) co_return;
        statusOf(*unit, medium) = Media_Status::Download_In_Progress;
        const std::string url = urlOf(*unit, medium);
        ++requestsSent_;
        ++running_;
        auto fetch = std::make_unique<promotion::Fetch>(url);
        co_await engine::WaitUntil{[&fetch] { return fetch->done(); }};
        --running_;
        data = PromoDataHandler::Instance.get();
        unit = data ? data->unitAt(type, position) : nullptr;
        if (!unit) co_return;
        std::string error = fetch->result().ok ? writeWhole(path, fetch->result().body) : fetch->result().error;
        const bool ok = error.empty();
        if (ok && medium != Video) justWritten_.insert_or_assign(path.native(), fetch->takeBody());
        statusOf(*unit, medium) = ok ? Media_Status::Doanload_Completed : Media_Status::Error_Downloading;
        if (!ok) engine::log().error("Promotion: " + url + ": " + error + "; again in 10 s");
        SetData(type, 0.01f);
        PromoDataHandler::SetMediaAvailability(*unit);
        if (ok) {
            guard(type, position, medium) = false;
            co_return;
        }
    }
}
