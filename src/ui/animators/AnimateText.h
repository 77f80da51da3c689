#pragma once
// A floating text that rises and fades out (coin changes: "+30", "-100"). Disabling the object
// puts it back where and as opaque as it was at first use, so every show starts alike.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class AnimateText : public engine::Component {
    TRELLIS_CLASS(AnimateText)
public:
    static constexpr double kStep = 0.02;  // game seconds between steps of the rise

    engine::Ref<engine::Text> txt;  // found on the same object at first use
    float moveSpeed = 100;          // local units per second, upward
    float alphaValue = 1;           // current opacity

    void showAnimatedText(std::string animatedString);
    void onDisable() override;

private:
    void firstUse();
    engine::Routine riseAndFade();

    bool initialised_ = false;
    float startAlpha_ = 1;
    engine::Vec3 startPosition_;
};

}  // namespace Trellis
