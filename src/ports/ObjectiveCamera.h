#pragma once
// The level's objective camera and its preset views, provided by the CameraPositionController:
// the player's animations ask for a view by index and give the main camera back.
namespace ports {

class ObjectiveCamera {
public:
    virtual void setCameraPosition(int index) = 0;
    virtual void turnOffCamera() = 0;

protected:
    ~ObjectiveCamera() = default;
};

}  // namespace ports
