#include "platform/data/Resources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/data/SceneLoader.h"

namespace engine {

TRELLIS_REGISTER(AudioClip)
void AudioClip::bind(ClassBuilder<AudioClip>& b) { b.field("length", &AudioClip::length); }
const ClassInfo* AudioClip::classInfo() const { return classInfoOf<AudioClip>(); }

namespace {
// Assets reference only other assets; an object path in an asset file is an error.
class AssetLoad final : public LoadContext {
public:
    explicit AssetLoad(Resources& r) : resources_(r) {}
    GameObject* resolveObject(std::string_view path) override {
        throw LoadError("an asset can't refer to the scene object '" + std::string(path) + "'");
    }
    GameObject* resolveTemplate(std::string_view name) override {
        throw LoadError("an asset can't refer to the template '" + std::string(name) + "'");
    }
    Asset* resolveAsset(std::string_view name) override { return &resources_.loadReferenced(name); }

private:
    Resources& resources_;
};
}  // namespace

Resources::Resources(std::filesystem::path assetRoot, Log& log) : root_(std::move(assetRoot)), log_(log) { index(); }

void Resources::index() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status rootStatus = fs::status(root_, ec);
    if (!fs::is_directory(rootStatus)) {
        if (fs::exists(rootStatus)) rootError_ = "is not a folder";
        else if (ec && ec != std::errc::no_such_file_or_directory) rootError_ = "can't be read: " + ec.message();
        else rootError_ = "does not exist";
        log_.error("Asset folder '" + root_.string() + "' " + rootError_);
        return;
    }
    // Depth first with an explicit list of folders (no recursion however deep the tree), each
    // folder's entries in name order so "the first" of two same-named assets is always the same.
    // Symbolic links to folders are not followed: they could loop.
    // The first few unreadable entries are named; past that one line counts the rest, so a folder
    // such as /proc can't bury the log.
    constexpr int kNamedProblems = 10;
    int problems = 0;
    auto unreadable = [&](const std::string& message) {
        if (++problems <= kNamedProblems) log_.error(message);
    };
    // POSIX listing rather than directory_iterator: a launch indexes the whole tree, and a
    // filesystem::path per entry (its components parsed and allocated) cost more than the walk.
    struct Entry {
        std::string name;
        unsigned char type;  // d_type; DT_UNKNOWN where the file system doesn't say
    };
    auto errorText = [](int err) { return std::error_code(err, std::generic_category()).message(); };
    std::vector<std::string> folders{root_.string()};
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        std::vector<Entry> entries;
        int err = 0;
        if (DIR* listing = ::opendir(folder.c_str())) {
            errno = 0;
            while (const dirent* e = ::readdir(listing)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    entries.push_back({e->d_name, e->d_type});
                errno = 0;
            }
            err = errno;
            ::closedir(listing);
        } else {
            err = errno;
        }
        if (err) {
            if (folder == root_.native() && entries.empty()) rootError_ = "can't be read: " + errorText(err);
            unreadable("Asset folder '" + folder + "' can't be read (" + errorText(err) + "); assets in it are missing");
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) { return x.name < y.name; });
        std::vector<std::string> subfolders;
        for (const Entry& entry : entries) {
            const std::string path = folder.ends_with('/') ? folder + entry.name : folder + "/" + entry.name;
            // The kind comes with the listing where the file system gives it; only an entry of
            // unknown kind is looked up.
            unsigned char type = entry.type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::lstat(path.c_str(), &info) != 0) {  // not even its kind is known: it may be a folder of assets
                    unreadable("Asset folder entry '" + path + "' can't be read (" + errorText(errno) + "); skipped");
                    continue;
                }
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            // Symbolic links to folders are not followed: they could loop.
            if (type == DT_DIR) {
                subfolders.push_back(path);
                continue;
            }
            if (!entry.name.ends_with(".asset") || entry.name == ".asset") continue;
            // Only now is a link followed: the target of a link that is no asset doesn't matter.
            if (type == DT_LNK) {
                struct stat info {};
                if (::stat(path.c_str(), &info) != 0) {
                    unreadable("Asset file '" + path + "' can't be read (" + errorText(errno) + "); skipped");
                    continue;
                }
                if (!S_ISREG(info.st_mode)) continue;
            } else if (type != DT_REG) {
                continue;
            }
            std::string name = entry.name.substr(0, entry.name.size() - std::string_view(".asset").size());
            auto [pos, inserted] = files_.try_emplace(name, path);
            if (!inserted)
                log_.error("Two assets are named '" + name + "': " + pos->second.string() + " and " + path +
                           "; the first is used");
        }
        folders.insert(folders.end(), subfolders.rbegin(), subfolders.rend());
    }
    if (problems > kNamedProblems)
        log_.error("Asset folder '" + root_.string() + "': " + std::to_string(problems - kNamedProblems) +
                   " more entries can't be read; assets in them are missing");
}

bool Resources::readAuthoredFile(const std::filesystem::path& file, std::string& out, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::is_regular_file(status)) {
        why = ec ? "can't be read (" + ec.message() + ")" : "can't be read (not a regular file)";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxFileBytes) {
        why = "is " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxFileBytes) +
              " an authored file may have";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "can't be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    if (out.size() > kMaxFileBytes) {  // it grew while being read
        why = "grew past " + std::to_string(kMaxFileBytes) + " bytes while being read";
        return false;
    }
    return true;
}

Asset& Resources::loadReferenced(std::string_view name) {
    Asset* a = load(name);
    if (!a)
        throw LoadError(exists(name) ? "asset '" + std::string(name) + "' failed to load (logged)"
                                     : "no asset named '" + std::string(name) + "'");
    return *a;
}

bool Resources::exists(std::string_view name) const { return files_.find(name) != files_.end(); }

std::filesystem::path Resources::pathOf(std::string_view name) const {
    auto it = files_.find(name);
    return it == files_.end() ? std::filesystem::path() : it->second;
}

Asset* Resources::load(std::string_view name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    auto file = files_.find(name);
    if (file == files_.end() || failed_.count(name)) return nullptr;
    auto fail = [&](const std::string& why) -> Asset* {
        log_.error(file->second.string() + ": " + why);
        failed_.emplace(std::string(name), true);
        return nullptr;
    };
    // An asset is kept only once its fields are read, so one that names itself, directly or
    // through others, would be loaded again and again: refused with the chain instead.
    auto chain = [&](std::vector<std::string>::const_iterator from) {
        std::string out;
        for (auto it = from; it != loading_.end(); ++it) out += *it + " -> ";
        return out + std::string(name);
    };
    if (auto again = std::find(loading_.begin(), loading_.end(), name); again != loading_.end())
        return fail("asset cycle: " + chain(again));
    if (static_cast<int>(loading_.size()) >= kMaxAssetNesting)
        return fail("assets name assets more than " + std::to_string(kMaxAssetNesting) +
                    " deep: " + chain(loading_.begin()));
    loading_.emplace_back(name);
    struct Loading {
        std::vector<std::string>& chain;
        ~Loading() { chain.pop_back(); }
    } loading{loading_};
    std::string text, why;
    if (!readAuthoredFile(file->second, text, why)) return fail(why);
    Json json;
    if (!parseJsonText(text, json, why)) return fail(why);
    if (!json.is_object() || !json.contains("type") || !json["type"].is_string())
        return fail("an asset needs a \"type\" naming its class");
    const ClassInfo* info = Registry::instance().find(json["type"].get<std::string>());
    if (!info || info->kind != ClassKind::Asset) return fail("unknown asset type '" + json["type"].get<std::string>() + "'");
    std::unique_ptr<Asset> asset(static_cast<Asset*>(info->create().release()));
    asset->setName(std::string(name));
    AssetLoad ctx(*this);
    try {
        readAssetFields(*asset, *info, json, ctx);
    } catch (const LoadError& e) {
        std::string at = joinWhere(ctx.where);
        return fail((at.empty() ? "" : at + ": ") + e.what());
    } catch (const Json::exception& e) {
        std::string at = joinWhere(ctx.where);
        return fail((at.empty() ? "" : at + ": ") + e.what());
    }
    Asset* raw = asset.get();
    loaded_.emplace(std::string(name), std::move(asset));
    return raw;
}

bool Resources::isPlainName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.size() > 200) return false;
    for (unsigned char ch : name)
        if (ch == '/' || ch == '\\' || ch < 0x20 || ch == 0x7f) return false;
    return true;
}

std::filesystem::path Resources::scenePath(std::string_view sceneName) const {
    return root_ / "scenes" / (std::string(sceneName) + ".json");
}

std::filesystem::path Resources::templatePath(std::string_view templateName) const {
    return root_ / "templates" / (std::string(templateName) + ".json");
}

}  // namespace engine
