#pragma once
// Counts a coin text up to a new balance, one step per frame, with the coins-counting sound:
// n coins at step s take n / s frames, rounded up (150 coins at step 1: 150 frames).
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class CoinCounter : public engine::Component {
    TRELLIS_CLASS(CoinCounter)
public:
    engine::Ref<engine::Text> text;  // its own text widget, taken when created
    int currentValue = 0;
    int maxValue = 0;
    int incrementValue = 40;
    engine::Ref<engine::AudioSource> audioSource;
    bool playAnimation = false;

    void awake() override;
    void update() override;

    // A step below 1 would never arrive; it is taken as 1 (logged).
    void playCountingAnimation(int currentValue, int maximumValue, int incrementValue);

private:
    void ensureAudioSource();
};

}  // namespace Trellis
