#pragma once
// Named scene objects: tag, active flag, parent and children, a transform, and the components
// that give them behaviour. An object owns its components; a scene owns its objects.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class Component;
class GameObject;
class Scene;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = q; }
    Vec3 localEulerAngles() const { return localRotation_.toEuler(); }
    void setLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::fromEuler(degrees); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    // World values are derived from the parent chain on every call; nothing is cached, so a
    // moved parent can never leave a stale child behind.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return owner_; }

private:
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    WorldPose worldPose() const;

    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

class GameObject final : public Object {
public:
    // Objects are made by the world (World::createObject) or by loading and instantiating.
    GameObject(std::string name, Scene* scene);
    ~GameObject() override;

    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs awake/onEnable or onDisable on every component whose object changes its
    // active-in-hierarchy state; deactivation stops their routines.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents (null: to the scene root). With worldPositionStays the world pose is kept.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // Child by path of names below this object, e.g. "Panel/Title".
    GameObject* findChild(std::string_view path) const;
    // The path of names from the scene root, e.g. "Canvas/Panel/Title".
    std::string path() const;

    Scene* scene() const { return scene_; }
    bool isDestroying() const { return destroying_; }

    template <class T>
    T* addComponent();
    Component* addComponent(std::unique_ptr<Component> component);

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Scene;
    void updateActiveInHierarchy(bool parentActive);
    void collectSubtree(std::vector<GameObject*>& out);

    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when the world first activates it
    bool destroying_ = false;
    Transform transform_{*this};
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_;
};

}  // namespace engine

#include "platform/core/Component.h"

namespace engine {

template <class T>
T* GameObject::addComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(addComponent(makeComponent<T>()));
}

// `c` as a T, or null: dynamic_cast, which walks the component's class tree; for a final class the
// component is a T exactly when its dynamic type is T, one comparison (searches scanning every
// component of a scene each frame pay for the walk).
template <class T, class C>
T* componentAs(C* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<C, T>)
        return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = componentAs<T>(c.get())) return t;
    return nullptr;
}

// Both walk the subtree depth first, parents before children, with a list instead of recursion;
// an inactive object is skipped with everything below it unless inactive ones are asked for.
template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    std::vector<const GameObject*> todo{this};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (auto* t = o->getComponent<T>()) return t;
        todo.insert(todo.end(), o->children_.rbegin(), o->children_.rend());
    }
    return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    std::vector<const GameObject*> todo{this};
    while (!todo.empty()) {
        const GameObject* o = todo.back();
        todo.pop_back();
        if (!includeInactive && !o->activeInHierarchy_) continue;
        for (auto& c : o->components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        todo.insert(todo.end(), o->children_.rbegin(), o->children_.rend());
    }
}

}  // namespace engine
