#include "platform/core/GameObject.h"

#include "platform/core/Context.h"
#include "platform/core/Scene.h"

namespace engine {

// --- Transform ---

// The world pose of an object, composed from the root down in one walk of the parent chain (no
// recursion, linear in the depth). The operations are those of applying each parent's
// transformPoint in turn, in the same order.
Transform::WorldPose Transform::worldPose() const {
    std::vector<const Transform*> chain;  // this, its parent, ..., the root
    for (const GameObject* o = &owner_; o; o = o->parent()) chain.push_back(&o->transform());
    WorldPose w{chain.back()->localPosition_, chain.back()->localRotation_, chain.back()->localScale_};
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        const Transform& t = **it;
        w.position = w.position + w.rotation.rotate(t.localPosition_.scaled(w.scale));
        w.rotation = w.rotation * t.localRotation_;
        w.scale = w.scale.scaled(t.localScale_);
    }
    return w;
}

Vec3 Transform::position() const { return worldPose().position; }

void Transform::setPosition(Vec3 world) {
    const GameObject* p = owner_.parent();
    localPosition_ = p ? p->transform().inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const { return worldPose().rotation; }

void Transform::setRotation(Quat world) {
    const GameObject* p = owner_.parent();
    localRotation_ = p ? p->transform().rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const { return worldPose().scale; }

Vec3 Transform::transformPoint(Vec3 local) const {
    WorldPose w = worldPose();
    return w.position + w.rotation.rotate(local.scaled(w.scale));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    WorldPose w = worldPose();
    Vec3 d = w.rotation.inverse().rotate(world - w.position);
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {div(d.x, w.scale.x), div(d.y, w.scale.y), div(d.z, w.scale.z)};
}

// --- GameObject ---

GameObject::GameObject(std::string name, Scene* scene) : scene_(scene) { name_ = std::move(name); }

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->live());
    updateActiveInHierarchy(parentActive);
}

void GameObject::updateActiveInHierarchy(bool parentActive) {
    World& w = Context::current()->world();
    // Sets one object's state and runs its callbacks; true when its children must follow.
    auto change = [&w](GameObject& o, bool parentIsActive) {
        bool now = parentIsActive && o.activeSelf_ && !o.destroying_;
        if (now == o.activeInHierarchy_) return false;
        o.activeInHierarchy_ = now;
        if (now) w.objectActivated(o);
        else w.objectDeactivated(o);
        return true;
    };
    if (!change(*this, parentActive)) return;
    // Depth first with a list instead of recursion (a tree may be deeper than the stack). A
    // callback may change an object's state or add children while this runs: each child follows
    // what holds for its parent when its turn comes, and children_ is read by index.
    struct Visit {
        GameObject* object;
        std::size_t nextChild;
    };
    std::vector<Visit> todo{{this, 0}};
    while (!todo.empty()) {
        Visit& top = todo.back();
        if (top.nextChild >= top.object->children_.size()) {
            todo.pop_back();
            continue;
        }
        GameObject* parent = top.object;
        GameObject* child = parent->children_[top.nextChild++];
        if (change(*child, parent->activeInHierarchy_)) todo.push_back({child, 0});
    }
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    for (auto* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->live());
    updateActiveInHierarchy(parentActive);
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::path() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    Context::current()->world().componentAdded(*c);
    return c;
}

void GameObject::collectSubtree(std::vector<GameObject*>& out) {
    // Depth first, parents before children, without recursion.
    std::vector<GameObject*> todo{this};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        out.push_back(o);
        todo.insert(todo.end(), o->children_.rbegin(), o->children_.rend());
    }
}

}  // namespace engine
