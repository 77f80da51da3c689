#pragma once
// Walks a character along one of several authored paths with the path follower on its object
// (engine::SplineFollower), driving its walk animation through its MovementController. A path is
// an object whose children, in order, are the path's points (their world positions when the path
// is given to the follower); the follower's speed is its own. Bind the follower's `onPathEnd` to
// reachedTarget (the follower itself must not loop: the walker restarts path 0 when `isLoop`).
//
// A path index the list doesn't have, or a follower already removed, is a logged error naming the
// object, and the walker stays as it is.
#include <vector>

#include "platform/animation/SplineFollower.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct SplineMoveDetails {
    engine::Ref<engine::GameObject> pathManager;
    engine::ActionList onEnd;  // at the end of this path
    static void bind(engine::RecordBuilder<SplineMoveDetails>& b);
};

class SplineMoveHandler : public engine::Component {
    TRELLIS_CLASS(SplineMoveHandler)
public:
    bool startOnAwake = true;
    bool stopWalkingOnReach = false;
    bool isLoop = false;
    bool isToControlAnim = true;
    bool isToDestroy = false;
    std::vector<SplineMoveDetails> splineMoveDetails;
    int currentIndex = 0;

    void start() override;
    void moveToPath(int index);
    void reachedTarget();

private:
    void walkAnimation(bool on);

    engine::Ref<engine::SplineFollower> follower_;
};
