// Helper for the kill test: queues posts through the client (sending some of them to the embedded
// store on the way), says "queued" and waits on stdin for the SIGKILL that ends it. It never exits
// cleanly before that, or the test would check a clean close instead of a kill.
//
//   outbox_child <folder> <posts> [<journal bytes>]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/EmbeddedStore.h"
#include "platform/store/StoreClient.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: outbox_child <folder> <posts> [<journal bytes>]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int posts = std::atoi(argv[2]);
    engine::Log log;
    store::StoreClient::Options options;
    if (argc == 4) options.outbox.journalBytes = static_cast<std::size_t>(std::atol(argv[3]));
    store::StoreClient client(folder / "store-outbox.db", log, options);
    client.attach(std::make_unique<store::EmbeddedStore>(folder / "store.db", log));
    double now = 0;
    for (int i = 0; i < posts; ++i) {
        // Posts as the game makes them, and now and then the same counter as a list of writes.
        const std::string level = std::to_string(i % 3 + 1);
        if (i % 5 == 4) {
            store::Write w = store::Write::merge({"LevelComplete", "07-Mar-25"}, store::Fields::object());
            w.increment({"Level", level});
            client.enqueue({w}, "LevelComplete");
        } else {
            client.enqueue(store::CounterStep{"LevelComplete", "07-Mar-25", "Level", level}, "LevelComplete");
        }
        // Every few posts a frame: some commits are answered, one is left in flight.
        if (i % 7 == 0) client.step(now += 1.0 / 60);
        // The removals of what was answered reach the file; the last posts are in the journal,
        // maybe moved into the file, maybe not.
        if (i == posts - 5) client.flush();
    }
    std::printf("queued\n");
    std::fflush(stdout);
    std::getchar();
    std::_Exit(3);
}
