#pragma once
// Builds objects from scene and template files (JSON). Loading is two passes: first every object
// and component is created, then fields are read, so a reference may name any object of the file.
// Nothing is activated here; a failed load leaves no object behind and returns the file, the path
// inside it and the reason.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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
    SceneLoader(World& world, Resources& resources) : world_(world), resources_(resources) {}

    // Reads a scene file into `scene` (dormant objects).
    LoadResult loadScene(const std::filesystem::path& file, Scene& scene);
    // Same, from text (tests and tools). `fileLabel` names it in errors.
    LoadResult loadSceneText(std::string_view text, const std::string& fileLabel, Scene& scene);

    // The prototype of a template (assets/templates/<name>.json), loaded once and kept dormant
    // in the world's prototype scene. Null with `error` set when it can't be loaded.
    GameObject* prototype(std::string_view name, std::string* error = nullptr);

private:
    World& world_;
    Resources& resources_;
};

// Reads the fields of an asset file's JSON into an asset object. Throws LoadError.
void readAssetFields(Object& asset, const ClassInfo& info, const Json& json, LoadContext& ctx);

// The current engine's SceneLoader (made by the engine; valid while one exists).
inline SceneLoader& loader() { return *Context::current()->find<SceneLoader>(); }

}  // namespace engine
