#pragma once
// A scene owns its objects. Exactly one scene is open at a time; beside it the world keeps the
// scene of objects kept across loads and a hidden scene of template prototypes.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> roots() const;
    GameObject* findByPath(std::string_view path) const;  // "Root/Child/Grandchild"
    // Objects of a live scene are active in the hierarchy (when active themselves); a scene
    // being loaded and the prototype scene are not live.
    bool live() const { return live_; }

private:
    friend class World;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;  // all objects, in creation order
};

}  // namespace engine
