// The trellis executable: see Session.h for what a run does and docs/input-scripts.md for scripts.
#include <cstring>
#include <exception>
#include <iostream>

#include "app/AnalyticsReport.h"
#include "app/Session.h"

int main(int argc, char** argv) {
    try {
        if (argc > 1 && std::strcmp(argv[1], "analytics") == 0)
            return app::runAnalyticsReport(argc - 1, argv + 1, std::cout, std::cerr);
        app::CommandLine cl = app::parseCommandLine(argc, argv, std::cout, std::cerr);
        if (cl.exitCode) return *cl.exitCode;
        return app::run(cl.options, std::cout, std::cerr);
    } catch (const std::exception& e) {
        // Nothing below throws on bad input; this is a fault of the program, reported, not a crash.
        std::cout.flush();
        std::cerr << "trellis: internal error: " << e.what() << '\n';
        return app::kExitFailed;
    }
}
