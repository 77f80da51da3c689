#pragma once
// A parking spot: while a collider with `comparingTag` stays inside, every physics step adds
// `fillingSpeed` to the image's fill (250 steps, 5 s, at the default); a full image runs
// ParkingCompleteEvent once. Leaving hides the image and, with imageBackToStartWhenExit, drains
// it to 0.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Image.h"

namespace Trellis::Utilities {

class ParkingHandler : public engine::Component {
    TRELLIS_CLASS(ParkingHandler)
public:
    std::string comparingTag;
    float fillingSpeed = 0.004f;
    engine::Ref<engine::Image> parkingImage;
    bool imageBackToStartWhenExit = false;
    engine::ActionList ParkingCompleteEvent;
    bool isTrigger = false;
    bool isFillingComplete = false;

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    bool counts(engine::Collider& other) const;
    bool usable_ = false;
};

}  // namespace Trellis::Utilities
