#pragma once
// What an animated panel shows, headless: `view` is active exactly while the Animator on this object
// is in one of `visibleStates` (base layer). A pop-up whose state machine slides it in and out is
// seen, and pressed, only while it is in.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class AnimatorStateView : public engine::Component {
    TRELLIS_CLASS(AnimatorStateView)
public:
    engine::Ref<engine::GameObject> view;
    std::vector<std::string> visibleStates;

    void lateUpdate() override;
};
