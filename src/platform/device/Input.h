#pragma once
// Device input that components poll in their updates. The device back key (Escape on a desktop)
// reads as down during exactly one frame after it is pressed, as do the letter keys of a keyboard
// (the throw key K). A letter key may also be held: down in the first frame, held until released,
// up in the frame after the release; a tap (`pressKey`) is down and up in the same frame. The
// on-screen stick is a held state: it reads the same every frame until it is moved or released.
// The pointer's axes and the scroll wheel are what a mouse gives a developer tool.
#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Context.h"

namespace engine {

class Input {
public:
    void pressBack() { backPending_ = true; }
    bool backKeyDown() const { return backDown_; }

    // Letter keys, either case; anything else is no key and never reads as down.
    void pressKey(char letter) {
        keysPending_ |= keyBit(letter);
        upPending_ |= keyBit(letter);
    }
    void holdKey(char letter) {
        const unsigned b = keyBit(letter);
        if (!(held_ & b)) keysPending_ |= b;
        held_ |= b;
    }
    void releaseKey(char letter) {
        const unsigned b = keyBit(letter);
        if (held_ & b) upPending_ |= b;
        held_ &= ~b;
    }
    bool keyDown(char letter) const { return (keysDown_ & keyBit(letter)) != 0; }
    bool keyUp(char letter) const { return (keysUp_ & keyBit(letter)) != 0; }
    // Held now: down in this frame or not yet released.
    bool key(char letter) const { return ((held_ | keysDown_) & keyBit(letter)) != 0; }
    bool keyHeld(char letter) const { return (held_ & keyBit(letter)) != 0; }
    static bool isKey(char letter) { return keyBit(letter) != 0; }

    // The scroll wheel: turned by `amount` (notches, positive away from the user) during the next frame.
    void scroll(float amount) {
        if (std::isfinite(amount)) scrollPending_ += amount;
    }
    float scrollDelta() const { return scroll_; }

    // A mouse moved without a touch: the pointer moves `axis` a frame until `stopPointer`.
    // A mouse's axes count kAxisPerPixel for each pixel it moved in the frame, x to the right and
    // y up (the usual engines' default sensitivity), so a camera turns alike whether a script or a
    // real mouse moves it.
    static constexpr float kAxisPerPixel = 0.1f;
    // A frame's motion as a window reports it (pixels, y down) in the axes' units.
    static Vec2 axisOfMotion(float rightPixels, float downPixels) {
        return {rightPixels * kAxisPerPixel, -downPixels * kAxisPerPixel};
    }
    void movePointer(Vec2 axis) {
        if (!std::isfinite(axis.x) || !std::isfinite(axis.y)) return stopPointer();
        pointerAxis_ = axis;
    }
    void stopPointer() {
        if (!touching_) pointerAxis_ = {};
    }

    // The cursor held in the window (a developer tool's choice): the window hides it and keeps it
    // inside while it has the focus; headless it is only a state.
    void setCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool cursorLocked() const { return cursorLocked_; }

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
    // `axis` a frame, in the units of a mouse's axes (what look-around cameras read). Look-around
    // cameras read the axes only while a finger is down; a mouse moved alone moves them too.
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
        keysDown_ = keysPending_;
        keysPending_ = 0;
        keysUp_ = upPending_;
        upPending_ = 0;
        scroll_ = scrollPending_;
        scrollPending_ = 0;
    }

private:
    static unsigned keyBit(char letter) {
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        return letter >= 'A' && letter <= 'Z' ? 1u << (letter - 'A') : 0u;
    }

    unsigned keysPending_ = 0;
    unsigned keysDown_ = 0;
    unsigned upPending_ = 0;
    unsigned keysUp_ = 0;
    unsigned held_ = 0;
    float scrollPending_ = 0;
    float scroll_ = 0;
    bool cursorLocked_ = false;
    bool backPending_ = false;
    bool backDown_ = false;
    Vec2 stick_;
    bool touching_ = false;
    Vec2 pointerAxis_;
};

// The current engine's Input (made by the engine; valid while one exists).
inline Input& input() { return *Context::current()->find<Input>(); }

}  // namespace engine
