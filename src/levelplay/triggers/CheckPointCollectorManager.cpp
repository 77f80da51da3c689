#include "levelplay/triggers/CheckPointCollectorManager.h"

#include <string>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Trellis::Utilities {

TRELLIS_REGISTER(CheckPointCollectorManager)
void CheckPointCollectorManager::bind(engine::ClassBuilder<CheckPointCollectorManager>& b) {
    b.field("checkpoints", &CheckPointCollectorManager::checkpoints)
        .field("checkPointCountTextTag", &CheckPointCollectorManager::checkPointCountTextTag)
        .field("lastCheckPointCompletionEvent", &CheckPointCollectorManager::lastCheckPointCompletionEvent)
        .field("checkPointCountText", &CheckPointCollectorManager::checkPointCountText)
        .field("currentCheckPoint", &CheckPointCollectorManager::currentCheckPoint);
    b.op("CheckpointCovered", &CheckPointCollectorManager::CheckpointCovered);
}

void CheckPointCollectorManager::start() {
    checkpoints.clear();
    for (engine::GameObject* child : gameObject()->children()) checkpoints.push_back(child);
    for (const auto& c : checkpoints) c->setActive(false);
    setCurrentActive(true);
    showCount();
}

void CheckPointCollectorManager::setCurrentActive(bool on) {
    // A scene index outside the chain switches nothing rather than reading past it.
    if (currentCheckPoint >= 0 && currentCheckPoint < static_cast<int>(checkpoints.size()) &&
        checkpoints[static_cast<std::size_t>(currentCheckPoint)])
        checkpoints[static_cast<std::size_t>(currentCheckPoint)]->setActive(on);
}

void CheckPointCollectorManager::CheckpointCovered() {
    setCurrentActive(false);
    if (currentCheckPoint + 1 < static_cast<int>(checkpoints.size())) {
        ++currentCheckPoint;
        setCurrentActive(true);
    } else {
        lastCheckPointCompletionEvent.run();
    }
    showCount();
}

void CheckPointCollectorManager::showCount() {
    // The counter's canvas may still be off at the chain's start (a level shows it when play
    // begins), and a tag search sees only active objects: look again until it is found.
    if (!checkPointCountText && !checkPointCountTextTag.empty())
        if (engine::GameObject* o = engine::world().findWithTag(checkPointCountTextTag))
            checkPointCountText = o->getComponent<engine::Text>();
    if (checkPointCountText)
        checkPointCountText->SetText(std::to_string(currentCheckPoint) + " / " + std::to_string(checkpoints.size()));
}

}  // namespace Trellis::Utilities
