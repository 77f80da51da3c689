/*
 * Reads scenes by name and swaps the open one at the end of a frame. Both request forms build the
 * scene at once through read; a plain request then waits in pendingSync_, a background one in
 * async_, and endOfFrame hands at most one of them to activate. openNow skips the wait. Hook lists
 * are copied before they are called, so a hook may subscribe while they run.
 */
#include "platform/data/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/core/Scene.h"
#include "platform/data/SceneLoader.h"
#include "platform/core/World.h"

namespace engine {

SceneManager::SceneManager(World& world, SceneLoader& loader, Resources& resources, Log& log)
    : world_(world), loader_(loader), resources_(resources), log_(log) {}

// Defined here because destroying a unique_ptr<Scene> needs the complete Scene type, which the
// header only declares.
SceneManager::~SceneManager() = default;

const std::string& SceneManager::activeSceneName() const { return world_.activeScene().name(); }

bool SceneManager::sceneExists(std::string_view name) const {
    std::error_code ec;
    return Resources::isPlainName(name) && std::filesystem::is_regular_file(resources_.scenePath(name), ec);
}

std::unique_ptr<Scene> SceneManager::read(std::string_view name) {
    if (!sceneExists(name)) {
        log_.error("Scene '" + std::string(name) + "' couldn't be loaded: there is no scene of that name");
        return nullptr;
    }
    auto scene = std::make_unique<Scene>(std::string(name));
    LoadResult r = loader_.loadScene(resources_.scenePath(name), *scene);
    if (!r.ok()) {
        log_.error("Scene '" + std::string(name) + "' couldn't be loaded: " + r.error);
        return nullptr;
    }
    return scene;
}

void SceneManager::loadScene(std::string_view name) {
    for (auto& f : std::vector(requested_)) f(std::string(name), false);
    // A failed read leaves an earlier pending scene in place; a successful one replaces it, so the
    // last request in a frame wins.
    if (auto scene = read(name)) pendingSync_ = std::move(scene);
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
    for (auto& f : std::vector(requested_)) f(std::string(name), true);
    auto scene = read(name);
    if (!scene) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = std::string(name);
    op->framesLeft_ = asyncFrames_;
    op->loaded_ = std::move(scene);
    async_.push_back(op);
    return op;
}

void SceneManager::endOfFrame() {
    // Background loads advance one step per frame; the first one done replaces the scene.
    std::unique_ptr<Scene> next = std::move(pendingSync_);
    for (std::size_t i = 0; i < async_.size();) {
        auto& op = *async_[i];
        --op.framesLeft_;
        // With 8 frames the first call leaves 7, giving 1 - 7/8 = 0.125. The scene is already
        // built; only the hand-over is delayed.
        op.progress_ = 1.0f - static_cast<float>(op.framesLeft_) / static_cast<float>(asyncFrames_);
        if (op.framesLeft_ <= 0 && !next) {
            op.progress_ = 1;
            op.done_ = true;
            next = std::move(op.loaded_);
            // The scene is moved out first, because this erase may drop the last reference to
            // `op`. The index stays, as the next entry slides into it.
            async_.erase(async_.begin() + static_cast<long>(i));
            continue;
        }
        if (op.framesLeft_ < 0) op.framesLeft_ = 0;
        ++i;
    }
    if (next) activate(std::move(next));
}

void SceneManager::activate(std::unique_ptr<Scene> scene) {
    // Copied, since the old scene is replaced before the hooks receive its name.
    std::string oldName = world_.activeScene().name();
    // A load that replaces the scene ends the background loads of the old one.
    for (auto& op : async_) {
        // Done doesn't mean opened here: progress stays where it was.
        op->done_ = true;
        op->loaded_.reset();
    }
    async_.clear();
    Scene* raw = scene.get();
    world_.replaceScene(std::move(scene));
    world_.makeLive(*raw);
    for (auto& f : std::vector(changed_)) f(oldName, raw->name());
    for (auto& f : std::vector(loaded_)) f(raw->name());
}

bool SceneManager::openNow(std::string_view name) {
    auto scene = read(name);
    if (!scene) return false;
    activate(std::move(scene));
    return true;
}

// The result is the 1-based position in the list: the first subscriber gets 1.
int SceneManager::onActiveSceneChanged(std::function<void(const std::string&, const std::string&)> f) {
    changed_.push_back(std::move(f));
    return static_cast<int>(changed_.size());
}
int SceneManager::onSceneLoaded(std::function<void(const std::string&)> f) {
    loaded_.push_back(std::move(f));
    return static_cast<int>(loaded_.size());
}
int SceneManager::onLoadRequested(std::function<void(const std::string&, bool)> f) {
    requested_.push_back(std::move(f));
    return static_cast<int>(requested_.size());
}

}  // namespace engine
