/*
 * Turns taps into a per-frame meter: SpeedUp raises `isDancing` for a while, and update moves the
 * speed and both bars up or down by that flag, then passes the speed to the animator through
 * showSpeed. `isDanceFinished` is the end state: once set, update and SpeedUp return at once.
 * DanceFinish hands the result on to the DiscoHandler.
 */
#include "minigames/DanceHandler.h"

#include "minigames/DiscoHandler.h"
#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(DanceHandler)
void DanceHandler::bind(engine::ClassBuilder<DanceHandler>& b) {
    b.field("DanceAnim", &DanceHandler::DanceAnim)
        .field("ProgressBar", &DanceHandler::ProgressBar)
        .field("StaminaBar", &DanceHandler::StaminaBar)
        .field("OnDanceFinish", &DanceHandler::OnDanceFinish)
        .field("animSpeed", &DanceHandler::animSpeed)
        .field("maxAnim", &DanceHandler::maxAnim);
    b.op("SpeedUp", &DanceHandler::SpeedUp).op("SlowDown", &DanceHandler::SlowDown).op("DanceFinish", &DanceHandler::DanceFinish);
}

void DanceHandler::awake() {
    if (!Instance) Instance = this;
}

void DanceHandler::start() {
    // The meter's constants, whatever the scene or the constructor said.
    animSpeed = 0.1f;
    maxAnim = 2.5f;
    speed = 0;
    isDancing = false;
    isDanceFinished = false;
    if (ProgressBar) ProgressBar->setFillAmount(0);
}

void DanceHandler::SpeedUp() {
    if (isDanceFinished) return;
    isDancing = true;
    // The old timer must go first, or it would end the dance less than a second after the new tap.
    // With taps at 0 s and 0.6 s, dancing lasts until 1.6 s, not 1.0 s.
    stopRoutine(routine_);
    routine_ = startRoutine(stopAfterASecond());
}

engine::Routine DanceHandler::stopAfterASecond() {
    co_await engine::WaitForSeconds{1};
    isDancing = false;
}

void DanceHandler::showSpeed() {
    if (DanceAnim) DanceAnim->setFloat("Speed", speed);
    // Reached once per dance, since update returns early from the next frame on. The 0 replaces
    // the speed just set, so the dancer comes to rest.
    if (isDanceFinished) {
        if (DanceAnim) DanceAnim->setFloat("Speed", 0);
        OnDanceFinish.run();
    }
}

void DanceHandler::update() {
    if (isDanceFinished || !DanceAnim || !DanceAnim->gameObject()->activeInHierarchy()) return;
    const float dt = static_cast<float>(engine::time().deltaTime);
    // A missing bar reads as empty, so without a ProgressBar the dance can't finish.
    const auto fill = [](const engine::Ref<engine::Image>& bar) { return bar ? bar->fillAmount() : 0.f; };
    const auto add = [](const engine::Ref<engine::Image>& bar, float amount) {
        if (bar) bar->setFillAmount(bar->fillAmount() + amount);  // kept within 0..1 by the image
    };
    if (isDancing) {
        speed += animSpeed;  // per frame, not per second
        // Judged on the fill before this frame's filling: a bar filled in the last dancing frame
        // wins at the next tap.
        isDanceFinished = fill(ProgressBar) == 1;
        // From 1 it takes about fifteen frames at 0.1 each to pass 2.5 and start again from 1.
        if (speed > maxAnim) {
            speed = 1;
        } else if (speed <= 0.5f) {
            // The first frames from a standstill, up to 0.5, leave the bars alone. The finish test
            // above has been made already, so a win can still be reported from here.
            showSpeed();
            return;
        }
        add(StaminaBar, dt * 0.4f);
        // Tested after stamina's own step, so the frame that fills stamina also moves progress.
        // From empty, stamina takes 1 / 0.4 = 2.5 s and progress then about 11 s (1 / 0.09). The
        // exact comparison with 1 relies on the image capping its fill there.
        if (fill(StaminaBar) == 1) add(ProgressBar, dt * 0.09f);
    } else {
        speed -= animSpeed * dt;
        add(StaminaBar, -animSpeed * dt);
        if (speed < 0) speed = 0;
    }
    showSpeed();
}

void DanceHandler::DanceFinish() {
    if (!DiscoHandler::Instance) return;
    DiscoHandler& disco = *DiscoHandler::Instance;
    // With an end animation Win isn't called here; EndAnimation's OnComplete actions run after its
    // EndTime instead.
    if (disco.EndAnimation.HasAnim) disco.StartAnim(AnimType::End);
    else disco.Win();
}
