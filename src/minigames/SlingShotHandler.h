#pragma once
// The slingshot game: a limited number of shots to break a number of glass targets. A throw (the
// throw button or the K key) casts the aiming ray from the spawn point along its forward
// direction; a ray that meets nothing uses no shot. A shot launches a ball 0.5 s later and, when it
// hit a target (a rigid body carrying the sling-target tag), shatters that target 0.5 s later.
// Breaking the last needed target completes the level; a throw with no shots left fails it.
//
// Each shot shatters the target its own ray hit, and a target already on its way to shatter is not
// counted again, so two quick shots at one target count one break. Once every needed target has
// broken, throws are ignored: a press in the seconds before completion can't fail a won level.
#include <string>
#include <vector>

#include "platform/animation/ParticleSystem.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class SlingShotHandler : public engine::Component {
    TRELLIS_CLASS(SlingShotHandler)
public:
    static constexpr float kAimRange = 100;       // metres
    static constexpr float kLaunchDelay = 0.5f;   // seconds from the shot to the ball's launch
    static constexpr float kShatterDelay = 0.5f;  // seconds from the shot to the shattering
    static constexpr float kSoundTime = 1;        // seconds the shattering sound object stays on

    engine::Ref<engine::GameObject> ball;  // template
    engine::Ref<engine::GameObject> ballInstantiatingPos;
    float ballThrowingSpeed = 100;
    float timeAfterBallDisappers = 4;
    int totalBallsCount = 7;
    int targetCount = 3;
    engine::Ref<engine::Text> counterText;
    engine::Ref<engine::Text> TotalBallsText;
    float timeAfterLevelCompletes = 5;
    engine::Ref<engine::ParticleSystem> glassParticles;
    engine::Ref<engine::GameObject> sound;
    engine::ActionList hitSuccessfulEvent;
    // The sound table's clip of a throw, and the player's throw trigger (its animator's trigger 3).
    engine::AudioClip* Air_Push = nullptr;
    std::string throwTrigger = "Throw";

    int hitsTarget = 0;
    int totalBallsHit = 0;
    int currentBallsCount = 0;

    void start() override;
    void update() override;

    void hitBallButtonClicked() { throwRequested_ = true; }
    bool hasWon() const { return won_; }

private:
    void shoot();
    engine::Routine launchAfter(double delay);
    engine::Routine shatterAfter(engine::Ref<engine::GameObject> target, double delay);
    engine::Routine hideSoundAfter(double delay);
    void showCounts();

    bool throwRequested_ = false;
    std::vector<engine::Ref<engine::GameObject>> balls_;  // launched, not yet gone
    bool won_ = false;
    engine::Ref<engine::GameObject> player_;  // found once, before the first frame
    std::vector<engine::Ref<engine::GameObject>> pending_;  // targets hit, not shattered yet
};
