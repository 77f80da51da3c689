// Helper for the kill loop: posts counters without end (each post a key of its own in its run's
// document), steps the client every few posts so commits are in flight when the kill comes, and
// writes "acked N" straight to the pipe after post N was acknowledged (enqueue returned).
//
//   post_loop_child <folder> <run>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/EmbeddedStore.h"
#include "platform/store/StoreClient.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: post_loop_child <folder> <run>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string run = argv[2];
    engine::Log log;
    store::StoreClient client(folder / "store-outbox.db", log);
    client.attach(std::make_unique<store::EmbeddedStore>(folder / "store.db", log));
    double now = 0;
    // Bounded: the parent kills it long before this.
    for (int i = 0; i < 1'000'000; ++i) {
        // A post as the game makes it: one counter step.
        client.enqueue(store::CounterStep{"KillLoop", "run-" + run, "Posts", "p" + std::to_string(i)}, "KillLoop");
        const std::string line = "acked " + std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) return 3;
        if (i % 3 == 0) client.step(now += 1.0 / 60);
    }
    return 4;
}
