#pragma once
// The world: the open scene, kept objects, template prototypes, and the per-frame dispatch of
// component phases. Updates iterate contiguous arrays of live components of the classes that
// override each phase.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace engine {

class Log;
class Scheduler;
struct Time;

class World {
public:
    World(Scheduler& scheduler, Log& log);
    ~World();

    Scene& activeScene() { return *active_; }
    Scene& keptScene() { return *kept_; }
    Scene& prototypes() { return *prototypes_; }

    // A new active object in the open scene (or under `parent`, in its scene).
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // An object made inactive and unawoken, for loaders that fill it before activation.
    GameObject* createDormant(Scene& scene, std::string name, GameObject* parent);
    // Activates the loaded roots: awake and onEnable in order, start at the next frame.
    void activateLoaded(const std::vector<GameObject*>& roots);
    // Marks a freshly opened scene live and activates its roots.
    void makeLive(Scene& scene);

    // Deep copy of an object tree (a template's prototype or any object): references inside the
    // tree point into the copy. The copy goes under `parent` or to the open scene's root.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // The same copy, left dormant (not activated) in `scene`, for loaders.
    GameObject* cloneInto(const GameObject& original, Scene& scene, GameObject* parent);
    // Moves every object of `from` into `to` (a loaded template into the prototype scene).
    void moveAll(Scene& from, Scene& to);

    // Takes effect at the end of the frame (delay 0) or after `delay` seconds of game time.
    void destroy(GameObject* object, double delay = 0);
    void destroy(Component* component, double delay = 0);
    void dontDestroyOnLoad(GameObject* object);

    // Search active objects of the open and kept scenes (inactive too when asked).
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

    // --- frame phases, called by the engine ---
    void runStarts();
    void runPhase(Phase phase);
    void endOfFrame();  // pending destroys
    // Replaces the open scene with `next`: every object not kept is destroyed.
    void replaceScene(std::unique_ptr<Scene> next);
    void broadcastPause(bool paused);
    void broadcastQuit();
    void destroyAll();

    std::size_t liveCount(Phase phase) const { return phases_[phase].size(); }

    // --- lifecycle plumbing used by GameObject and Component ---
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);
    void objectActivated(GameObject& o);    // active in hierarchy became true
    void objectDeactivated(GameObject& o);  // became false

private:
    void forEachObject(bool includeInactive, const std::function<bool(GameObject&)>& visit) const;
    void goLive(Component& c);
    void goDead(Component& c);
    void addToPhases(Component& c);
    void removeFromPhases(Component& c);
    void compactPhase(Phase phase);
    void destroyNow(GameObject& o);
    void destroyComponentNow(Component& c);
    // One object of a copied tree and its components (fields are copied once the tree exists).
    GameObject* cloneObject(const GameObject& src, Scene& scene, GameObject* parent, struct CloneContext& ctx,
                            std::vector<std::pair<Component*, const Component*>>& pairs);

    Scheduler& scheduler_;
    Log& log_;
    std::unique_ptr<Scene> active_, kept_, prototypes_;
    std::vector<Component*> phases_[kPhaseCount];
    bool phaseDirty_[kPhaseCount] = {};
    int iterating_ = -1;  // phase being dispatched, or -1
    std::vector<Component*> pendingStart_;
    // Refs: an object queued here may be freed first with its scene.
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
};

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachObject(includeInactive, [&](GameObject& o) {
        found = o.getComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject(includeInactive, [&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        return true;
    });
    return out;
}

}  // namespace engine
