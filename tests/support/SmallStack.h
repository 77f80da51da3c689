#pragma once
// Runs a test body on a thread with a small stack (1 MiB), so a walk over a deep tree that
// recursed once per level overflows at a modest depth instead of passing by luck of a large main
// stack. The engine stays the calling thread's; the body runs while that thread waits.
#include <pthread.h>

#include <functional>
#include <stdexcept>

namespace testing_support {

inline void onSmallStack(const std::function<void()>& body) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const int started = pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attr);
    if (started != 0) throw std::runtime_error("can't start a thread for the test body");
    pthread_join(thread, nullptr);
}

}  // namespace testing_support
