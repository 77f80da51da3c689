/*
 * Runs a disco level from its opening animation through a countdown to the outcome and the buttons
 * that leave it. start sets the state up, update counts `currentTime` down while `TimerOn` is set,
 * and Win or Lose stops both the timer and the time scale. Animations are object switches followed
 * by a delayed action list. Progress is kept in prefs, which Win and NextBtnClick write before the
 * next scene loads.
 */
#include "minigames/DiscoHandler.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "platform/runtime/Engine.h"
#include "ports/LevelOutcome.h"
#include "ports/Port.h"
#include "shell/settings/GameConstants.h"
#include "shell/settings/PrefKey.h"

void Anim::bind(engine::RecordBuilder<Anim>& b) {
    b.field("HasAnim", &Anim::HasAnim)
        .field("Type", &Anim::Type)
        .field("StartTime", &Anim::StartTime)
        .field("OnStart", &Anim::OnStart)
        .field("ObjectsToDisable", &Anim::ObjectsToDisable)
        .field("ObjectsToEnable", &Anim::ObjectsToEnable)
        .field("EndTime", &Anim::EndTime)
        .field("OnComplete", &Anim::OnComplete);
}

TRELLIS_REGISTER(DiscoHandler)
void DiscoHandler::bind(engine::ClassBuilder<DiscoHandler>& b) {
    b.field("Reward", &DiscoHandler::Reward)
        .field("StartAnimation", &DiscoHandler::StartAnimation)
        .field("EndAnimation", &DiscoHandler::EndAnimation)
        .field("PausePanel", &DiscoHandler::PausePanel)
        .field("Source", &DiscoHandler::Source)
        .field("Clip", &DiscoHandler::Clip)
        .field("TotalTime", &DiscoHandler::TotalTime)
        .field("TimeText", &DiscoHandler::TimeText)
        .field("OnTimeFinish", &DiscoHandler::OnTimeFinish)
        .field("TimerOn", &DiscoHandler::TimerOn);
    b.op("StartAnim", &DiscoHandler::startAnimOp)
        .op("EndAnim", &DiscoHandler::endAnimOp)
        .op("StartStopTimer", &DiscoHandler::StartStopTimer)
        .op("Win", &DiscoHandler::Win)
        .op("Lose", &DiscoHandler::Lose)
        .op("HomeBtnClick", &DiscoHandler::HomeBtnClick)
        .op("NextBtnClick", &DiscoHandler::NextBtnClick)
        .op("ReplayBtnClick", &DiscoHandler::ReplayBtnClick)
        .op("PauseBtnClick", &DiscoHandler::PauseBtnClick)
        .op("ResumeBtnClick", &DiscoHandler::ResumeBtnClick);
}

namespace {
void setTimeScale(float scale) { engine::engine().setTimeScale(scale); }
void switchObjects(const std::vector<engine::Ref<engine::GameObject>>& objects, bool on) {
    for (const auto& o : objects)
        if (o) o->setActive(on);
}
}  // namespace

std::string DiscoHandler::clockText(float seconds) {
    const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

void DiscoHandler::awake() {
    if (!Instance) Instance = this;
}

void DiscoHandler::start() {
    setTimeScale(1);
    if (StartAnimation.HasAnim) StartAnim(AnimType::Start);
    if (Trellis::readPref(GameConstants::Music) == 1 && Source) {
        Source->clip = Clip;
        Source->play();
    }
    // The countdown begins stopped, whatever the scene set for TimerOn, and full; it has to be
    // switched on later.
    TimerOn = false;
    currentTime = TotalTime;
}

void DiscoHandler::update() {
    if (TimerOn) {
        // Time runs out in two frames: with 0.01 s left and a 0.016 s frame, the first takes it to
        // -0.006, which the clock shows as 00:00, and the next sets it to 0 and runs the actions.
        if (currentTime > 0) {
            currentTime -= static_cast<float>(engine::time().deltaTime);
        } else {
            // Cleared before the actions run, so they run once per countdown and a timer they
            // switch on stays on.
            TimerOn = false;
            currentTime = 0;
            OnTimeFinish.run();
        }
    }
    if (TimeText) TimeText->text = clockText(currentTime);
}

// `actions` must outlive the wait. The callers pass lists held in this component's own Anim
// members, so they live as long as the component its routines run on.
engine::Routine DiscoHandler::after(float seconds, const engine::ActionList* actions) {
    co_await engine::WaitForSeconds{seconds};
    actions->run();
}

// HasAnim isn't tested here; start and DanceHandler::DanceFinish look at it before they call.
void DiscoHandler::StartAnim(AnimType type) {
    const Anim& anim = type == AnimType::Start ? StartAnimation : EndAnimation;
    // Disabling goes first, so an object in both lists ends up active.
    switchObjects(anim.ObjectsToDisable, false);
    switchObjects(anim.ObjectsToEnable, true);
    if (type == AnimType::Start) startRoutine(after(anim.StartTime, &anim.OnStart));
    else startRoutine(after(anim.EndTime, &anim.OnComplete));
}

// For the opening animation this undoes StartAnim's switches, then runs OnComplete after EndTime.
// For the end animation it is the same as StartAnim, whose End branch already uses EndTime and
// OnComplete.
void DiscoHandler::EndAnim(AnimType type) {
    if (type == AnimType::End) return StartAnim(AnimType::End);
    switchObjects(StartAnimation.ObjectsToDisable, true);
    switchObjects(StartAnimation.ObjectsToEnable, false);
    startRoutine(after(StartAnimation.EndTime, &StartAnimation.OnComplete));
}

void DiscoHandler::Win() {
    // Goes up by one per win and stops at TotalLevels - 1: if TotalLevels were 10, 8 would become
    // 9 and 9 would stay.
    const int unlocked = Trellis::readPref(GameConstants::LevelsUnlocked);
    if (unlocked < GameConstants::TotalLevels - 1) Trellis::writePref(GameConstants::LevelsUnlocked, unlocked + 1);
    // Stops at the top of the int range instead of wrapping to a negative total.
    const long long cash = static_cast<long long>(Trellis::readPref(GameConstants::CashKey)) + Reward;
    // The addition was done in long long, so it can't overflow before the clamp: 2147483600 plus a
    // reward of 100 is stored as 2147483647.
    Trellis::writePref(GameConstants::CashKey, static_cast<int>(std::clamp<long long>(cash, INT_MIN, INT_MAX)));
    // Told after the prefs are written, so whoever handles the outcome can already read the new
    // cash and unlock values.
    if (auto* level = ports::get<ports::LevelOutcome>()) level->LevelCompleted();
    TimerOn = false;
    setTimeScale(0);
}

// Writes no prefs: a loss changes neither the cash nor the unlocked levels.
void DiscoHandler::Lose() {
    if (auto* level = ports::get<ports::LevelOutcome>()) level->levelFailed();
    TimerOn = false;
    setTimeScale(0);
}

// The scene's buttons leave at the time scale they found (0 after the outcome or on the pause
// panel): the next scene gets the normal scale back, or its game-time waits would never end.
void DiscoHandler::HomeBtnClick() {
    setTimeScale(1);
    engine::scenes().loadScene(GameConstants::MainMenu);
}

void DiscoHandler::NextBtnClick() {
    const int current = Trellis::readPref(GameConstants::CurrentLevel);
    Trellis::writePref(GameConstants::CurrentLevel, current < GameConstants::TotalLevels ? current + 1 : 0);
    // Gameplay is the same scene that a replay loads; the CurrentLevel written above is what sets
    // the two apart, so it must be stored before loading.
    setTimeScale(1);
    engine::scenes().loadScene(GameConstants::Gameplay);
}

void DiscoHandler::ReplayBtnClick() {
    setTimeScale(1);
    engine::scenes().loadScene(GameConstants::Gameplay);
}

// Time stops even without a panel. The delayed actions started by after() stand still until the
// scale is back.
void DiscoHandler::PauseBtnClick() {
    setTimeScale(0);
    if (PausePanel) PausePanel->setActive(true);
}

// Sets the normal scale of 1 rather than the one in force before the pause.
void DiscoHandler::ResumeBtnClick() {
    setTimeScale(1);
    if (PausePanel) PausePanel->setActive(false);
}
