#pragma once
// A camera: what a view renders from. Headless it is its object's pose and what it would draw
// (`cullingMask`, a bit per layer; 0 draws nothing, -1 everything). The main camera is the first
// live camera on an object tagged "MainCamera".
//
// The current camera, the one a view is drawn through, is the live camera of the highest `depth`;
// among equal depths the one that went live in the latest frame, and among those the one whose
// object was made last. So switching a cut-scene's camera on (and the main camera off) hands it the view,
// and switching it off hands the view back, as the levels' scene actions do.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Camera : public Component {
    TRELLIS_CLASS(Camera)
public:
    static constexpr int kEverything = -1;
    int cullingMask = kEverything;
    float fieldOfView = 60;  // vertical, degrees
    float depth = 0;         // views of a higher depth are drawn over those of a lower one

    // Null when no live camera is tagged "MainCamera".
    static Camera* main();
    // Null when no camera is live.
    static Camera* current();

    void onEnable() override;
    // The frame in which the camera last went live.
    std::uint64_t liveSince() const { return liveSince_; }

    void SetCullingMask(int mask) { cullingMask = mask; }

private:
    std::uint64_t liveSince_ = 0;
};

}  // namespace engine
