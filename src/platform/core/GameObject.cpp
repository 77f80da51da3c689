#include "platform/core/GameObject.h"

#include "platform/core/Context.h"
#include "platform/core/Scene.h"

namespace engine {

// --- Transform ---

Vec3 Transform::position() const {
    const GameObject* p = owner_.parent();
    return p ? p->transform().transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    const GameObject* p = owner_.parent();
    localPosition_ = p ? p->transform().inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const GameObject* p = owner_.parent();
    return p ? p->transform().rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat world) {
    const GameObject* p = owner_.parent();
    localRotation_ = p ? p->transform().rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const {
    const GameObject* p = owner_.parent();
    return p ? p->transform().lossyScale().scaled(localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation().rotate(local.scaled(lossyScale())); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 d = rotation().inverse().rotate(world - position());
    Vec3 s = lossyScale();
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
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
    bool now = parentActive && activeSelf_ && !destroying_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    World& w = Context::current()->world();
    if (now) w.objectActivated(*this);
    else w.objectDeactivated(*this);
    // A callback above may have changed this object's state again; children follow what holds now.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->updateActiveInHierarchy(activeInHierarchy_);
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

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    Context::current()->world().componentAdded(*c);
    return c;
}

void GameObject::collectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (auto* c : children_) c->collectSubtree(out);
}

}  // namespace engine
