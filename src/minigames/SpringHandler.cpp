/*
 * Flips one flag on a repeating timer and sets the object's z scale from it.
 */
#include "minigames/SpringHandler.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

TRELLIS_REGISTER(SpringHandler)
void SpringHandler::bind(engine::ClassBuilder<SpringHandler>& b) {
    b.field("maxScale", &SpringHandler::maxScale)
        .field("minScale", &SpringHandler::minScale)
        .field("gapTime", &SpringHandler::gapTime);
    b.op("check", &SpringHandler::check);
}

// The negated comparison also turns away NaN, which a plain `gapTime <= 0` would let through.
void SpringHandler::start() {
    // A gap of zero or less would repeat within one frame forever.
    if (!(gapTime > 0)) {
        engine::log().error("SpringHandler: gapTime must be above 0; the spring stays still");
        return;
    }
    // The timer finds its method by this text, so it must match the operation name registered in
    // bind.
    invokeRepeating("check", kFirstCall, gapTime);
}

void SpringHandler::check() {
    engine::log().info("in check");
    stretched_ = !stretched_;
    transform().setLocalScale({1, 1, stretched_ ? maxScale : minScale});
}
