/*
 * Keeps one object's active state in step with the Animator's current state name, checked in each
 * lateUpdate().
 */
#include "ui/animators/AnimatorStateView.h"

#include <algorithm>

#include "platform/animation/Animator.h"

TRELLIS_REGISTER(AnimatorStateView)
void AnimatorStateView::bind(engine::ClassBuilder<AnimatorStateView>& b) {
    b.field("view", &AnimatorStateView::view).field("visibleStates", &AnimatorStateView::visibleStates);
}

void AnimatorStateView::lateUpdate() {
    if (!view) return;
    const auto* animator = gameObject()->getComponent<engine::Animator>();
    // Without an Animator the name is empty and matches no named state, so the view is hidden.
    const std::string_view state = animator ? animator->currentStateName() : std::string_view{};
    const bool visible = std::find(visibleStates.begin(), visibleStates.end(), state) != visibleStates.end();
    // Sets the flag only when it changes.
    if (view->activeSelf() != visible) view->setActive(visible);
}
