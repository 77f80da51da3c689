#pragma once
// The disco scene: the dance's clock, the music, the start and end sequences, the outcome and the
// scene's buttons. A win pays `Reward` into the older flow's coin total and completes the level
// through the level controller; the clock running out fails it. Either way the time scale is 0
// afterwards. The first handler created keeps Instance.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

enum class AnimType { Start = 0, End = 1 };
TRELLIS_ENUM(AnimType, "Start", "End")

struct Anim {
    bool HasAnim = false;
    AnimType Type = AnimType::Start;  // descriptive only
    float StartTime = 0;
    engine::ActionList OnStart;
    std::vector<engine::Ref<engine::GameObject>> ObjectsToDisable;
    std::vector<engine::Ref<engine::GameObject>> ObjectsToEnable;
    float EndTime = 0;
    engine::ActionList OnComplete;
    static void bind(engine::RecordBuilder<Anim>& b);
};

class DiscoHandler : public engine::Component {
    TRELLIS_CLASS(DiscoHandler)
public:
    static inline engine::Ref<DiscoHandler> Instance;

    int Reward = 0;
    Anim StartAnimation;
    Anim EndAnimation;
    engine::Ref<engine::GameObject> PausePanel;
    engine::Ref<engine::AudioSource> Source;
    engine::AudioClip* Clip = nullptr;
    float TotalTime = 0;
    engine::Ref<engine::Text> TimeText;
    engine::ActionList OnTimeFinish;
    bool TimerOn = false;
    float currentTime = 0;

    void awake() override;
    void start() override;
    void update() override;

    void StartAnim(AnimType type);
    void EndAnim(AnimType type);
    void StartStopTimer(bool value) { TimerOn = value; }
    void Win();
    void Lose();
    void HomeBtnClick();
    void NextBtnClick();
    void ReplayBtnClick();
    void PauseBtnClick();
    void ResumeBtnClick();

    // "MM:SS" of whole seconds, truncated (75.9 s is "01:15").
    static std::string clockText(float seconds);

private:
    engine::Routine after(float seconds, const engine::ActionList* actions);
    void startAnimOp(int type) { StartAnim(static_cast<AnimType>(type)); }
    void endAnimOp(int type) { EndAnim(static_cast<AnimType>(type)); }
};
