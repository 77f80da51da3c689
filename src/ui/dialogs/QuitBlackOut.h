#pragma once
// A full-screen black image that fades in and out (in game time): clear at the start, then
// fadeIn covers the screen in 0.3 s and fadeOut uncovers it in 0.9 s, switching the image off
// 0.5 s after that begins.
#include "platform/core/Component.h"
#include "platform/widgets/Image.h"
#include "platform/core/Registry.h"

class QuitBlackOut : public engine::Component {
    TRELLIS_CLASS(QuitBlackOut)
public:
    static inline engine::Ref<QuitBlackOut> Instance;

    engine::Ref<engine::Image> blackScreenImage;

    void awake() override { Instance = this; }
    void start() override;

    void fadeIn();
    void fadeOut();
    void blackScreenImageToggle();

private:
    // One fade at a time: a new one replaces the one running, from the current opacity.
    void fadeTo(float alpha, double seconds);
    engine::Routine fade(float alpha, double seconds);
    engine::RoutineHandle fade_;
};
