#pragma once
// Benchmarks that time a frame of play open the gameplay scene the way a player arrives: the level
// chosen, the scene's first frame run, the objective screen accepted.
#include <string>

#include "BenchEngine.h"
#include "platform/widgets/Button.h"

namespace bench {

// False with `why` set when the level can't be reached.
inline bool openLevel(BenchEngine& e, int level, std::string& why) {
    e.engine().prefs().setInt("SelectedLevel", level);
    if (!e.engine().scenes().openNow("GamePlay")) return why = "GamePlay did not open", false;
    e.driver().step();  // the level controller's start switches the unplayed levels off
    engine::GameObject* ok = e.world().find("ObjectiveCanvas/ObjectiveScreen/OkButton");
    auto* button = ok ? ok->getComponent<engine::Button>() : nullptr;
    if (!button || !button->press()) return why = "the objective's OK button could not be pressed", false;
    return true;
}

}  // namespace bench
