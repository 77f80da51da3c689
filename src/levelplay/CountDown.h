#pragma once
// The fight levels' clocks: a countdown of whole seconds before a round, after which timed scene
// events run, and the round's seconds counter, which runs scene actions when it reaches zero.
#include <vector>

#include "levelplay/GameController.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class CountDown : public engine::Component {
    TRELLIS_CLASS(CountDown)
public:
    static inline engine::Ref<CountDown> Instance;

    engine::Ref<engine::Text> CountDownTxt;
    int Count = 3;
    std::vector<GameplayEvent> OnFinish;
    int _count = 0;
    int timeLeft = 60;
    engine::Ref<engine::Text> Counter;
    engine::ActionList RoundFinish;
    engine::RoutineHandle routine;  // the running round counter

    void awake() override { Instance = this; }

    void StartCountDown();
    void StopCountDown() {}  // kept for scene bindings; the countdown can't be stopped
    void StartRound();
    void CounterRefresh();

private:
    engine::Routine countDownRoutine();
    engine::Routine roundRoutine();
};
