/*
 * Shows a text that rises and fades until it switches its own object off. showAnimatedText()
 * records the starting opacity and position on first use, sets the text, activates the object and
 * starts the routine. When the opacity runs out the routine deactivates the object, and
 * onDisable() puts the recorded values back.
 */
#include "ui/animators/AnimateText.h"

#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(AnimateText)
void AnimateText::bind(engine::ClassBuilder<AnimateText>& b) {
    b.field("txt", &AnimateText::txt).field("moveSpeed", &AnimateText::moveSpeed).field("alphaValue", &AnimateText::alphaValue);
    b.op("showAnimatedText", &AnimateText::showAnimatedText);
}

void AnimateText::firstUse() {
    if (initialised_) return;
    initialised_ = true;
    if (!txt) txt = gameObject()->getComponent<engine::Text>();
    if (!txt)
        engine::log().error("AnimateText on '" + gameObject()->path() + "': no Text on the object; nothing is shown");
    // Recorded once, before any movement; recording them in mid-rise would make a shifted,
    // half-faded state the one that is restored.
    startAlpha_ = alphaValue;
    startPosition_ = transform().position();
}

void AnimateText::showAnimatedText(std::string animatedString) {
    firstUse();
    if (txt) txt->text = std::move(animatedString);
    gameObject()->setActive(true);
    startRoutine(riseAndFade());
}

engine::Routine AnimateText::riseAndFade() {
    co_await engine::WaitForSeconds{kStep};
    for (;;) {
        if (alphaValue > 0) {
            const auto dt = static_cast<float>(engine::time().deltaTime);
            engine::Transform& t = transform();
            // The rise follows the object's own up axis, so a text turned by 90 degrees moves
            // sideways.
            const engine::Vec3 up = t.rotation().rotate({0, moveSpeed * dt, 0});
            const engine::Vec3 p = t.position();
            t.setPosition({p.x + up.x, p.y + up.y, p.z + up.z});
            // Movement and fade use the same dt, so the whole rise is about moveSpeed times the
            // starting opacity: 100 units for 100 and 1.
            alphaValue -= dt;
            if (txt) txt->color = engine::Color{1, 1, 1, alphaValue};
            // At exactly 0 too: a text that stopped there would stay up, invisible, and every
            // later show would start at opacity 0 and never appear.
            if (alphaValue <= 0) {
                gameObject()->setActive(false);
                co_return;
            }
        }
        co_await engine::WaitForSeconds{kStep};
    }
}

void AnimateText::onDisable() {
    // Before the first show nothing has been recorded, and restoring would move the object to a
    // place it never had.
    if (!initialised_) return;
    alphaValue = startAlpha_;
    if (txt) txt->color = engine::Color{1, 1, 1, startAlpha_};
    transform().setPosition(startPosition_);
}

}  // namespace Trellis
