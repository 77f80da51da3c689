#pragma once
// The background characters of the gameplay scene: when the level controller prepares a level,
// the spawner finds the tree tagged with TagsDefiner's characterTransformsTag (the level's spawn
// points, switched on with their level) and puts a character from `charactersArray` at every
// point of it under one new root, "Students Instantiate Clones". The first points get the
// templates in list order, one each; further points random ones. Each character is held still
// (its body kinematic) and plays its point's animation (AnimationHandlerOnStart) on
// `generalAnimator`. It spawns once per scene, however often the level is prepared.
//
// The controller reaches it through the BackgroundCharacters port, provided while it exists.
#include <random>
#include <vector>

#include "levelplay/openings/AnimationHandlerOnStart.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/BackgroundCharacters.h"

class CharacterSpawner : public engine::Component, public ports::BackgroundCharacters {
    TRELLIS_CLASS(CharacterSpawner)
public:
    std::vector<engine::Ref<engine::GameObject>> charactersArray;  // templates
    // Every transform of the spawn tree, inactive ones too, the tagged root first; found at run time.
    std::vector<engine::Ref<engine::GameObject>> characterTransforms;
    engine::Ref<engine::GameObject> parent;  // root of the spawned characters
    engine::Ref<AnimationHandlerOnStart> animHandler;  // the spawn point being served
    engine::Ref<engine::Animator> characterArrayAnimator;  // of the last character spawned
    engine::AnimatorController* generalAnimator = nullptr;

    void awake() override;
    void onDestroy() override;

    void spawnLevelCharacters() override;
    void DisableParentClone() override;
    bool hasSpawned() const { return spawned_; }

    // Spawn points beyond the template list take random templates; tests fix the sequence.
    static void seedRandom(unsigned seed) { random_().seed(seed); }

private:
    void spawnAt(engine::GameObject& spawnRoot);
    static std::mt19937& random_() {
        static std::mt19937 r{std::random_device{}()};
        return r;
    }

    bool spawned_ = false;
};
