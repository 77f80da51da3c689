/*
 * Both counters are built behind the abstract base and handed over as owning pointers, while the
 * coroutine counts through a pointer its caller owns.
 */
#include "BareObjects.h"

namespace bench {

BareBase::~BareBase() = default;

namespace {

struct BareCounter final : BareBase {
    long long n = 0;
    void update() override { ++n; }
    long long count() const override { return n; }
};

template <std::size_t Bytes>
struct PaddedCounter final : BareBase {
    // Leaves room for the vtable pointer and n: with 8-byte pointers, 64 gives 8 + 48 + 8.
    char padding[Bytes - 2 * sizeof(void*)] = {};
    long long n = 0;
    void update() override { ++n; }
    long long count() const override { return n; }
};
static_assert(sizeof(PaddedCounter<64>) == 64 && sizeof(PaddedCounter<136>) == 136);

}  // namespace

std::unique_ptr<BareBase> makeBareCounter() { return std::make_unique<BareCounter>(); }

std::unique_ptr<BareBase> makePaddedCounter(std::size_t bytes) {
    if (bytes == 64) return std::make_unique<PaddedCounter<64>>();
    if (bytes == 136) return std::make_unique<PaddedCounter<136>>();
    // Any other size yields null.
    return nullptr;
}

BareCoroutine bareCountingLoop(long long* counter) {
    for (;;) {
        // The first increment waits for the first resume; counter must stay valid across every
        // later one.
        ++*counter;
        co_await std::suspend_always{};
    }
}

}  // namespace bench
