#pragma once
// The full-screen black image that covers a level's opening; the level controller lifts it when
// play starts.
namespace ports {

class BlackScreen {
public:
    virtual void disableBlackScreenImage() = 0;

protected:
    ~BlackScreen() = default;
};

}  // namespace ports
