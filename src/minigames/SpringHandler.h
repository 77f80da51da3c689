#pragma once
// An object that alternately squashes and stretches: from 1 s after its start and then every
// `gapTime` seconds its local scale becomes (1, 1, z), z alternating between minScale (first) and
// maxScale.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class SpringHandler : public engine::Component {
    TRELLIS_CLASS(SpringHandler)
public:
    static constexpr float kFirstCall = 1;  // seconds after the start

    float maxScale = 1;
    float minScale = 0;
    float gapTime = 3;

    void start() override;
    void check();

private:
    bool stretched_ = true;  // so the first call squashes
};
