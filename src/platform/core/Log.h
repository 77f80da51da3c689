#pragma once
// The engine's log: two levels, colour mark-up kept in the text as written, and hooks that
// receive every message (the transcript and the on-screen console subscribe here).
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

    // Returns an id for unsubscribe. Hooks run in subscription order.
    int subscribe(Hook hook);
    void unsubscribe(int id);

    // With no hook subscribed, messages go to stderr so nothing is lost.
    void setEchoToStderr(bool on) { echo_ = on; }

private:
    struct Entry {
        int id;
        Hook hook;
    };
    std::vector<Entry> hooks_;
    int nextId_ = 1;
    bool echo_ = true;
};

}  // namespace engine
