/*
 * Runs two one-second clocks as routines: the opening countdown, which hands its events to the
 * GameController, and the round counter, which runs its own actions at zero. The countdown refills
 * its count at each start, while the round goes on from timeLeft, so CounterRefresh() belongs
 * between rounds.
 */
#include "levelplay/CountDown.h"

#include <string>

#include "ports/FightHealthBar.h"
#include "ports/Port.h"

TRELLIS_REGISTER(CountDown)
void CountDown::bind(engine::ClassBuilder<CountDown>& b) {
    b.field("CountDownTxt", &CountDown::CountDownTxt)
        .field("Count", &CountDown::Count)
        .field("OnFinish", &CountDown::OnFinish)
        .field("timeLeft", &CountDown::timeLeft)
        .field("Counter", &CountDown::Counter)
        .field("RoundFinish", &CountDown::RoundFinish);
    b.op("StartCountDown", &CountDown::StartCountDown)
        .op("StopCountDown", &CountDown::StopCountDown)
        .op("StartRound", &CountDown::StartRound)
        .op("CounterRefresh", &CountDown::CounterRefresh);
}

void CountDown::StartCountDown() {
    if (CountDownTxt) CountDownTxt->gameObject()->setActive(true);
    _count = Count;
    startRoutine(countDownRoutine());
}

engine::Routine CountDown::countDownRoutine() {
    // Counting down to zero: a negative start would otherwise count away from it for ever.
    while (_count > 0) {
        if (CountDownTxt) CountDownTxt->SetText(std::to_string(_count));
        co_await engine::WaitForSeconds{1};
        --_count;
    }
    // With Count 3 the text shows 3, 2, 1 and the events are handed over at 3 s. The health bars
    // follow at 4 s, whether or not the events' own waits are over.
    if (GameController::Instance) GameController::Instance->InvokeGameEvent(OnFinish);
    co_await engine::WaitForSeconds{1};
    if (auto* health = ports::get<ports::FightHealthBar>()) health->HealthBar();
}

void CountDown::StartRound() {
    if (Counter) Counter->gameObject()->setActive(true);
    routine = startRoutine(roundRoutine());
}

engine::Routine CountDown::roundRoutine() {
    while (timeLeft > 0) {
        if (Counter) Counter->SetText(std::to_string(timeLeft));
        co_await engine::WaitForSeconds{1};
        --timeLeft;
    }
    RoundFinish.run();
}

void CountDown::CounterRefresh() {
    if (Counter) Counter->gameObject()->setActive(false);
    timeLeft = 60;
    // Stopping the routine also keeps RoundFinish from running for a round cut short.
    if (routine) stopRoutine(routine);
    routine = {};
}
