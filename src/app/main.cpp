// The trellis executable: see Session.h for what a run does and docs/input-scripts.md for scripts.
#include <exception>
#include <iostream>

#include "app/Session.h"
#include "app/window/WindowPresenter.h"

int main(int argc, char** argv) {
    try {
        app::CommandLine cl = app::parseCommandLine(argc, argv, std::cout, std::cerr);
        if (cl.exitCode) return *cl.exitCode;
        return app::run(cl.options, std::cout, std::cerr, std::cin, app::WindowPresenter::make);
    } catch (const std::exception& e) {
        // Nothing below throws on bad input; this is a fault of the program, reported, not a crash.
        std::cout.flush();
        std::cerr << "trellis: internal error: " << e.what() << '\n';
        return app::kExitFailed;
    }
}
