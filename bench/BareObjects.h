#pragma once
// Baselines for the benchmarks: plain heap objects with one virtual method, and a bare
// coroutine. They live in BareObjects.cpp, a translation unit of their own, so the loops that
// call them cannot see the concrete class and make a real indirect call per object, as the
// engine does.
#include <coroutine>
#include <cstddef>
#include <memory>

namespace bench {

struct BareBase {
    virtual ~BareBase();
    virtual void update() = 0;  // increments the counter
    virtual long long count() const = 0;
};

// A vtable pointer and a counter: 16 bytes.
std::unique_ptr<BareBase> makeBareCounter();

// The same counter at the end of an object of `bytes` bytes (64 or 136). 136 is the size and
// shape of an engine component with one field of its own: the base class is 128 bytes, so the
// field sits in the third cache line. 64 is what a base trimmed to 56 bytes would give.
std::unique_ptr<BareBase> makePaddedCounter(std::size_t bytes);

// A coroutine that bumps *counter and suspends, forever: the least a resumed routine can do.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() { return BareCoroutine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    using Handle = std::coroutine_handle<promise_type>;
    explicit BareCoroutine(Handle h) : handle(h) {}
    BareCoroutine(BareCoroutine&& o) noexcept : handle(o.handle) { o.handle = {}; }
    BareCoroutine& operator=(BareCoroutine&&) = delete;
    ~BareCoroutine() {
        if (handle) handle.destroy();
    }
    Handle handle;
};
BareCoroutine bareCountingLoop(long long* counter);

}  // namespace bench
