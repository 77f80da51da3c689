#pragma once
// What shows a run to a person: the window (`--window`) or the screenshot writer
// (`--screenshots DIR`). The runner knows only this interface; the window's code lives in a module
// that only the trellis executable links, so the tests and every headless run stay free of it.
#include <functional>
#include <memory>
#include <string>

#include "app/ScriptRunner.h"
#include "app/Session.h"

namespace engine {
class Engine;
}

namespace app {

class Presenter {
public:
    virtual ~Presenter() = default;
    // The screen size the game sees from the start (the window's, or --screen for screenshots).
    virtual engine::ScreenSize screenSize() const = 0;
    // After every frame the runner runs: draw, show, take the window's events.
    virtual void afterFrame() {}
    // A screen dump moment: a screenshot with --screenshots.
    virtual void screenMoment() {}
    // Without a script, in the window: a person plays until the window closes or the game quits;
    // their input runs as script commands (and is recorded with --record).
    virtual Outcome play(ScriptRunner& runner) = 0;
};

}  // namespace app
