#pragma once
// The player's scripted scenes: a second model of the player, the animation model `animPlayer`,
// is put at one of `playerPositionHandler`'s places and plays the game's named animations there
// (the integer "AnimInt" and the bools "isSitting" and "canExit" of its animator), while the
// controllable player is hidden and the gameplay interface is off.
//
// A scene (`playerAnimations` entry) is a list of steps. startAnimation plays the first; each
// getNextAnim gives the next step's animation type, and after the last ends the scene: the level
// completes (`isToCompleteLevelOnEnd`) or "AnimInt" returns to 0 and `onEndAnimEvent` runs.
// Scene events advance through the steps with the operation playNextAnim, which plays what
// getNextAnim gives. Indexes the scene's lists don't have are logged errors naming the object,
// and change nothing.
#include <string>
#include <vector>

#include "levelplay/openings/AnimationHandlerOnStart.h"
#include "levelplay/openings/AnimationSequenceDefiner.h"  // AnimationTypes (a step), AnimationDefiner (a place's marker)
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct PositionHandler {
    std::string desc;  // the author's note
    engine::Ref<engine::GameObject> transform;
    static void bind(engine::RecordBuilder<PositionHandler>& b);
};

// One scripted scene.
struct Animations {
    int positionIndex = 0;
    bool isToDisableUI = true;  // the interface is hidden whatever it says
    bool isCam = false;
    int camPos = 0;
    bool isToCompleteLevelOnEnd = false;
    std::vector<AnimationTypes> animationTypes;
    engine::ActionList onEndAnimEvent;
    static void bind(engine::RecordBuilder<Animations>& b);
};

class PlayerAnimationAndPositionHandler : public engine::Component {
    TRELLIS_CLASS(PlayerAnimationAndPositionHandler)
public:
    static inline engine::Ref<PlayerAnimationAndPositionHandler> Instance;

    engine::Ref<engine::GameObject> animPlayer;
    bool MainPlayer = false;  // the controllable player stays on when the model is placed
    std::vector<PositionHandler> playerPositionHandler;
    std::vector<Animations> playerAnimations;
    bool isToShowAnimInStart = false;
    int currentAnimIndex = 3;
    bool isAnimStarted = false;
    std::string animInt = "AnimInt";
    std::string isSitting = "isSitting";
    std::string canExit = "canExit";
    int currentAnimationTypeIndex = 0;

    void awake() override;
    void start() override;

    void startAnimation(int index);
    void setPlayerPosition(int index);
    void setPlayerPosition(engine::GameObject* place);
    // "AnimInt" to 0 and then to `index` in the same frame: the machine sees only the new value.
    void setPlayerInteger(int index);
    void setPlayerInteger() { setPlayerInteger(0); }
    void setPlayerBoolean(const std::string& nameOfBool, bool boolean);
    // "isSitting" from the step played last of the current scene.
    void checkIsSitting();
    int getNextAnim();
    // The next step played: getNextAnim, and its animation type set when a step was left.
    void playNextAnim();

private:
    engine::Animator* modelAnimator() const;
    const Animations* scene(int index) const;
};
