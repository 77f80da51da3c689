// The timing wheel: entries come out when due, in due-then-scheduling order, across its horizon.
#include <gtest/gtest.h>

#include "platform/core/TimerQueue.h"

namespace {

struct E {
    double due;
    std::uint64_t seq;
    bool operator>(const E& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

std::vector<std::uint64_t> seqs(const std::vector<E>& v) {
    std::vector<std::uint64_t> out;
    for (auto& e : v) out.push_back(e.seq);
    return out;
}

TEST(TimerQueueTest, DueEntriesComeOutInOrderWithinAndAcrossBucketsAndBeyondTheHorizon) {
    engine::TimerQueue<E> q;
    // Same due time twice (scheduling order decides), inside one bucket, across buckets, past 64 s.
    const E entries[] = {{0.5, 0}, {0.25, 1}, {0.5, 2}, {0.251, 3}, {70.0, 4}, {64.5, 5}, {3.0, 6}, {1000.0, 7}};
    for (auto& e : entries) q.push(e);
    std::vector<E> out;
    q.popDue(0.2, 1e-7, out);
    EXPECT_TRUE(out.empty());
    q.popDue(0.5, 1e-7, out);
    EXPECT_EQ(seqs(out), (std::vector<std::uint64_t>{1, 3, 0, 2}));
    q.popDue(2.99, 1e-7, out);
    EXPECT_TRUE(out.empty());
    q.popDue(64.6, 1e-7, out);
    EXPECT_EQ(seqs(out), (std::vector<std::uint64_t>{6, 5}));
    EXPECT_EQ(q.size(), 2u);
    q.popDue(5000, 1e-7, out);  // one jump far past the horizon
    EXPECT_EQ(seqs(out), (std::vector<std::uint64_t>{4, 7}));
    EXPECT_EQ(q.size(), 0u);
}

TEST(TimerQueueTest, AnEntryPushedInThePastIsDueAtOnce) {
    engine::TimerQueue<E> q;
    std::vector<E> out;
    q.popDue(10, 1e-7, out);
    q.push({9.0, 1});  // a repeating call catching up
    q.popDue(10, 1e-7, out);
    EXPECT_EQ(seqs(out), (std::vector<std::uint64_t>{1}));
}

}  // namespace
