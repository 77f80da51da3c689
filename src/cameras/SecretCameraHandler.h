#pragma once
// The surveillance-camera situation of a level, on the player. The player's secret action (the
// animator bool `touchBool`, started by AttachBooltrue and held 2 s of game time) done inside a
// camera's field of view — a trigger volume tagged with the camera tag, a child of the camera —
// catches the player once: the alarm sounds and lights, every sweeping camera under
// `camerasParent` stops, that camera's light turns red, and at the end of the action the capturing
// guard is sent. Not caught, the end of the action gives the interface and the context button
// back. setAlertCamera shows the alert camera for 5 s of game time.
#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"

class SecretCameraHandler : public engine::Component {
    TRELLIS_CLASS(SecretCameraHandler)
public:
    static inline engine::Ref<SecretCameraHandler> Instance;
    static constexpr float kActionSeconds = 2;
    static constexpr float kAlertSeconds = 5;
    static constexpr float kAnimatorDestroyDelay = 0.1f;
    static constexpr int kActionSound = 6;  // entry of the level's voice-line sequences
    static constexpr int kAlertDialogue = 5;

    std::string touchBool;
    engine::Ref<engine::GameObject> AlarmLight;
    engine::Ref<engine::GameObject> alertSound;
    engine::Ref<engine::GameObject> camAlert;
    engine::Ref<engine::GameObject> alertTrigger;
    engine::Ref<engine::GameObject> camerasParent;
    bool isCaught = false;
    bool isFunctionCalled = false;
    engine::Ref<engine::Animator> playerAnimator;

    void awake() override { Instance = this; }
    void start() override;
    void onTriggerStay(engine::Collider& other) override;

    void AttachBooltrue();
    void setAlertCamera();
    void alertCamOff();

    // The secret action is running (touchBool is true on the player's animator).
    bool acting() const;

private:
    void caught(engine::GameObject& cameraObject);
    engine::Routine endActionAfter(float seconds);
    engine::Routine alertOffAfter(float seconds);
    void setMainCamera(bool on);

    engine::RoutineHandle action_;
    engine::RoutineHandle alert_;
};
