#include "platform/data/Resources.h"

#include <fstream>
#include <sstream>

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
    Asset* resolveAsset(std::string_view name) override {
        Asset* a = resources_.load(name);
        if (!a) throw LoadError("no asset named '" + std::string(name) + "'");
        return a;
    }

private:
    Resources& resources_;
};
}  // namespace

Resources::Resources(std::filesystem::path assetRoot, Log& log) : root_(std::move(assetRoot)), log_(log) { index(); }

void Resources::index() {
    std::error_code ec;
    if (!std::filesystem::is_directory(root_, ec)) {
        log_.error("Asset folder '" + root_.string() + "' does not exist");
        return;
    }
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".asset") continue;
        std::string name = it->path().stem().string();
        auto [pos, inserted] = files_.try_emplace(name, it->path());
        if (!inserted)
            log_.error("Two assets are named '" + name + "': " + pos->second.string() + " and " +
                       it->path().string() + "; the first is used");
    }
}

bool Resources::exists(std::string_view name) const { return files_.find(name) != files_.end(); }

Asset* Resources::load(std::string_view name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
    auto file = files_.find(name);
    if (file == files_.end() || failed_.count(name)) return nullptr;
    auto fail = [&](const std::string& why) -> Asset* {
        log_.error(file->second.string() + ": " + why);
        failed_.emplace(std::string(name), true);
        return nullptr;
    };
    std::ifstream in(file->second, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Json json;
    try {
        json = Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        return fail(std::string("not valid JSON: ") + e.what());
    }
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
        return fail(e.what());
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
