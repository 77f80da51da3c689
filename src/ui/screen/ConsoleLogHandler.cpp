/*
 * Copies log messages into a text box for as long as the component is enabled. onEnable subscribes
 * a callback that passes each message to handleLog, which filters it, appends it and trims the
 * box. hook_ ties the subscription to the enabled time.
 */
#include "ui/screen/ConsoleLogHandler.h"

#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(ConsoleLogHandler)
void ConsoleLogHandler::bind(engine::ClassBuilder<ConsoleLogHandler>& b) {
    b.field("textBox", &ConsoleLogHandler::textBox)
        .field("printLog", &ConsoleLogHandler::printLog)
        .field("printStackTrace", &ConsoleLogHandler::printStackTrace);
    b.op("clearTextArea", &ConsoleLogHandler::clearTextArea)
        .op("toggleLogStatus", &ConsoleLogHandler::toggleLogStatus)
        .op("toggleStackTrace", &ConsoleLogHandler::toggleStackTrace);
}

namespace {
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the other bytes
// counts code points.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t countCharacters(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += !isContinuationByte(c);
    return n;
}
}  // namespace

void ConsoleLogHandler::onEnable() {
    // Said before subscribing: a console can't report its own fault through itself.
    if (!textBox) engine::log().error("ConsoleLogHandler on '" + gameObject()->path() + "': no textBox; nothing is shown");
    // The callback holds a bare this, so the subscription must not outlive the component;
    // onDisable ends it.
    hook_ = engine::log().subscribe([this](engine::LogLevel level, std::string_view text) {
        handleLog(text, {}, level == engine::LogLevel::Error ? LogType::Error : LogType::Log);
    });
}

void ConsoleLogHandler::onDisable() {
    if (hook_) engine::log().unsubscribe(hook_);
    // Zero means not subscribed, so a second onDisable does nothing.
    hook_ = 0;
}

void ConsoleLogHandler::clearTextArea() {
    if (textBox) textBox->text.clear();
}

void ConsoleLogHandler::handleLog(std::string_view message, std::string_view stackTrace, LogType type) {
    if (!printLog || type == LogType::Warning || !textBox) return;
    std::string& text = textBox->text;
    // Assert and Exception match neither branch: their message is not added, only their stack
    // trace if that is switched on.
    if (type == LogType::Error) {
        text += "<color=red>";
        text += message;
        text += "</color>\n";
    } else if (type == LogType::Log) {
        text += message;
        text += '\n';
    }
    if (printStackTrace && !stackTrace.empty()) {
        text += stackTrace;
        text += '\n';
    }
    // Bytes bound characters from above, so the count is only taken when it can matter.
    if (text.size() > kTrimAbove && countCharacters(text) > kTrimAbove) text = lastCharacters(text, kKeep);
}

// Walks back from the end and stops on a character's first byte. For "aé" (bytes 61 C3 A9) and a
// count of 1 it passes A9, counts C3 and returns from index 1. A text shorter than the count comes
// back whole.
std::string ConsoleLogHandler::lastCharacters(const std::string& text, std::size_t count) {
    std::size_t at = text.size();
    for (std::size_t seen = 0; at > 0 && seen < count;) {
        --at;
        if (!isContinuationByte(text[at])) ++seen;
    }
    return text.substr(at);
}

}  // namespace Trellis
