#pragma once
// Objects of the open level that components of other layers switch, provided by the gameplay
// scene's level controller: the touch pad the looks store hides, and the disco whose dance
// controls the store brings back.
namespace engine {
class GameObject;
}

namespace ports {

class LevelObjects {
public:
    // Null when the scene has none.
    virtual engine::GameObject* touchPadObject() = 0;
    virtual engine::GameObject* discoObject() = 0;

protected:
    ~LevelObjects() = default;
};

}  // namespace ports
