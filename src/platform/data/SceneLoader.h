#pragma once
// Builds objects from scene and template files (JSON). Loading is two passes: first every object
// and component is created, then fields are read, so a reference may name any object of the file.
// Nothing is activated here; a failed load leaves no object behind and returns the file, the path
// inside it and the reason.
//
// Depth is bounded at load, so a loaded tree is shallow and loading itself recurses at most
// kMaxObjectDepth objects plus kMaxTemplateNesting template files deep, whatever the data says:
// - an object tree is at most kMaxObjectDepth levels deep (a root is level 1), counting the
//   objects copied in from templates;
// - a template being loaded may place another template not yet loaded, that one a third, and so
//   on, at most kMaxTemplateNesting templates deep; a template that reaches itself again that way
//   (A -> B -> A) is a cycle and fails with the chain.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Context.h"

namespace engine {

class Resources;
class Scene;
class World;

struct LoadResult {
    std::vector<GameObject*> roots;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

class SceneLoader {
public:
    static constexpr int kMaxObjectDepth = 100;
    static constexpr int kMaxTemplateNesting = 32;

    SceneLoader(World& world, Resources& resources) : world_(world), resources_(resources) {}

    // Reads a scene file into `scene` (dormant objects).
    LoadResult loadScene(const std::filesystem::path& file, Scene& scene);
    // Same, from text (tests and tools). `fileLabel` names it in errors.
    LoadResult loadSceneText(std::string_view text, const std::string& fileLabel, Scene& scene);

    // The prototype of a template (assets/templates/<name>.json), loaded once and kept dormant
    // in the world's prototype scene. Null with `error` set when it can't be loaded.
    GameObject* prototype(std::string_view name, std::string* error = nullptr);

    // The same, for a copy placed under an object `baseDepth` levels deep: the template's own
    // objects count from there towards kMaxObjectDepth.
    GameObject* prototype(std::string_view name, int baseDepth, std::string* error);

private:
    // The parsed form of a file's text. Levels reload the same scenes, so each file's last parse
    // is kept with the text it came from; a file whose text changed is parsed again.
    std::shared_ptr<const Json> parsed(std::string_view text, const std::string& label, std::string& error);

    struct ParsedFile {
        std::string text;
        std::shared_ptr<const Json> json;
    };

    World& world_;
    Resources& resources_;
    std::vector<std::string> loadingTemplates_;  // templates being loaded, outermost first
    std::unordered_map<std::string, ParsedFile> parsed_;  // by file label
};

// Reads the fields of an asset file's JSON into an asset object. Throws LoadError.
void readAssetFields(Object& asset, const ClassInfo& info, const Json& json, LoadContext& ctx);

// The current engine's SceneLoader (made by the engine; valid while one exists).
inline SceneLoader& loader() { return *Context::current()->find<SceneLoader>(); }

}  // namespace engine
