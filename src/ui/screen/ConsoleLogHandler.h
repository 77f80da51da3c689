#pragma once
// The on-screen console of a developer panel: while enabled it mirrors the application's log
// into a text box, errors in red, and keeps the box short (past 10000 characters, the last 8000).
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

namespace Trellis {

class ConsoleLogHandler : public engine::Component {
    TRELLIS_CLASS(ConsoleLogHandler)
public:
    // The kinds of message a log can carry. The engine's log has only plain lines and errors;
    // the others are kept so the console's rules stay whole for logs that have them.
    enum class LogType { Log, Warning, Error, Assert, Exception };

    static constexpr std::size_t kTrimAbove = 10000;  // characters
    static constexpr std::size_t kKeep = 8000;

    engine::Ref<engine::Text> textBox;
    bool printLog = true;
    bool printStackTrace = false;

    void onEnable() override;
    void onDisable() override;

    void clearTextArea();
    void toggleLogStatus(bool status) { printLog = status; }
    void toggleStackTrace(bool status) { printStackTrace = status; }

    // One message. The engine's messages carry no stack trace, so with printStackTrace set a
    // trace line is appended only when there is one.
    void handleLog(std::string_view message, std::string_view stackTrace, LogType type);

    // The last `count` characters (UTF-8 code points, so no character is cut in half).
    static std::string lastCharacters(const std::string& text, std::size_t count);

private:
    int hook_ = 0;
};

}  // namespace Trellis
