#pragma once
// The background characters of a level, provided by the gameplay scene's character spawner. The
// level controller spawns them when it prepares a level and switches them off on a scene action
// without naming the spawner, which sits in a layer above it.
namespace ports {

class BackgroundCharacters {
public:
    // Spawns characters at the spawn points of the level that is switched on now; once per scene.
    virtual void spawnLevelCharacters() = 0;
    // Switches off the root of the spawned characters.
    virtual void DisableParentClone() = 0;

protected:
    ~BackgroundCharacters() = default;
};

}  // namespace ports
