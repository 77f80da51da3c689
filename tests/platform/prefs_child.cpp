// Helper for the kill test: opens the store, writes the values given on the command line, says
// "written" and then waits on stdin for the SIGKILL that ends it. It must never exit cleanly before
// that, or the test would be checking a clean close instead of a kill.
//
//   prefs_child <store file> i:<key>=<int> s:<key>=<text> ...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/data/Preferences.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: prefs_child <store file> i:<key>=<int> s:<key>=<text> ...\n");
        return 2;
    }
    engine::Log log;
    engine::Preferences prefs(argv[1], log);
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const size_t equals = arg.find('=');
        if (arg.size() < 2 || arg[1] != ':' || equals == std::string_view::npos) {
            std::fprintf(stderr, "prefs_child: bad argument %s\n", argv[i]);
            return 2;
        }
        const std::string_view key = arg.substr(2, equals - 2);
        const std::string_view value = arg.substr(equals + 1);
        if (arg[0] == 'i')
            prefs.setInt(key, std::atoi(std::string(value).c_str()));
        else
            prefs.setString(key, value);
    }
    std::printf("written\n");
    std::fflush(stdout);
    // Blocks until the test kills us; end of input (the test went away) is the only other way out,
    // and even then we leave without closing the store.
    std::getchar();
    std::_Exit(3);
}
