/*
 * Reveals a sentence in growing prefixes, with a game-time wait after each character.
 * showObjective and startWriteText both end in WriteText, a coroutine that does the typing, holds
 * isTyping true meanwhile, pauses and then runs the completion actions.
 */
#include "shell/animators/Typer.h"

#include "platform/core/Sequence.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Text.h"

namespace Trellis {

TRELLIS_REGISTER(Typer)
void Typer::bind(engine::ClassBuilder<Typer>& b) {
    b.field("characterTimeGap", &Typer::characterTimeGap)
        .field("NextSentenceTime", &Typer::NextSentenceTime)
        .field("words", &Typer::words)
        .field("OnTypeComplete", &Typer::OnTypeComplete)
        .field("isTyping", &Typer::isTyping);
    b.op("showObjective", &Typer::showObjective).op("WriteText", &Typer::startWriteText);
}

namespace {
// Bytes of the UTF-8 character that starts with `lead`, so a letter is never shown half-written.
std::size_t charLength(unsigned char lead) {
    // Tested from the highest range down: 0xC3 fails the first two tests and gives 2. Continuation
    // bytes (0x80 to 0xBF) fall through to 1, so malformed text still advances.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}
}  // namespace

void Typer::showObjective(std::string sentence) {
    // Copied before the move below, after which the parameter's content can't be relied on.
    words = sentence;
    startWriteText(std::move(sentence));
}

void Typer::startWriteText(std::string sentence) { startRoutine(WriteText(std::move(sentence))); }

engine::Routine Typer::WriteText(std::string sentence) {
    // The line, the pause after it and what its completion starts (the next line) are watched.
    const engine::PlayingSequence watched;
    isTyping = true;
    engine::Ref<engine::Text> text = gameObject()->getComponent<engine::Text>();
    if (!text)
        engine::log().error("Typer on '" + gameObject()->path() +
                            "': no Text on the object; the sentence is timed but not shown");
    std::string shown;
    for (std::size_t i = 0; i < sentence.size();) {
        // A sequence cut off at the end stays in bounds: lead 0xE2 with two bytes left takes 2,
        // not 3.
        const std::size_t n = std::min(charLength(static_cast<unsigned char>(sentence[i])), sentence.size() - i);
        shown.append(sentence, i, n);
        i += n;
        if (text) text->text = shown;
        co_await engine::WaitForSeconds{characterTimeGap};
    }
    isTyping = false;
    co_await engine::WaitForSeconds{NextSentenceTime};
    OnTypeComplete.run();
}

}  // namespace Trellis
