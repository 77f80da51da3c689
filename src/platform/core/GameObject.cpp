#include "platform/core/GameObject.h"

#include <array>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Scene.h"

namespace engine {

// --- Transform ---

namespace {
// The parent chain of an object's transform: [0] is its own, [size() - 1] the root's. Walked many
// times a frame, so it sits on the stack unless the tree is unusually deep.
class ParentChain {
public:
    explicit ParentChain(const GameObject& object) {
        for (const GameObject* o = &object; o; o = o->parent()) {
            if (size_ < kOnStack) near_[size_] = &o->transform();
            else far_.push_back(&o->transform());
            ++size_;
        }
    }
    std::size_t size() const { return size_; }
    const Transform& operator[](std::size_t i) const { return i < kOnStack ? *near_[i] : *far_[i - kOnStack]; }

private:
    static constexpr std::size_t kOnStack = 32;
    std::array<const Transform*, kOnStack> near_{};
    std::vector<const Transform*> far_;
    std::size_t size_ = 0;
};
}  // namespace

// The world pose of an object, composed from the root down in one walk of the parent chain (no
// recursion, linear in the depth). The operations are those of applying each parent's
// transformPoint in turn, in the same order. rotation() and lossyScale() compose only their own
// part, with the same operations in the same order, so they equal worldPose()'s to the bit.
Transform::WorldPose Transform::worldPose() const {
    const ParentChain chain(owner_);
    const Transform& root = chain[chain.size() - 1];
    WorldPose w{root.localPosition_, root.localRotation_, root.localScale_};
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        const Transform& t = chain[i];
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

Quat Transform::rotation() const {
    const ParentChain chain(owner_);
    Quat r = chain[chain.size() - 1].localRotation_;
    for (std::size_t i = chain.size() - 1; i-- > 0;) r = r * chain[i].localRotation_;
    return r;
}

void Transform::setRotation(Quat world) {
    const GameObject* p = owner_.parent();
    localRotation_ = p ? p->transform().rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const {
    const ParentChain chain(owner_);
    Vec3 s = chain[chain.size() - 1].localScale_;
    for (std::size_t i = chain.size() - 1; i-- > 0;) s = s.scaled(chain[i].localScale_);
    return s;
}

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
