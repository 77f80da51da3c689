/*
 * Owns the scenes and drives the objects in them through their lifecycle: creation or cloning,
 * activation, start, the per-frame phases and destruction. Objects are built dormant and activated
 * last, so callbacks meet a linked tree. A component that goes live waits in pendingStart_ until
 * runStarts calls it, and only then joins the phase lists that runPhase walks. destroy merely
 * queues; endOfFrame runs the final callbacks and frees the memory, while replaceScene and
 * destroyAll tear down at once.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scheduler.h"

namespace engine {

// --- Scene ---

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->parent()) out.push_back(o.get());
    return out;
}

// Only roots are matched against the first segment: "A/B/C" looks for a root "A" and asks it for
// "B/C". When several roots share the name, one lacking the rest of the path does not end the
// search.
GameObject* Scene::findByPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->parent() || o->name() != first || o->isDestroying()) continue;
        if (slash == std::string_view::npos) return o.get();
        if (auto* found = o->findChild(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// --- World ---

World::World(Scheduler& scheduler, Log& log)
    : scheduler_(scheduler),
      log_(log),
      active_(std::make_unique<Scene>("")),
      kept_(std::make_unique<Scene>("DontDestroyOnLoad")),
      prototypes_(std::make_unique<Scene>("Prototypes")) {
    // prototypes_ is not made live, so a root activated there gets false and its components stay
    // asleep.
    active_->live_ = true;
    kept_->live_ = true;
}

World::~World() { destroyAll(); }

// The scene owns the object; parent and child hold plain pointers to each other. No activation
// happens here, so the caller must call updateActiveInHierarchy once the object is complete.
GameObject* World::createDormant(Scene& scene, std::string name, GameObject* parent) {
    auto owned = std::make_unique<GameObject>(std::move(name), &scene);
    GameObject* o = owned.get();
    scene.objects_.push_back(std::move(owned));
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    return o;
}

GameObject* World::createObject(std::string name, GameObject* parent) {
    Scene& scene = parent ? *parent->scene() : *active_;
    GameObject* o = createDormant(scene, std::move(name), parent);
    o->updateActiveInHierarchy(parent ? parent->activeInHierarchy() : scene.live_);
    return o;
}

void World::activateLoaded(const std::vector<GameObject*>& roots) {
    for (auto* r : roots)
        if (r && !r->parent()) r->updateActiveInHierarchy(r->scene()->live_);
}

void World::makeLive(Scene& scene) {
    // Set first, because activateLoaded reads live_ to decide whether the roots become active.
    scene.live_ = true;
    activateLoaded(scene.roots());
}

// --- lifecycle ---

void World::componentAdded(Component& c) {
    GameObject& o = *c.gameObject_;
    if (!o.activeInHierarchy()) return;  // awoken when the object is first activated
    // Marked before the call, so an activation triggered from inside awake does not awaken the
    // component a second time.
    c.awoken_ = true;
    c.awake();
    // All three are tested again because awake may have disabled the component, deactivated its
    // object or already brought it live.
    if (c.enabled_ && o.activeInHierarchy() && !c.live_) goLive(c);
}

void World::componentEnabledChanged(Component& c) {
    if (c.enabled_ && !c.live_) goLive(c);
    else if (!c.enabled_ && c.live_) goDead(c);
}

void World::objectActivated(GameObject& o) {
    // Index loop: a callback may add components to this object.
    for (std::size_t i = 0; i < o.components_.size() && o.activeInHierarchy(); ++i) {
        // The reference survives growth of components_, since the vector holds owning pointers and
        // the component itself does not move.
        Component& c = *o.components_[i];
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        if (c.enabled_ && !c.live_ && o.activeInHierarchy()) goLive(c);
    }
}

void World::objectDeactivated(GameObject& o) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.live_) goDead(c);
        // An inactive object runs no routines.
        scheduler_.stopAll(c);
    }
}

// A component that has started rejoins its phases at once; a new one must wait for runStarts, so
// its start comes before its first update.
void World::goLive(Component& c) {
    c.live_ = true;
    if (c.started_) addToPhases(c);
    else if (!c.pendingStart_) {
        // The flag keeps a component that is switched off and on again before its start from being
        // queued twice.
        c.pendingStart_ = true;
        pendingStart_.push_back(&c);
    }
    c.onEnable();
}

// A pendingStart_ entry is left in place here; runStarts skips it if the component is still not
// live by then.
void World::goDead(Component& c) {
    c.live_ = false;
    removeFromPhases(c);
    c.onDisable();
}

void World::addToPhases(Component& c) {
    for (unsigned p = 0; p < kPhaseCount; ++p) {
        // Bit p of phases_ asks for phase p, and a negative phaseIndex_ means not listed. A mask
        // of 5 (binary 101) joins phases 0 and 2, fixedUpdate and lateUpdate.
        if (!(c.phases_ & (1u << p)) || c.phaseIndex_[p] >= 0) continue;
        c.phaseIndex_[p] = static_cast<int>(phases_[p].size());
        phases_[p].push_back(&c);
    }
}

void World::removeFromPhases(Component& c) {
    for (unsigned p = 0; p < kPhaseCount; ++p) {
        int i = c.phaseIndex_[p];
        if (i < 0) continue;
        c.phaseIndex_[p] = -1;
        auto& list = phases_[p];
        if (iterating_ == static_cast<int>(p)) {
            // Keep positions stable while the phase runs; compacted after it.
            list[i] = nullptr;
            phaseDirty_[p] = true;
        } else {
            // The last entry fills the gap, so removal takes constant time but changes the order:
            // removing B from A, B, C, D leaves A, D, C, and D's index goes from 3 to 1.
            list[i] = list.back();
            list.pop_back();
            if (i < static_cast<int>(list.size()) && list[i]) list[i]->phaseIndex_[p] = i;
        }
    }
}

void World::compactPhase(Phase p) {
    auto& list = phases_[p];
    std::erase(list, nullptr);
    // Entries behind a removed one have shifted down, and a stale index would make a later removal
    // hit the wrong component.
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->phaseIndex_[p] = static_cast<int>(i);
    phaseDirty_[p] = false;
}

void World::runStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Component*> pending;
    // Components queued by a start callback land in the emptied member list and wait for the next
    // runStarts, so this loop's vector does not change under it.
    pending.swap(pendingStart_);
    for (Component* c : pending) {
        c->pendingStart_ = false;
        if (!c->live_ || c->started_) continue;  // disabled again before its first frame
        c->started_ = true;
        c->start();
        // start may have disabled the component. If it was disabled and enabled again, goLive has
        // already listed it and addToPhases skips it.
        if (c->live_) addToPhases(*c);
    }
}

void World::runPhase(Phase phase) {
    static constexpr void (Component::*kCalls[kPhaseCount])() = {&Component::fixedUpdate, &Component::update,
                                                                 &Component::lateUpdate};
    const auto call = kCalls[phase];
    auto& list = phases_[phase];
    const std::size_t n = list.size();  // components that go live now wait for the next frame
    iterating_ = phase;
    // A component disabled and re-enabled during the loop is appended past n, so if its turn had
    // not come yet it misses this run.
    for (std::size_t i = 0; i < n; ++i)
        if (Component* c = list[i]) (c->*call)();
    iterating_ = -1;
    if (phaseDirty_[phase]) compactPhase(phase);
}

// --- destruction ---

void World::destroy(GameObject* object, double delay) {
    if (!object || object->destroying_) return;
    // A delayed request leaves destroying_ unset, so an immediate destroy can still overtake it.
    // When the delay is over, the callback enters this method again and queues the object.
    if (delay > 0) {
        scheduler_.destroyLater(*object, delay, [this](Object& o) { destroy(static_cast<GameObject*>(&o)); });
        return;
    }
    object->destroying_ = true;
    pendingDestroy_.push_back(object);
}

void World::destroy(Component* component, double delay) {
    if (!component) return;
    if (delay > 0) {
        scheduler_.destroyLater(*component, delay, [this](Object& o) { destroy(static_cast<Component*>(&o)); });
        return;
    }
    pendingComponentDestroy_.push_back(component);
}

// Disabling comes before onDestroy, and a component that never awoke gets no onDestroy.
void World::destroyComponentNow(Component& c) {
    if (c.live_) goDead(c);
    scheduler_.stopAll(c);
    scheduler_.cancelInvoke(c, {});
    if (c.awoken_) c.onDestroy();
    // This and the phase removal come after the callbacks, which may have enabled the component
    // again. Both lists hold plain pointers that would dangle once it is freed.
    if (c.pendingStart_) std::erase(pendingStart_, &c);
    removeFromPhases(c);
}

// Runs the callbacks and unlinks the root from its parent but frees nothing; the caller removes
// the objects from their scene.
void World::destroyNow(GameObject& root) {
    std::vector<GameObject*> tree;
    root.collectSubtree(tree);
    // The whole tree goes dead before the first onDestroy, so no onDestroy runs while a component
    // elsewhere in the tree is yet to be disabled.
    for (auto* o : tree) {
        o->destroying_ = true;
        for (auto& c : o->components_)
            if (c->live_) goDead(*c);
    }
    for (auto* o : tree)
        for (auto& c : o->components_) destroyComponentNow(*c);
    if (root.parent_) std::erase(root.parent_->children_, &root);
    root.parent_ = nullptr;
}

// Single components go before whole objects in each round. After 64 rounds whatever is still
// queued stays for the next call, so callbacks that keep destroying cannot hang the frame.
void World::endOfFrame() {
    // Destroying may destroy more (from onDestroy): loop until nothing is pending.
    for (int round = 0; round < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++round) {
        std::vector<Ref<Component>> comps;
        comps.swap(pendingComponentDestroy_);
        for (auto& ref : comps) {
            Component* c = ref.get();
            // The reference is empty if the component is already gone, for example because it was
            // queued twice.
            if (!c) continue;
            GameObject* o = c->gameObject_;
            destroyComponentNow(*c);
            std::erase_if(o->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }

        std::vector<Ref<GameObject>> roots;
        roots.swap(pendingDestroy_);
        std::vector<Scene*> touched;
        for (auto& ref : roots) {
            GameObject* o = ref.get();
            if (!o) continue;
            destroyNow(*o);
            touched.push_back(o->scene_);
        }
        // Each touched scene is swept once, however many of its roots were destroyed. The sweep
        // goes by the flag because destroyNow marks descendants too, and the scene owns those
        // directly.
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (Scene* s : touched)
            std::erase_if(s->objects_, [](const std::unique_ptr<GameObject>& p) { return p->destroying_; });
    }
}

void World::replaceScene(std::unique_ptr<Scene> next) {
    std::unique_ptr<Scene> old = std::move(active_);
    // The new scene takes over before the old one is torn down, so a root object created from a
    // last callback goes into the new scene.
    active_ = std::move(next);
    for (auto* r : old->roots()) destroyNow(*r);
    old.reset();  // frees every object of the old scene
}

void World::destroyAll() {
    for (Scene* s : {active_.get(), kept_.get(), prototypes_.get()}) {
        if (!s) continue;
        for (auto* r : s->roots()) destroyNow(*r);
        s->objects_.clear();
    }
    pendingStart_.clear();
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
}

void World::dontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The whole tree moves, starting from its topmost ancestor, so parent and children stay in the
    // same scene.
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    Scene* from = root->scene_;
    if (from == kept_.get()) return;
    std::vector<GameObject*> tree;
    root->collectSubtree(tree);
    // One pass over the scene, in its order: linear however large the tree.
    std::unordered_set<const GameObject*> moving(tree.begin(), tree.end());
    for (auto& p : from->objects_)
        if (moving.count(p.get())) {
            p->scene_ = kept_.get();
            // Only ownership moves; the object keeps its address. The null left behind is erased
            // after the loop, so the vector is not altered while it is walked.
            kept_->objects_.push_back(std::move(p));
        }
    std::erase(from->objects_, nullptr);
}

// --- instantiation ---

GameObject* World::cloneObject(const GameObject& src, Scene& scene, GameObject* parent, CloneContext& ctx,
                               std::vector<std::pair<Component*, const Component*>>& pairs) {
    GameObject* dst = createDormant(scene, src.name(), parent);
    // Records original to copy, here for objects and below for components, so that the field pass
    // can look up the counterpart of something inside the cloned tree.
    ctx.copies[&src] = dst;
    dst->tag_ = src.tag_;
    dst->activeSelf_ = src.activeSelf_;
    dst->transform_.setLocalPosition(src.transform_.localPosition());
    dst->transform_.setLocalRotation(src.transform_.localRotation());
    dst->transform_.setLocalScale(src.transform_.localScale());
    for (auto& c : src.components_) {
        const ClassInfo* info = c->classInfo();
        if (!info) {
            log_.error("Instantiate: component on '" + src.name() + "' has no registered class and was not copied");
            continue;
        }
        auto made = info->create();
        auto* copy = static_cast<Component*>(made.release());
        // Written directly, without componentAdded or componentEnabledChanged, so no callback runs
        // on a half-built copy.
        copy->enabled_ = c->enabled_;
        copy->gameObject_ = dst;
        dst->components_.emplace_back(copy);
        ctx.copies[c.get()] = copy;
        pairs.push_back({copy, c.get()});
    }
    return dst;
}

GameObject* World::cloneInto(const GameObject& original, Scene& scene, GameObject* parent) {
    CloneContext ctx;
    std::vector<std::pair<Component*, const Component*>> pairs;
    // Depth first in child order, as the original was built, with a list instead of recursion:
    // a tree made at run time may be deeper than the stack. The copy joins `parent` only once it
    // is complete, so a copy placed inside its own original never copies itself.
    GameObject* root = cloneObject(original, scene, nullptr, ctx, pairs);
    std::vector<std::pair<const GameObject*, GameObject*>> todo;  // (original, parent of its copy)
    auto pushChildren = [&todo](const GameObject& src, GameObject* copy) {
        // The list is used as a stack, so children go on in reverse: for A, B the order pushed is
        // B, A, and A is taken first, with its descendants before B.
        for (auto it = src.children_.rbegin(); it != src.children_.rend(); ++it) todo.push_back({*it, copy});
    };
    pushChildren(original, root);
    while (!todo.empty()) {
        auto [src, copyParent] = todo.back();
        todo.pop_back();
        pushChildren(*src, cloneObject(*src, scene, copyParent, ctx, pairs));
    }
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
    }
    // Fields wait until the whole tree exists, because a field may refer to an object or component
    // that is cloned later than its holder.
    for (auto [dst, src] : pairs)
        for (auto& f : src->classInfo()->fields()) f.copy(*dst, *src, ctx);
    return root;
}

GameObject* World::instantiate(const GameObject& original, GameObject* parent) {
    Scene& scene = parent ? *parent->scene() : *active_;
    GameObject* root = cloneInto(original, scene, parent);
    // Activation follows the field copy, so awake sees the copied values. It depends on the
    // destination, so a copy of a sleeping prototype can wake in a live scene.
    root->updateActiveInHierarchy(parent ? parent->activeInHierarchy() : scene.live_);
    return root;
}

GameObject* World::instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    // Placed before activation, so awake and onEnable see the final pose.
    Scene& scene = parent ? *parent->scene() : *active_;
    GameObject* root = cloneInto(original, scene, parent);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    root->updateActiveInHierarchy(parent ? parent->activeInHierarchy() : scene.live_);
    return root;
}

// Changes owner and scene pointer only: parent links and active state stay as they are, and no
// callbacks run.
void World::moveAll(Scene& from, Scene& to) {
    for (auto& o : from.objects_) {
        o->scene_ = &to;
        to.objects_.push_back(std::move(o));
    }
    from.objects_.clear();
}

// --- search ---

void World::forEachObject(bool includeInactive, const std::function<bool(GameObject&)>& visit) const {
    // Prototypes are left out, so the searches built on this never return one. Objects marked for
    // destruction are skipped even when inactive ones are wanted, and a visitor returning false
    // ends the walk across both scenes.
    for (Scene* s : {active_.get(), kept_.get()})
        for (auto& o : s->objects_) {
            if (o->destroying_) continue;
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (!visit(*o)) return;
        }
}

GameObject* World::find(std::string_view nameOrPath) const {
    // Each scene offers only its first match for a path; if that one is inactive, the search goes
    // on to the next scene.
    if (nameOrPath.find('/') != std::string_view::npos) {
        for (Scene* s : {active_.get(), kept_.get()})
            if (auto* o = s->findByPath(nameOrPath); o && o->activeInHierarchy()) return o;
        return nullptr;
    }
    GameObject* found = nullptr;
    forEachObject(false, [&](GameObject& o) {
        if (o.name() == nameOrPath) found = &o;
        return found == nullptr;
    });
    return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject(false, [&](GameObject& o) {
        if (o.tag() == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject(false, [&](GameObject& o) {
        if (o.tag() == tag) out.push_back(&o);
        return true;
    });
    return out;
}

// Indexes and sizes are read afresh on each step, since a callback may add objects or components;
// those added at the end are visited too.
void World::broadcastPause(bool paused) {
    for (Scene* s : {active_.get(), kept_.get()})
        for (std::size_t i = 0; i < s->objects_.size(); ++i) {
            GameObject& o = *s->objects_[i];
            if (!o.activeInHierarchy()) continue;
            for (std::size_t k = 0; k < o.components_.size(); ++k)
                if (o.components_[k]->live_) o.components_[k]->onApplicationPause(paused);
        }
}

// Unlike the pause, this also reaches disabled components and inactive objects, as long as the
// component has awoken.
void World::broadcastQuit() {
    for (Scene* s : {active_.get(), kept_.get()})
        for (std::size_t i = 0; i < s->objects_.size(); ++i) {
            GameObject& o = *s->objects_[i];
            for (std::size_t k = 0; k < o.components_.size(); ++k)
                if (o.components_[k]->awoken_) o.components_[k]->onApplicationQuit();
        }
}

}  // namespace engine
