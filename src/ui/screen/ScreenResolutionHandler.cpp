/*
 * Picks one match value from the screen's width to height ratio and writes it to the scalers of
 * marked canvases. Nothing is written when the ratio calls for no change.
 */
#include "ui/screen/ScreenResolutionHandler.h"

#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasScaler.h"
#include "platform/runtime/Engine.h"
#include "platform/device/Screen.h"
#include "ui/screen/CanvasResolutionMarker.h"

TRELLIS_REGISTER(ScreenResolutionHandler)
void ScreenResolutionHandler::bind(engine::ClassBuilder<ScreenResolutionHandler>&) {}

std::optional<float> ScreenResolutionHandler::matchFor(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const double ratio = static_cast<double>(width) / height;
    // 2400x1080 is about 2.22 and gives 1; 1920x1080 is about 1.78 and gives 0.8; 1280x800 is 1.6
    // and gives nothing. Exactly 2:1 gives 0.8.
    if (ratio > 2) return 1.0f;
    if (ratio > 1.7) return 0.8f;
    return std::nullopt;
}

void ScreenResolutionHandler::adaptMarkedCanvases() {
    const std::optional<float> match = matchFor(engine::Screen::width(), engine::Screen::height());
    if (!match) return;
    for (engine::CanvasScaler* scaler : engine::world().findObjectsOfType<engine::CanvasScaler>(true)) {
        const engine::GameObject& o = *scaler->gameObject();
        if (o.getComponent<engine::Canvas>() && CanvasResolutionMarker::isMarked(o)) scaler->matchWidthOrHeight = *match;
    }
}
