#pragma once
// Single-scene loading by name. A load replaces the open scene at the end of the frame: the old
// scene's objects are destroyed except kept ones. The background form reports progress over
// several frames before it replaces the scene. A name that no scene has is a logged error and
// the open scene stays.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "platform/core/Context.h"

namespace engine {

class Log;
class Resources;
class Scene;
class SceneLoader;
class World;

// The handle of a background load.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return scene_; }

private:
    friend class SceneManager;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    int framesLeft_ = 0;
    std::unique_ptr<Scene> loaded_;
};

class SceneManager {
public:
    SceneManager(World& world, SceneLoader& loader, Resources& resources, Log& log);
    ~SceneManager();

    const std::string& activeSceneName() const;
    bool sceneExists(std::string_view name) const;

    // The scene is read now (so errors are reported at once) and opened at the end of the frame.
    void loadScene(std::string_view name);
    // Null when the scene doesn't exist or fails to load (logged).
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);

    // Frames a background load takes; progress rises by 1/frames each frame.
    void setAsyncLoadFrames(int frames) { asyncFrames_ = frames < 1 ? 1 : frames; }

    // Events: (old, new) when the open scene changed; the new scene's name once it is loaded
    // (after its objects' awake and onEnable); and (name, background) when a load is asked for.
    int onActiveSceneChanged(std::function<void(const std::string&, const std::string&)> f);
    int onSceneLoaded(std::function<void(const std::string&)> f);
    int onLoadRequested(std::function<void(const std::string&, bool)> f);

    // Called by the engine at the end of every frame.
    void endOfFrame();
    // Opens a scene at once (start-up). False when it can't be loaded.
    bool openNow(std::string_view name);

private:
    std::unique_ptr<Scene> read(std::string_view name);
    void activate(std::unique_ptr<Scene> scene);

    World& world_;
    SceneLoader& loader_;
    Resources& resources_;
    Log& log_;
    std::unique_ptr<Scene> pendingSync_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
    int asyncFrames_ = 8;
    std::vector<std::function<void(const std::string&, const std::string&)>> changed_;
    std::vector<std::function<void(const std::string&)>> loaded_;
    std::vector<std::function<void(const std::string&, bool)>> requested_;
};

// The current engine's SceneManager (made by the engine; valid while one exists).
inline SceneManager& scenes() { return *Context::current()->find<SceneManager>(); }

}  // namespace engine
