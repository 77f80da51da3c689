/*
 * Turns entry into a listed animation state into a delayed hit, with the object's tag deciding
 * which component carries it out. The delay is handed on to that component, not timed here.
 */
#include "characters/OnExitEvent.h"

#include <algorithm>

#include "characters/PlayerFightController.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "platform/core/GameObject.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(OnExitEvent)
void OnExitEvent::bind(engine::ClassBuilder<OnExitEvent>& b) { b.field("states", &OnExitEvent::states); }

void OnExitEvent::onAnimatorStateEnter(const engine::AnimatorStateChange& change) {
    if (!isActiveAndEnabled() || std::find(states.begin(), states.end(), change.to) == states.end()) return;
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags) return;
    engine::GameObject* self = gameObject();
    // An empty tag setting is skipped, never compared. The player's tag is tested first, so an
    // object gets at most one of the two attacks.
    if (!tags->playerTag.empty() && self->compareTag(tags->playerTag)) {
        if (auto* player = self->getComponent<PlayerFightController>()) player->attack(kHitDelay);
    } else if ((!tags->enemyTag.empty() && self->compareTag(tags->enemyTag)) ||
               (!tags->guardTag.empty() && self->compareTag(tags->guardTag))) {
        if (auto* chaser = self->getComponent<ThirdPersonNavMeshFollow>()) chaser->hitTarget(kHitDelay);
    }
}
