#pragma once
// Starts a helper program, reads its standard output until it prints `word` (or ends), then kills
// it with SIGKILL, so it gets no chance to close or flush anything: how the durability tests show
// that what a store acknowledged survives a killed process. The poll limit only keeps a broken
// child from hanging the suite; it measures nothing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct KilledChild {
    bool started = false;
    std::string output;          // what it printed before it was killed
    bool killedBySignal = false;  // it was still running when killed (it ended no other way)
    bool said(const std::string& word) const { return output.find(word + "\n") != std::string::npos; }
};

inline KilledChild runUntilWordThenKill(const std::vector<std::string>& args, const std::string& word) {
    KilledChild result;
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return result;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned == 0) {
        result.started = true;
        while (!result.said(word)) {
            pollfd ready{fromChild[0], POLLIN, 0};
            if (poll(&ready, 1, 30000) <= 0) break;
            char buffer[256];
            const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            if (n <= 0) break;
            result.output.append(buffer, static_cast<size_t>(n));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        result.killedBySignal = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    close(toChild[1]);
    close(fromChild[0]);
    return result;
}

}  // namespace testing_support
