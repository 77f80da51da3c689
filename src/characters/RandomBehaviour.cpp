#include "characters/RandomBehaviour.h"

#include <algorithm>
#include <functional>

#include "characters/PlayerFightController.h"
#include "platform/core/GameObject.h"
#include "platform/device/Application.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(RandomBehaviour)
void RandomBehaviour::bind(engine::ClassBuilder<RandomBehaviour>& b) {
    b.field("stateMachine", &RandomBehaviour::stateMachine)
        .field("parameter", &RandomBehaviour::parameter)
        .field("range", &RandomBehaviour::range);
    b.getter("lastDrawn", &RandomBehaviour::lastDrawn);
}

// Headless, each behaviour's sequence is fixed by its object's path, so a crowd of them still
// differs from one character to the next.
void RandomBehaviour::awake() {
    const auto seed = static_cast<unsigned>(std::hash<std::string>{}(gameObject()->path()) ^ 20261224u);
    random_.seed(engine::app().headless() ? seed : std::random_device{}());
}

bool RandomBehaviour::inMachine(std::string_view state) const {
    return !stateMachine.empty() && state.size() > stateMachine.size() && state.starts_with(stateMachine) &&
           state[stateMachine.size()] == '/';
}

// Enter is told after the exit of the state left, so `from` tells a move inside the machine
// (no new draw) from an entry.
void RandomBehaviour::onAnimatorStateEnter(const engine::AnimatorStateChange& change) {
    if (!isActiveAndEnabled() || !inMachine(change.to) || inMachine(change.from)) return;
    std::uniform_int_distribution<int> variant(1, std::max(1, range));
    lastDrawn_ = variant(random_);
    change.animator.setInteger(parameter, lastDrawn_);
}

void RandomBehaviour::onAnimatorStateExit(const engine::AnimatorStateChange& change) {
    if (!isActiveAndEnabled() || !inMachine(change.from) || inMachine(change.to)) return;
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags || tags->playerTag.empty() || !gameObject()->compareTag(tags->playerTag)) return;
    if (auto* player = gameObject()->getComponent<PlayerFightController>())
        change.animator.resetTrigger(player->attackTrigger);
}
