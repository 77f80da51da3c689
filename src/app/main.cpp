// The trellis executable: see Session.h for what a run does and docs/input-scripts.md for scripts.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "app/AnalyticsReport.h"
#include "app/Presenter.h"
#include "app/Session.h"

namespace {

// The window lives in a plugin beside the executable, opened only when a run asks for a window or
// screenshots: the headless runs never load SDL or GL. A plugin that can't be opened is the
// presenter's error (exit code 2), in a sentence.
app::PresenterMaker windowPresenters() {
    return [](const app::Options& o, engine::Engine& e, std::string& error) -> std::unique_ptr<app::Presenter> {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path plugin = (ec ? std::filesystem::path(".") : self.parent_path()) / TRELLIS_WINDOW_PLUGIN;
        void* handle = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = std::string("the window can't be loaded: ") + ::dlerror();
            return nullptr;
        }
        // Kept open for the rest of the process: the presenter's code lives there.
        auto entry = reinterpret_cast<const void* (*)()>(::dlsym(handle, "trellis_window_presenters"));
        if (!entry) {
            error = plugin.string() + " is not the window plugin (no trellis_window_presenters)";
            return nullptr;
        }
        return (*static_cast<const app::PresenterMaker*>(entry()))(o, e, error);
    };
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc > 1 && std::strcmp(argv[1], "analytics") == 0)
            return app::runAnalyticsReport(argc - 1, argv + 1, std::cout, std::cerr);
        app::CommandLine cl = app::parseCommandLine(argc, argv, std::cout, std::cerr);
        if (cl.exitCode) return *cl.exitCode;
        return app::run(cl.options, std::cout, std::cerr, std::cin, windowPresenters());
    } catch (const std::exception& e) {
        // Nothing below throws on bad input; this is a fault of the program, reported, not a crash.
        std::cout.flush();
        std::cerr << "trellis: internal error: " << e.what() << '\n';
        return app::kExitFailed;
    }
}
