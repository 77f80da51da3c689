#pragma once
// Named assets under the asset folder. Files named "<name>.asset" anywhere below it are found by
// name (the file's stem); each holds {"type": "<registered class>", <fields>...}. An asset is
// loaded on first use and kept for the rest of the run.
//
// Indexing never stops at a bad entry: an entry or subfolder that can't be read is logged with its
// path and skipped, and the rest is indexed. A root that can't be read at all is logged and kept
// in rootError() for the caller to refuse the folder.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Context.h"

namespace engine {

class Log;

class Resources {
public:
    Resources(std::filesystem::path assetRoot, Log& log);

    const std::filesystem::path& root() const { return root_; }
    // Why the asset folder itself can't be used ("does not exist", "can't be read: ..."), or empty.
    const std::string& rootError() const { return rootError_; }

    // The asset of that name, or null when there is none or it fails to load (logged). An asset
    // that reaches itself through the assets it names (A -> B -> A), or names a chain of assets
    // still loading more than kMaxAssetNesting deep, fails to load.
    static constexpr int kMaxAssetNesting = 32;
    Asset* load(std::string_view name);
    // The asset if it exists and is a T; otherwise null, and the caller uses its fallback.
    template <class T>
    T* load(std::string_view name) {
        return dynamic_cast<T*>(load(name));
    }
    bool exists(std::string_view name) const;
    // The file of the asset of that name (for messages about its content), or empty.
    std::filesystem::path pathOf(std::string_view name) const;
    // For a file being loaded that names an asset: the asset, or a LoadError saying why there is none.
    Asset& loadReferenced(std::string_view name);

    // A name that can only mean a file inside its folder: not empty, no path separators, no
    // leading dot, no control characters. Scene names come from stored preferences, so a name
    // like "../x" must not reach the file system.
    static bool isPlainName(std::string_view name);

    // Authored files are small: a larger one is taken for a mistake, not read into memory.
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
    // Reads a regular file of at most kMaxFileBytes whole; false with the reason in `why` otherwise
    // (a folder, a pipe or a device is refused before it is opened, so it can't block or flood).
    static bool readAuthoredFile(const std::filesystem::path& file, std::string& out, std::string& why);

    // Paths of the other kinds of authored data (callers check isPlainName first).
    std::filesystem::path scenePath(std::string_view sceneName) const;
    std::filesystem::path templatePath(std::string_view templateName) const;

private:
    void index();
    std::filesystem::path root_;
    Log& log_;
    std::string rootError_;
    std::map<std::string, std::filesystem::path, std::less<>> files_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> loaded_;
    std::map<std::string, bool, std::less<>> failed_;
    std::vector<std::string> loading_;  // assets being loaded, outermost first
};

// The current engine's Resources (made by the engine; valid while one exists).
inline Resources& resources() { return *Context::current()->find<Resources>(); }

}  // namespace engine
