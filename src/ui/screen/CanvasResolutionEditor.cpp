#include "ui/screen/CanvasResolutionEditor.h"

#include "platform/widgets/Canvas.h"
#include "platform/runtime/Engine.h"
#include "ui/screen/CanvasResolutionMarker.h"

TRELLIS_REGISTER(CanvasResolutionEditor)
void CanvasResolutionEditor::bind(engine::ClassBuilder<CanvasResolutionEditor>& b) {
    b.field("sceneName", &CanvasResolutionEditor::sceneName).field("showLogs", &CanvasResolutionEditor::showLogs);
    b.op("checkCanvases", &CanvasResolutionEditor::checkCanvases);
}

void CanvasResolutionEditor::start() {
    // Another live check that isn't already on its way out: that one keeps reporting. Two that
    // start in the same frame leave exactly one, because the first to look marks itself destroyed.
    for (CanvasResolutionEditor* other : engine::world().findObjectsOfType<CanvasResolutionEditor>(true))
        if (other != this && !other->gameObject()->isDestroying()) {
            engine::world().destroy(gameObject());
            return;
        }
    engine::world().dontDestroyOnLoad(gameObject());
    // The scene manager keeps its listeners for the run; the weak reference makes a destroyed
    // check fall silent instead of dangling.
    engine::Ref<CanvasResolutionEditor> self(this);
    engine::scenes().onActiveSceneChanged([self](const std::string&, const std::string& next) {
        if (!self || !self->isActiveAndEnabled()) return;
        self->sceneName = next;
        self->checkCanvases();
    });
    startRoutine(checkAfterOneSecond());
}

engine::Routine CanvasResolutionEditor::checkAfterOneSecond() {
    co_await engine::WaitForSeconds{1};
    checkCanvases();
}

void CanvasResolutionEditor::checkCanvases() {
    if (!showLogs) return;
    engine::log().info("<color=green>Newly Loaded Scene is : " + sceneName + "</color>");
    for (engine::Canvas* canvas : engine::world().findObjectsOfType<engine::Canvas>(true)) {
        const engine::GameObject& o = *canvas->gameObject();
        if (!CanvasResolutionMarker::isMarked(o))
            engine::log().info("<color=yellow>Canvas Resolution Marker Not Found on </color> <color=red>" + o.name() +
                               "</color>");
    }
}
