#pragma once
// The player's side of a fight: the three attack buttons, the hit the attack states deal 0.3 s
// after they begin, the search for the nearest opponent within reach, the player's health and
// the knock-out, which the round controller counts (without one, in a school level, nothing is
// counted).
//
// A knocked-out player takes no more hits until the next round heals it: the knock-out is
// counted once, however many hits were already on their way.
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Slider.h"

class PlayerFightController : public engine::Component {
    TRELLIS_CLASS(PlayerFightController)
public:
    static inline engine::Ref<PlayerFightController> Instance;  // the last one created

    std::string attackTrigger = "Attack";
    int attackPower = 10;
    float hitDistance = 5;  // metres: reach and search radius
    std::string dieTrigger = "Die";
    std::string getHitTrigger = "GetHit";
    engine::Ref<engine::Slider> healthBar;
    engine::Ref<engine::AudioSource> fightAudio;
    engine::Ref<engine::AudioSource> HitSound;
    engine::Ref<engine::GameObject> capturingCam;
    int playerHealth = 100;
    bool haveHealth = true;
    engine::Ref<engine::GameObject> enemyObject;
    std::vector<engine::Ref<engine::GameObject>> enemiesList;
    // The sound table's clips for a hit, a miss and the pain cry.
    engine::AudioClip* Kicking = nullptr;
    engine::AudioClip* Air_Push = nullptr;
    engine::AudioClip* Ouuccchh = nullptr;

    void awake() override { Instance = this; }
    void start() override;
    void update() override;

    void attackBtnClicked();
    void kickBtnClicked();
    void punchBtnClicked();
    void attack(float time) { invoke("attack", time); }
    void attack();
    void checkEnemy();
    engine::GameObject* getNearestEnemy() const;
    void updatePower(int power);
    void ResetPlayerHealth();
    void toggleRootMotion();
    bool knockedOut() const { return knockedOut_; }

private:
    void knockOut();
    void playFightSound(engine::AudioClip* clip);
    void fire(const std::string& trigger);

    engine::Ref<engine::Animator> animator_;
    bool applyRootMotion_ = false;
    bool knockedOut_ = false;  // from the emptying hit until health is restored
};
