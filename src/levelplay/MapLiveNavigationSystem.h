#pragma once
// The guide line from the player to the current target, along a path on the navigation mesh.
// The level controller says which target, whether the line is wanted and whom it starts from
// (`player`: the vehicle it placed); the line hides itself while the player is within
// `hideDistance` of the target. The path is recomputed at most once per second of game time.
#include <vector>

#include "platform/core/Component.h"
#include "platform/widgets/LineRenderer.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

class MapLiveNavigationSystem final : public engine::Component {
    TRELLIS_CLASS(MapLiveNavigationSystem)
public:
    bool istoShowHelp = false;
    engine::Ref<engine::GameObject> target;
    float hideDistance = 10;
    float YPos = 0;  // height of the line: the player's + 0.08
    float elapsed = 1;  // since the last path; starts at 1 so the first visible frame computes one
    std::vector<engine::Vec3> corners;
    engine::Ref<engine::LineRenderer> lr;
    engine::Ref<engine::GameObject> player;  // set by the level controller; none: no line
    bool isInRange = false;

    void start() override;
    void update() override;

    void setTarget(engine::GameObject* targetTransform) { target = targetTransform; }
    void setMapHelp(bool boolean);

private:
    void setLineEnabled(bool on);
};
