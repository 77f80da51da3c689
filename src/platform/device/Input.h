#pragma once
// Device input that components poll in their updates. The device back key (Escape on a desktop)
// reads as down during exactly one frame after it is pressed. The on-screen stick is a held state:
// it reads the same every frame until it is moved or released.
#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Context.h"

namespace engine {

class Input {
public:
    void pressBack() { backPending_ = true; }
    bool backKeyDown() const { return backDown_; }

    // Where the player holds the stick: x to the right, y away from the player. A stick is round:
    // held beyond its rim it reads at the rim in the same direction. Not-a-number reads as released.
    void setStick(Vec2 direction) {
        if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) return releaseStick();
        const float length = std::hypot(direction.x, direction.y);
        stick_ = length > 1 ? Vec2{direction.x / length, direction.y / length} : direction;
    }
    void releaseStick() { stick_ = {}; }
    Vec2 stick() const { return stick_; }

    // A finger dragged on the screen (headless, one at most): while it is down, the pointer moves
    // `axis` a frame, in the units of a mouse's axes (what look-around cameras read).
    void setTouch(Vec2 axis) {
        if (!std::isfinite(axis.x) || !std::isfinite(axis.y)) return releaseTouch();
        touching_ = true;
        pointerAxis_ = axis;
    }
    void releaseTouch() {
        touching_ = false;
        pointerAxis_ = {};
    }
    int touchCount() const { return touching_ ? 1 : 0; }
    Vec2 pointerAxis() const { return pointerAxis_; }

    // Called by the engine at the start of every frame.
    void beginFrame() {
        backDown_ = backPending_;
        backPending_ = false;
    }

private:
    bool backPending_ = false;
    bool backDown_ = false;
    Vec2 stick_;
    bool touching_ = false;
    Vec2 pointerAxis_;
};

// The current engine's Input (made by the engine; valid while one exists).
inline Input& input() { return *Context::current()->find<Input>(); }

}  // namespace engine
