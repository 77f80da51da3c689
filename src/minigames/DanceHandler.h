#pragma once
// The dance meter: each tap keeps the dancer dancing for a second; while dancing, the dancer's
// "Speed" climbs 0.1 a frame (cycling between 1 and 2.5), stamina fills at 0.4 a second once the
// speed is above 0.5, and while stamina is full the progress bar fills at 0.09 a second. A full
// progress bar, seen in a dancing frame, wins once (OnDanceFinish). Idle, the dancer slows and
// stamina drains at 0.1 a second. The meter runs only while the dancer's object is active.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/widgets/Image.h"

class DanceHandler : public engine::Component {
    TRELLIS_CLASS(DanceHandler)
public:
    static inline engine::Ref<DanceHandler> Instance;

    engine::Ref<engine::Animator> DanceAnim;
    engine::Ref<engine::Image> ProgressBar;
    engine::Ref<engine::Image> StaminaBar;
    engine::ActionList OnDanceFinish;
    float animSpeed = 2;  // 0.1 from the first frame on
    float maxAnim = 1;    // 2.5 from the first frame on
    float speed = 0;
    bool isDancing = false;
    bool isDanceFinished = false;

    void awake() override;
    void start() override;
    void update() override;

    void SpeedUp();
    void SlowDown() { isDancing = false; }
    void DanceFinish();

private:
    engine::Routine stopAfterASecond();
    void showSpeed();
    engine::RoutineHandle routine_;
};
