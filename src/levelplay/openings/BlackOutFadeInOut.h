#pragma once
// The full-screen black-out: at start it clears over 2 s and switches off; fadeIn() darkens it
// over 2 s and calls fadeOut() 2 s later, which clears it over 0.5 s and switches it off 2 s
// after that. All in game time. A new fadeIn() during a fade starts the alpha again from 0.
//
// It provides the black-screen port the level controller lifts at the start of play.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Image.h"
#include "ports/BlackScreen.h"

class BlackOutFadeInOut : public engine::Component, public ports::BlackScreen {
    TRELLIS_CLASS(BlackOutFadeInOut)
public:
    static inline engine::Ref<BlackOutFadeInOut> Instance;

    engine::Ref<engine::Image> blackScreenImage;

    void awake() override;
    void onDestroy() override;
    void start() override;

    void fadeIn();
    void fadeOut();
    void disableBlackScreenImage() override;
    float alpha() const;

private:
    void fadeTo(float alpha, double seconds);
    engine::Routine fadeRoutine(float to, double seconds);
    engine::RoutineHandle fade_;
};
