/*
 * Polls the back key every frame and answers it with a scene load.
 */
#include "ui/dialogs/SceneExit.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(SceneExit)
void SceneExit::bind(engine::ClassBuilder<SceneExit>&) {}

void SceneExit::update() {
    if (engine::input().backKeyDown()) engine::scenes().loadScene("SchoolSceneMenu");
}
