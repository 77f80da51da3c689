/*
 * Animates a number in a text widget from one value up to another, stepping once per update while
 * a counting sound plays. Starting a count stores its range and step and turns the animation on;
 * the update then advances, writes the text and switches itself off at the top.
 */
#include "shell/progress/CoinCounter.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"

namespace Trellis {

TRELLIS_REGISTER(CoinCounter)
void CoinCounter::bind(engine::ClassBuilder<CoinCounter>& b) {
    b.field("text", &CoinCounter::text)
        .field("currentValue", &CoinCounter::currentValue)
        .field("maxValue", &CoinCounter::maxValue)
        .field("incrementValue", &CoinCounter::incrementValue)
        .field("audioSource", &CoinCounter::audioSource)
        .field("playAnimation", &CoinCounter::playAnimation);
}

void CoinCounter::awake() {
    // Replaces whatever the bound field held with the widget on this same object.
    text = gameObject()->getComponent<engine::Text>();
    ensureAudioSource();
}

// The source is created once and reused, with playOnAwake off so that it stays silent until a
// count starts. The clip is set again on each call.
void CoinCounter::ensureAudioSource() {
    if (!audioSource) {
        audioSource = gameObject()->addComponent<engine::AudioSource>();
        audioSource->playOnAwake = false;
    }
    audioSource->clip = GameSettings::getCoinsCountingSound();
}

void CoinCounter::playCountingAnimation(int current, int maximum, int increment) {
    if (increment < 1) {
        engine::log().error("CoinCounter: counting step " + std::to_string(increment) + " on '" + gameObject()->path() +
                            "' taken as 1");
        increment = 1;
    }
    // A call during a running count replaces its range and step; counts don't queue.
    currentValue = current;
    maxValue = maximum;
    incrementValue = increment;
    playAnimation = true;
    ensureAudioSource();
    audioSource->play();
}

// From 0 to 100 at step 40 the text shows 40, then 80; the remaining 20 is within the step, so the
// third update lands on 100 and ends the count. A start at or above the maximum ends at the first
// update without touching the text.
void CoinCounter::update() {
    if (!playAnimation) return;
    if (currentValue < maxValue) {
        // Compared before adding, so a step that passes the top can't wrap past INT_MAX.
        if (maxValue - currentValue <= incrementValue) currentValue = maxValue;
        else {
            currentValue += incrementValue;
            if (audioSource && !audioSource->isPlaying()) audioSource->play();
        }
        if (text) text->SetText(std::to_string(currentValue));
    }
    // The count ends at the top whether or not a sound plays (no clip: nothing ever plays).
    if (currentValue >= maxValue) {
        if (audioSource && audioSource->isPlaying()) audioSource->stop();
        playAnimation = false;
    }
}

}  // namespace Trellis
