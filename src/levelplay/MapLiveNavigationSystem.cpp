/*
 * Decides on each frame whether the guide line is drawn, hides it when the straight distance to
 * the target is small enough, and otherwise refreshes the path about once a second. The corners
 * and the elapsed time carry over between frames.
 */
#include "levelplay/MapLiveNavigationSystem.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(MapLiveNavigationSystem)
void MapLiveNavigationSystem::bind(engine::ClassBuilder<MapLiveNavigationSystem>& b) {
    b.field("istoShowHelp", &MapLiveNavigationSystem::istoShowHelp)
        .field("target", &MapLiveNavigationSystem::target)
        .field("hideDistance", &MapLiveNavigationSystem::hideDistance);
    b.op("setTarget", &MapLiveNavigationSystem::setTarget).op("setMapHelp", &MapLiveNavigationSystem::setMapHelp);
}

void MapLiveNavigationSystem::start() {
    corners.clear();
    elapsed = 1;
    lr = gameObject()->getComponent<engine::LineRenderer>();
}

void MapLiveNavigationSystem::setLineEnabled(bool on) {
    if (lr && lr->enabled() != on) lr->setEnabled(on);
}

void MapLiveNavigationSystem::setMapHelp(bool boolean) { setLineEnabled(boolean); }

void MapLiveNavigationSystem::update() {
    if (!istoShowHelp) {
        setLineEnabled(false);
        return;
    }
    // An inactive (or missing) target freezes the line as it is.
    if (!target || !target->activeInHierarchy() || !player) return;
    setLineEnabled(true);

    const engine::Vec3 playerPos = player->transform().position();
    const engine::Vec3 targetPos = target->transform().position();
    if ((targetPos - playerPos).length() <= hideDistance) {
        isInRange = true;
        setLineEnabled(false);
        return;
    }
    isInRange = false;
    YPos = playerPos.y + 0.08f;
    // Reached only while the line is shown, so the clock stands still in range or with help off.
    elapsed += static_cast<float>(engine::time().deltaTime);
    if (elapsed > 1) {
        // Taking 1 off keeps the remainder: 1.03 leaves 0.03.
        elapsed -= 1;
        // No path leaves no corners: the line then shows nothing.
        engine::navigation().calculatePath(playerPos, targetPos, corners);
        // Written as i + 1 < size() so that an empty path runs no pass; size() - 1 would wrap
        // around.
        for (std::size_t i = 0; i + 1 < corners.size(); ++i) corners[i].y = YPos;
        if (lr) lr->setPositions(corners);
    }
    if (lr) lr->setPositionCount(static_cast<int>(corners.size()));
}
