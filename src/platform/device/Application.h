#pragma once
// The running application as the game sees it: its identifier, the development flag, the
// persistent data folder, the request to quit, and opening an address with the system.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Context.h"

namespace engine {

struct ApplicationSettings {
    std::string identifier = "com.trellis.schoollife";
    bool isDevelopment = false;
    std::optional<std::filesystem::path> dataDirOverride;
};

class Application {
public:
    Application(ApplicationSettings settings, Log& log);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const std::string& identifier() const { return settings_.identifier; }
    bool isDevelopment() const { return settings_.isDevelopment; }

    // The override if set; else $TRELLIS_DATA_DIR if set and non-empty; else
    // $XDG_DATA_HOME/trellis/<identifier>; else $HOME/.local/share/trellis/<identifier>.
    // Chosen and created on the first call, then fixed for the run.
    const std::filesystem::path& dataFolder();

    // The main loop checks quitRequested() and ends the run.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Accepts only http, https and market addresses (scheme in any case, something after the
    // colon, no spaces or control characters); anything else is refused with a logged error.
    // An accepted address goes to the hooks (the transcript) and, when not headless, to the
    // system's opener. Returns whether it was accepted and handed on.
    bool openUrl(std::string_view address);
    int subscribeOpenUrl(std::function<void(std::string_view)> hook);
    void unsubscribeOpenUrl(int id);

    // Headless (the default) nothing is launched; the hooks are the whole effect.
    void setHeadless(bool headless) { headless_ = headless; }
    bool headless() const { return headless_; }

private:
    bool openWithSystem(std::string_view address);
    void reapOpeners();

    ApplicationSettings settings_;
    Log& log_;
    std::optional<std::filesystem::path> dataFolder_;
    bool quitRequested_ = false;
    bool headless_ = true;

    struct Subscriber {
        int id;
        std::function<void(std::string_view)> hook;
    };
    std::vector<Subscriber> openUrlHooks_;
    int nextHookId_ = 1;
    std::vector<int> openers_;  // pids of launched openers not yet reaped
};

// The current engine's Application (made by the engine; valid while one exists).
inline Application& app() { return *Context::current()->find<Application>(); }

}  // namespace engine
