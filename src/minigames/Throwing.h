#pragma once
// What both aiming games share: the aiming ray from the spawn point, the ball's launch and the
// player's throw trigger.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace throwing {

// The balls a game has launched and not yet lost, which its aiming ray sees through.
using Balls = std::vector<engine::Ref<engine::GameObject>>;

// The object the aiming ray from `spawn` along its forward direction meets within `range`, or null.
engine::GameObject* aim(engine::GameObject* spawn, float range, const Balls& inFlight);
// A copy of the ball template at the spawn point with its rotation, pushed along the spawn point's
// forward direction with a force of `speed` × 100 and destroyed `lifetime` seconds later; kept in
// `inFlight` (whose gone balls are dropped) until then.
void launch(engine::GameObject* ballTemplate, engine::GameObject* spawn, float speed, float lifetime, Balls& inFlight);
// Whether `object` has a rigid body and carries `tag` (an empty tag matches nothing).
bool isBodyTagged(const engine::GameObject* object, const std::string& tag);
// The player of the open level: the object with the tag table's player tag.
engine::GameObject* findPlayer();
void fireTrigger(engine::GameObject* object, const std::string& trigger);
void playClip(const engine::AudioClip* clip);
// True once per press of the keyboard's throw key (K).
bool throwKeyDown();

}  // namespace throwing
