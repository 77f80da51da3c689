/*
 * Watches two keys each frame to change the engine's time scale; if both go down in one frame, the
 * return to 1 wins.
 */
#include "levelplay/openings/TimeScalePractice.h"

#include "platform/device/Input.h"
#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(TimeScalePractice)
void TimeScalePractice::bind(engine::ClassBuilder<TimeScalePractice>&) {}

void TimeScalePractice::update() {
    const engine::Input& input = engine::input();
    engine::Engine& e = engine::engine();
    if (input.keyDown('U')) e.setTimeScale(e.time().timeScale * 4);
    if (input.keyDown('I')) e.setTimeScale(1);
}
