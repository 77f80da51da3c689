/*
 * Each step of the blackout schedules the next: fadeIn queues fadeOut, and fadeOut queues the
 * toggle that disables the image. Their opacity changes go through fadeTo, which keeps the running
 * routine in fade_ so that two fades never write the alpha at once.
 */
#include "ui/dialogs/QuitBlackOut.h"

#include <algorithm>

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(QuitBlackOut)
void QuitBlackOut::bind(engine::ClassBuilder<QuitBlackOut>& b) {
    b.field("blackScreenImage", &QuitBlackOut::blackScreenImage);
    b.op("fadeIn", &QuitBlackOut::fadeIn)
        .op("fadeOut", &QuitBlackOut::fadeOut)
        .op("blackScreenImageToggle", &QuitBlackOut::blackScreenImageToggle);
}

void QuitBlackOut::start() {
    if (!blackScreenImage) {
        engine::log().error("QuitBlackOut: no black screen image on '" + gameObject()->path() + "'");
        return;
    }
    blackScreenImage->gameObject()->setActive(true);
    // The routine belongs to this component, so it goes on clearing the alpha while the image is
    // disabled.
    fadeTo(0, 1);
    blackScreenImage->setEnabled(false);
}

void QuitBlackOut::fadeIn() {
    if (!blackScreenImage) return;
    blackScreenImage->setEnabled(true);
    fadeTo(1, 0.3);
    // The 0.3 s fade is over by then, leaving about 0.2 s of full black.
    invoke("fadeOut", 0.5);
}

void QuitBlackOut::fadeOut() {
    invoke("blackScreenImageToggle", 0.5);
    fadeTo(0, 0.9);
}

void QuitBlackOut::blackScreenImageToggle() {
    if (blackScreenImage) blackScreenImage->setEnabled(!blackScreenImage->enabled());
}

void QuitBlackOut::fadeTo(float alpha, double seconds) {
    if (!blackScreenImage) return;
    stopRoutine(fade_);
    fade_ = startRoutine(fade(alpha, seconds));
}

engine::Routine QuitBlackOut::fade(float alpha, double seconds) {
    const float from = blackScreenImage->color.a;
    const double begin = engine::time().time;
    for (;;) {
        co_await engine::NextFrame{};
        if (!blackScreenImage) co_return;
        // Capped at 1 so a late frame lands exactly on the target.
        const double t = std::min((engine::time().time - begin) / seconds, 1.0);
        blackScreenImage->color.a = from + (alpha - from) * static_cast<float>(t);
        if (t >= 1) co_return;
    }
}
