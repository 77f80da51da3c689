#pragma once
// The opening camera tour of a level: the tour camera moves from stop to stop (start to end pose,
// progress per frame), each stop followed by a black-out fade; at the end, or on skip, the scene
// actions that end the opening run. Captions (showDialoge, bound to timeline or animation events)
// are typed into their box by the typewriter.
//
// It plays only for the level `tourLevel` (0 unless the scene says otherwise); for any other
// level it does nothing and the main camera stays on.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"
#include "shell/animators/Typer.h"

struct CameraProps {
    std::string description;
    engine::Ref<engine::GameObject> startingCamTransform;
    engine::Ref<engine::GameObject> endingCamTransform;
    float camMovingSpeed = 0;  // progress per frame; 0: the default
    float timeAfterBlackOutDisplay = 3;
    float timeForNextIndex = 0;
    static void bind(engine::RecordBuilder<CameraProps>& b);
};

class StartingAnimHandler : public engine::Component {
    TRELLIS_CLASS(StartingAnimHandler)
public:
    float defaultMovingSpeed = 0.01f;
    std::vector<CameraProps> cameraProps;
    engine::ActionList eventAfterIndexs;
    std::vector<std::string> dialogeText;
    engine::Ref<engine::GameObject> dialogeBox;
    engine::Ref<engine::Text> textBox;
    engine::Ref<engine::GameObject> skipButton;
    engine::Ref<engine::GameObject> animationCamera;
    float applyingMovingSpeed = 0.01f;
    float speedOfCam = 0;
    bool isMoveCam = false;
    bool isSkip = false;
    int indexOfArray = 0;
    int tourLevel = 0;
    engine::Ref<Trellis::Typer> typer;  // types the captions; without one they are shown at once

    void start() override;
    void update() override;

    void skipButtonPressed();
    void showDialoge(int index);
    void blackOutScreen();

private:
    engine::Routine tourRoutine();
    void startMove(int index);
    bool skipOffered() const;
};
