#pragma once
// The engine's log: two levels, colour mark-up kept in the text as written, and hooks that
// receive every message (the transcript and the on-screen console subscribe here).
//
// The services start before anyone can listen (the preference store may move a damaged file
// aside while the engine is being built). Messages written while no hook is subscribed are kept,
// the first kUnheardLimit of them, and given to each hook when it subscribes, before anything else.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view)>;

    void info(std::string_view message) { write(LogLevel::Info, message); }
    void error(std::string_view message) { write(LogLevel::Error, message); }
    void write(LogLevel level, std::string_view message);

    // Returns an id for unsubscribe. Hooks run in subscription order. A new hook first hears the
    // messages that nobody heard.
    int subscribe(Hook hook);
    void unsubscribe(int id);

    // With no hook subscribed, messages go to stderr so nothing is lost.
    void setEchoToStderr(bool on) { echo_ = on; }

    static constexpr size_t kUnheardLimit = 200;

private:
    struct Entry {
        int id;
        Hook hook;
    };
    struct Unheard {
        LogLevel level;
        std::string message;
    };
    std::vector<Entry> hooks_;
    std::vector<Unheard> unheard_;
    size_t unheardDropped_ = 0;
    int nextId_ = 1;
    bool echo_ = true;
};

}  // namespace engine
