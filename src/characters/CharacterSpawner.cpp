/*
 * Fills a level with background characters a single time. The component offers itself through a
 * port from awake until onDestroy; a call to spawnLevelCharacters finds the tagged root and hands
 * it to spawnAt, which flattens the tree into a list and instantiates at most one character per
 * entry. The characters share one parent, so DisableParentClone can hide them together.
 */
#include "characters/CharacterSpawner.h"

#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(CharacterSpawner)
void CharacterSpawner::bind(engine::ClassBuilder<CharacterSpawner>& b) {
    b.field("charactersArray", &CharacterSpawner::charactersArray)
        .field("parent", &CharacterSpawner::parent)
        .field("generalAnimator", &CharacterSpawner::generalAnimator);
    b.op("SpawnCharacters", &CharacterSpawner::spawnLevelCharacters)
        .op("DisableParentClone", &CharacterSpawner::DisableParentClone);
}

namespace {

// Depth first, the root first: the order in which spawn points are served. Inactive points are
// spawn points too; the characters stand under their own root, not under the point.
void collectTree(engine::GameObject& root, std::vector<engine::Ref<engine::GameObject>>& out) {
    out.emplace_back(&root);
    for (engine::GameObject* child : root.children()) collectTree(*child, out);
}

}  // namespace

void CharacterSpawner::awake() { ports::provide<ports::BackgroundCharacters>(this); }

void CharacterSpawner::onDestroy() { ports::withdraw<ports::BackgroundCharacters>(this); }

void CharacterSpawner::spawnLevelCharacters() {
    if (spawned_) return;
    TagsDefiner* tags = TagsDefiner::Instance.get();
    // This return and the one for a missing root come before spawned_ is set, so a later call can
    // still spawn.
    if (!tags || tags->characterTransformsTag.empty()) return;
    // Only the level being prepared is switched on, so the active tagged tree is its own.
    engine::GameObject* spawnRoot = engine::world().findWithTag(tags->characterTransformsTag);
    if (!spawnRoot) return;
    spawnAt(*spawnRoot);
}

void CharacterSpawner::spawnAt(engine::GameObject& spawnRoot) {
    // Set before the template check, so an empty template list is logged once rather than at each
    // preparation of the level.
    spawned_ = true;
    characterTransforms.clear();
    collectTree(spawnRoot, characterTransforms);
    // Replaces whatever parent the scene had set.
    parent = engine::world().createObject("Students Instantiate Clones");
    // Has to come before the distribution below: with no templates, templates - 1 would wrap round
    // to the largest size_t.
    if (charactersArray.empty()) {
        engine::log().error("CharacterSpawner: no character templates to spawn at " + spawnRoot.path());
        return;
    }
    const std::size_t templates = charactersArray.size();
    std::uniform_int_distribution<std::size_t> anyTemplate(0, templates - 1);
    // Entry 0 is the tagged root and gets no character. With three templates and five points, k =
    // 1 to 3 take charactersArray[0] to [2], and k = 4 and 5 each draw an index from 0 to 2.
    for (std::size_t k = 1; k < characterTransforms.size(); ++k) {
        engine::GameObject* point = characterTransforms[k].get();
        if (!point) continue;
        animHandler = point->getComponent<AnimationHandlerOnStart>();
        const engine::Ref<engine::GameObject>& chosen =
            k <= templates ? charactersArray[k - 1] : charactersArray[anyTemplate(random_())];
        if (!chosen) {
            engine::log().error("CharacterSpawner: a character template of charactersArray is missing");
            continue;
        }
        engine::GameObject* character = engine::world().instantiate(*chosen, point->transform().position(),
                                                                    point->transform().rotation(), parent.get());
        if (auto* body = character->getComponent<engine::Rigidbody>()) body->isKinematic = true;
        engine::Animator* animator = character->getComponentInChildren<engine::Animator>(true);
        if (!animator) continue;
        characterArrayAnimator = animator;
        if (generalAnimator) animator->setController(generalAnimator);
        // A point without an AnimationHandlerOnStart gives 0. The integer is set after the
        // controller is assigned, so it goes to the one that will play it.
        int type = animHandler ? static_cast<int>(animHandler->animationType) : 0;
        animator->setInteger("Anim", type);
    }
}

void CharacterSpawner::DisableParentClone() {
    if (parent) parent->setActive(false);
}
