#pragma once
// The ball-throwing prank: the player throws balls at the teacher while the teacher isn't
// looking. A throw (the throw button or the K key) fires the player's throw trigger and casts the
// aiming ray; when it meets something, a ball is launched 0.6 s later and the hit is judged 0.9 s
// later. A hit on the teacher (a rigid body with the teacher tag) counts and makes the teacher react
// for `timeForReaction` seconds; classmates cheer at a hit made while the teacher wasn't looking,
// and a hit made while the teacher still reacts gets the player caught (the scene's catching
// sequence then calls caught(), which fails the level). Enough hits without being caught win.
//
// Each hit check judges what its own throw's ray met, so one hit is never counted twice; the
// success event fires once.
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class ShootingWithRaycast : public engine::Component {
    TRELLIS_CLASS(ShootingWithRaycast)
public:
    static constexpr float kAimRange = 100;      // metres
    static constexpr float kLaunchDelay = 0.6f;  // seconds from the throw to the ball's launch
    static constexpr float kCheckDelay = 0.9f;   // seconds from the throw to the hit check
    static constexpr float kCaughtFailDelay = 3;
    static constexpr int kExtraObjectsLevel = 4;  // the level index that shows ballThrowObjects

    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> EyesClose;
    engine::Ref<engine::GameObject> ball;  // template
    engine::Ref<engine::GameObject> ballInstantiatingPos;
    float ballThrowingSpeed = 100;
    float timeAfterBallDisappers = 4;
    int targetCount = 3;
    engine::Ref<engine::GameObject> ballThrowObjects;
    std::string hitReactionBool;
    float timeForReaction = 5;
    engine::Ref<engine::GameObject> otherCam;
    bool isShowOtherCam = true;
    engine::Ref<engine::GameObject> ballHitBtn;
    engine::Ref<engine::Text> ballCountText;
    engine::AnimatorController* navMeshAnimator = nullptr;
    std::string clonebool = "Cheering";
    engine::ActionList hitWhileTeacherFacing;
    engine::ActionList hitSuccessfulEvent;
    // The hints of the first hit (shown while the button is off) and of the button coming back.
    engine::Ref<engine::Text> hintText;
    std::string reactingHint;  // hint 9
    std::string readyHint;     // hint 8
    // The sound table's clips, and the player's throw trigger (its animator's trigger 3).
    engine::AudioClip* Air_Push = nullptr;
    engine::AudioClip* Ouuccchh = nullptr;
    engine::AudioClip* Audience_Ohh = nullptr;
    std::string throwTrigger = "Throw";

    int hitsTarget = 0;
    int totalBallsHit = 0;
    bool isCaught = false;
    std::vector<engine::Ref<engine::GameObject>> classmates;

    void start() override;
    void update() override;

    void hitBallButtonClicked();
    void caught();
    void AudienceSoundPlay();
    bool hasWon() const { return won_; }

private:
    void throwBall();
    engine::Routine launchAfter(double delay);
    engine::Routine checkAfter(engine::Ref<engine::GameObject> hit, double delay);
    void judge(engine::GameObject& teacher);
    void catchPlayer(engine::GameObject& teacher);
    engine::Routine reactionEnd(engine::Ref<engine::GameObject> teacher, double delay);
    void setCheering(bool on);
    void showCount();
    void showHint(const std::string& hint);
    void setThrowButton(bool interactable);
    bool throwButtonInteractable() const;

    bool throwRequested_ = false;
    std::vector<engine::Ref<engine::GameObject>> balls_;  // launched, not yet gone
    bool won_ = false;
};
