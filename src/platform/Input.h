#pragma once
// Device input that components poll in their updates. The device back key (Escape on a desktop)
// reads as down during exactly one frame after it is pressed.
namespace engine {

class Input {
public:
    void pressBack() { backPending_ = true; }
    bool backKeyDown() const { return backDown_; }
    // Called by the engine at the start of every frame.
    void beginFrame() {
        backDown_ = backPending_;
        backPending_ = false;
    }

private:
    bool backPending_ = false;
    bool backDown_ = false;
};

}  // namespace engine
