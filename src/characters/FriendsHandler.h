#pragma once
// The on-screen health bar of the player's friend: it follows the friend's own bar and is shown
// once the friend is hurt (below 100), and stays shown. Nothing happens while no object carries
// the friend tag.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Slider.h"

class EnemyHealthController;

class FriendsHandler : public engine::Component {
    TRELLIS_CLASS(FriendsHandler)
public:
    static inline engine::Ref<FriendsHandler> Instance;

    engine::Ref<engine::GameObject> friend_;
    engine::Ref<engine::Slider> friendSlider;
    bool isToShowHealth = true;

    void awake() override { Instance = this; }
    void start() override;
    void update() override;
    void showFriendsHealth(bool on);

private:
    engine::Ref<EnemyHealthController> keeper_;
};
