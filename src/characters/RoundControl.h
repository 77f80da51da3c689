#pragma once
// The rounds of a fight level: best of three, first to two knock-outs. Each round places a fresh
// copy of the opponent template at the template's own pose, heals and places the player and runs
// the pre-round countdown; a knock-out either way fades the screen and starts the next round 2 s
// later, until one side has two: two won complete the level 6 s later (the ending sequence after
// 2 s), two lost fail it 3 s later.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class RoundControl : public engine::Component {
    TRELLIS_CLASS(RoundControl)
public:
    static inline engine::Ref<RoundControl> Instance;  // the last one created

    int EnemyKilled = 0;   // rounds the player has won
    int PlayerKilled = 0;  // rounds the player has lost
    engine::Ref<engine::Text> PlayerWins;
    engine::Ref<engine::Text> EnemyWins;
    engine::Ref<engine::Text> RoundNo;
    engine::Ref<engine::GameObject> Enemy;  // the opponent template, an inactive object of the level
    engine::Ref<engine::GameObject> InstantiatedEnemy;
    engine::Ref<engine::GameObject> EndingAnim;

    void awake() override { Instance = this; }
    void update() override;

    void Fighting();
    void ResetFight();
    void endingAnim();

    // From the health keepers: the steps of a knock-out that count rounds.
    void enemyKnockedOut();      // the opponent's death, handled
    void playerKnockedOut();     // the hit that emptied the player's health
    void afterPlayerKnockOut();  // the player's knock-out, handled a frame later

private:
    void showScore();
};
