#pragma once
// The loading scene between the shell's scenes. The caller writes the target's name to
// "SceneToLoad" and opens this scene; it waits, asks the ad facade for an interstitial at fixed
// moments (when there is one), and opens the target. Launched as the start-up loading scene it
// runs the older flow's first-run initialisation and always goes on to the main menu.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class LoadingManager : public engine::Component {
    TRELLIS_CLASS(LoadingManager)
public:
    engine::Ref<engine::GameObject> loadingScreen;  // shown while a background load runs
    engine::Ref<engine::Slider> slider;             // progress bar 0..1
    engine::Ref<engine::Text> loadingPercentage;    // carried; not written
    bool showLoadingText = false;
    engine::Ref<engine::GameObject> loadingText;    // the fixed loading caption

    void start() override;
    // Loads the given scene instead of the stored one; bound to scene controls.
    void LoadScene(std::string sceneName);

private:
    engine::Routine loadRoutine(std::string target);
    engine::Routine loadInBackground(std::string target);
    void hideProgressAndShowCaption();
};

}  // namespace Trellis
