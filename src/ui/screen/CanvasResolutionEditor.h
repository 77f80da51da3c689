#pragma once
// A developer check that every canvas carries the adaptation marker: it lives for the whole run,
// reports each newly opened scene and every canvas in it that would not be adapted. Only the
// first one survives; a later scene's copy destroys its own object at once.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class CanvasResolutionEditor : public engine::Component {
    TRELLIS_CLASS(CanvasResolutionEditor)
public:
    std::string sceneName = "MainMenu";  // the scene reported last
    bool showLogs = false;

    void start() override;
    // Logs the scene and the canvases without a marker (only when showLogs is set).
    void checkCanvases();

private:
    engine::Routine checkAfterOneSecond();
};
