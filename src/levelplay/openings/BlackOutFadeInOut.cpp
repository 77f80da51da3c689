/*
 * Covers and uncovers the screen by tweening the alpha of one image, and offers itself through the
 * BlackScreen port from awake until onDestroy. fadeIn schedules fadeOut, which schedules switching
 * the image off, so one call runs the whole cycle.
 */
#include "levelplay/openings/BlackOutFadeInOut.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "ports/Port.h"

TRELLIS_REGISTER(BlackOutFadeInOut)
void BlackOutFadeInOut::bind(engine::ClassBuilder<BlackOutFadeInOut>& b) {
    b.field("blackScreenImage", &BlackOutFadeInOut::blackScreenImage);
    b.op("fadeIn", &BlackOutFadeInOut::fadeIn)
        .op("fadeOut", &BlackOutFadeInOut::fadeOut)
        .op("disableBlackScreenImage", &BlackOutFadeInOut::disableBlackScreenImage);
    b.getter("alpha", &BlackOutFadeInOut::alpha);
}

void BlackOutFadeInOut::awake() {
    Instance = this;
    ports::provide<ports::BlackScreen>(this);
}

void BlackOutFadeInOut::onDestroy() { ports::withdraw<ports::BlackScreen>(this); }

float BlackOutFadeInOut::alpha() const { return blackScreenImage ? blackScreenImage->color.a : 0; }

void BlackOutFadeInOut::start() {
    if (!blackScreenImage) return;
    blackScreenImage->gameObject()->setActive(true);
    fadeTo(0, 2);
    blackScreenImage->setEnabled(false);
}

void BlackOutFadeInOut::fadeIn() {
    if (!blackScreenImage) return;
    // Drops a fadeOut or switch-off still pending from an earlier call, which would cut into this
    // fade.
    cancelInvoke();
    blackScreenImage->gameObject()->setActive(true);
    blackScreenImage->setEnabled(true);
    blackScreenImage->color.a = 0;
    fadeTo(1, 2);
    // Counted from this call, the screen is black at 2 s, clear at 2.5 s, and the image is
    // switched off at 4 s.
    invoke("fadeOut", 2);
}

void BlackOutFadeInOut::fadeOut() {
    if (!blackScreenImage) return;
    fadeTo(0, 0.5);
    invoke("disableBlackScreenImage", 2);
}

void BlackOutFadeInOut::disableBlackScreenImage() {
    if (blackScreenImage) blackScreenImage->setEnabled(false);
}

void BlackOutFadeInOut::fadeTo(float to, double seconds) {
    // Two routines writing the same alpha would pull against each other, so the old one is
    // stopped; the new one starts from the alpha reached so far.
    if (fade_) stopRoutine(fade_);
    fade_ = startRoutine(fadeRoutine(to, seconds));
}

engine::Routine BlackOutFadeInOut::fadeRoutine(float to, double seconds) {
    const float from = blackScreenImage ? blackScreenImage->color.a : to;
    engine::Ref<engine::Image> image = blackScreenImage;
    co_await engine::tween(seconds, engine::Ease::Linear, engine::TimeBase::Game, [image, from, to](float k) {
        if (image) image->color.a = from + (to - from) * k;
    });
    // Forgets the finished routine, so the next fadeTo has nothing to stop.
    fade_ = {};
}
