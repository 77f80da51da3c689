/*
 * Climbs from the entering collider's object through its parents until one carries the player tag,
 * then latches `reached` and runs the actions. While no TagsDefiner exists or its tag is empty,
 * entries are ignored without using up the trigger.
 */
#include "levelplay/triggers/TargetTrigger.h"

#include "platform/core/GameObject.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(TargetTrigger)
void TargetTrigger::bind(engine::ClassBuilder<TargetTrigger>& b) {
    b.field("onReached", &TargetTrigger::onReached);
    b.op("ResetTrigger", &TargetTrigger::ResetTrigger);
}

void TargetTrigger::onTriggerEnter(engine::Collider& other) {
    if (reached || !TagsDefiner::Instance) return;
    const std::string& playerTag = TagsDefiner::Instance->playerTag;
    if (playerTag.empty()) return;
    // The player's collider may sit on a child of the tagged object.
    for (engine::GameObject* o = other.gameObject(); o; o = o->parent()) {
        if (!o->compareTag(playerTag)) continue;
        // Set before the actions run, so a ResetTrigger among them leaves the trigger armed.
        reached = true;
        onReached.run();
        return;
    }
}
