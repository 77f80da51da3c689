/*
 * Looks once a second until the banner controller exists and has data, asks it for banners at the
 * chosen position, and ends once it reports them showing, which is also what lets destruction hide
 * them again.
 */
#include "promotion/CustomBannerPromoPlacement.h"

#include "promotion/CrossPromoCustomBannerController.h"

TRELLIS_REGISTER(CustomBannerPromoPlacement)
void CustomBannerPromoPlacement::bind(engine::ClassBuilder<CustomBannerPromoPlacement>& b) {
    b.field("position", &CustomBannerPromoPlacement::position).field("fullWidth", &CustomBannerPromoPlacement::fullWidth);
}

void CustomBannerPromoPlacement::start() { startRoutine(showWhenReady()); }

engine::Routine CustomBannerPromoPlacement::showWhenReady() {
    // Looked at once a second of real time (the lists and pictures may still be on their way).
    for (;;) {
        auto* controller = CrossPromoCustomBannerController::Instance.get();
        if (controller && controller->HaveData()) {
            const int at = static_cast<int>(position);
            if (fullWidth) controller->showSmartBannerAlternativesPromo(at);
            else controller->showStdBannerPromo(at);
            // The request may leave nothing on screen, so the loop ends only on the controller's
            // own answer and otherwise asks again a second later.
            shown_ = controller->isShowingCustomBannerPromo();
            if (shown_) co_return;
        }
        co_await engine::WaitForSecondsRealtime{1};
    }
}

void CustomBannerPromoPlacement::onDestroy() {
    if (!shown_) return;
    if (auto* controller = CrossPromoCustomBannerController::Instance.get()) controller->HideCrossPromotion();
}
