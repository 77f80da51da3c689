#include "platform/device/Application.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

extern char** environ;

namespace engine {

namespace {

namespace fs = std::filesystem;

// An environment variable that is set and not empty.
std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

fs::path homeFolder() {
    if (auto home = environment("HOME")) return *home;
    // No HOME (a stripped environment): the account's own home directory.
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir && *account->pw_dir)
        return account->pw_dir;
    return {};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Why an address is refused, or nothing when it may be opened.
std::optional<std::string_view> refusal(std::string_view address) {
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos) return "it has no scheme";
    const std::string_view scheme = address.substr(0, colon);
    if (!equalsIgnoringCase(scheme, "http") && !equalsIgnoringCase(scheme, "https") &&
        !equalsIgnoringCase(scheme, "market"))
        return "only http, https and market addresses are opened";
    if (colon + 1 == address.size()) return "nothing follows the scheme";
    for (unsigned char c : address)
        if (c <= ' ' || c == 0x7f) return "it contains a space or a control character";
    return std::nullopt;
}

// The address as it may appear in the log: control characters escaped, so a hostile address
// cannot add lines to the transcript.
std::string printable(std::string_view address) {
    std::string out;
    out.reserve(address.size());
    for (unsigned char c : address) {
        if (c < ' ' || c == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

Application::Application(ApplicationSettings settings, Log& log) : settings_(std::move(settings)), log_(log) {}

Application::~Application() { reapOpeners(); }

const std::filesystem::path& Application::dataFolder() {
    if (dataFolder_) return *dataFolder_;

    fs::path folder;
    if (settings_.dataDirOverride) {
        folder = *settings_.dataDirOverride;
    } else if (auto dir = environment("TRELLIS_DATA_DIR")) {
        folder = *dir;
    } else if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
        folder = fs::path(*xdg) / "trellis" / settings_.identifier;
    } else if (fs::path home = homeFolder(); !home.empty()) {
        folder = home / ".local" / "share" / "trellis" / settings_.identifier;
    } else {
        folder = fs::temp_directory_path() / "trellis" / settings_.identifier;
        log_.error("application: no home folder; keeping data in " + folder.string() + " for this run");
    }

    // Fixed now, so changing the working directory later does not move the data.
    std::error_code ec;
    if (fs::path absolute = fs::absolute(folder, ec); !ec) folder = std::move(absolute);
    fs::create_directories(folder, ec);
    if (ec) log_.error("application: cannot create the data folder " + folder.string() + ": " + ec.message());

    dataFolder_ = std::move(folder);
    return *dataFolder_;
}

bool Application::openUrl(std::string_view address) {
    if (auto why = refusal(address)) {
        log_.error("openUrl: refused \"" + printable(address) + "\": " + std::string(*why));
        return false;
    }
    // Copy: a hook may subscribe or unsubscribe while we iterate.
    auto hooks = openUrlHooks_;
    for (auto& s : hooks) s.hook(address);
    return headless_ || openWithSystem(address);
}

int Application::subscribeOpenUrl(std::function<void(std::string_view)> hook) {
    openUrlHooks_.push_back({nextHookId_, std::move(hook)});
    return nextHookId_++;
}

void Application::unsubscribeOpenUrl(int id) {
    std::erase_if(openUrlHooks_, [id](const Subscriber& s) { return s.id == id; });
}

// Hands the address to xdg-open as one argument: no shell ever parses it, and since it begins with
// an accepted scheme it cannot be mistaken for an option.
bool Application::openWithSystem(std::string_view address) {
    reapOpeners();
    std::string argument(address);
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        log_.error("openUrl: could not start xdg-open for \"" + printable(address) +
                   "\": " + std::error_code(err, std::generic_category()).message());
        return false;
    }
    openers_.push_back(pid);
    return true;
}

// The opener usually exits at once, having passed the address on; collect it without waiting.
void Application::reapOpeners() {
    std::erase_if(openers_, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace engine
