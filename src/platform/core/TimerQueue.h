#pragma once
// Pending timed entries ordered by due time: a timing wheel of short buckets over a horizon, and a
// heap for what lies beyond it. Pushing is O(1); a frame with nothing due looks at one bucket; due
// entries come out in (due, scheduling order) order, so runs are reproducible.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

namespace engine {

template <class Entry>  // Entry has `double due`, `std::uint64_t seq` and operator>
class TimerQueue {
public:
    static constexpr double kBucketSeconds = 1.0 / 64;
    static constexpr std::int64_t kBuckets = 4096;  // a horizon of 64 s

    void push(const Entry& e) {
        ++size_;
        std::int64_t b = bucketOf(e.due);
        if (b < cursor_) b = cursor_;  // already due: the current bucket
        if (b - cursor_ >= kBuckets) overflow_.push(e);
        else wheel(b).push_back(e);
    }

    // Moves every entry due at `now` (within `epsilon`) into `out`, sorted.
    void popDue(double now, double epsilon, std::vector<Entry>& out) {
        out.clear();
        if (size_ == 0) return;
        const double limit = now + epsilon;
        const std::int64_t target = std::max(cursor_, bucketOf(limit));
        if (target - cursor_ >= kBuckets) {
            // A jump past the whole horizon: everything on the wheel is due.
            for (auto& bucket : buckets_) takeAll(bucket, out);
        } else {
            // Buckets before the target lie wholly in the past; the target bucket only partly.
            for (std::int64_t b = cursor_; b < target; ++b) takeAll(wheel(b), out);
            takeDue(wheel(target), limit, out);
        }
        cursor_ = target;
        // Entries from beyond the horizon that it now reaches: due ones go out, the rest onto the wheel.
        while (!overflow_.empty() && bucketOf(overflow_.top().due) - cursor_ < kBuckets) {
            Entry e = overflow_.top();
            overflow_.pop();
            if (e.due <= limit) out.push_back(e);
            else wheel(bucketOf(e.due)).push_back(e);
        }
        size_ -= out.size();
        std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return b > a; });
    }

    std::size_t size() const { return size_; }

private:
    static std::int64_t bucketOf(double due) { return static_cast<std::int64_t>(std::floor(due / kBucketSeconds)); }
    std::vector<Entry>& wheel(std::int64_t b) {
        if (buckets_.empty()) buckets_.resize(kBuckets);
        return buckets_[static_cast<std::size_t>(b % kBuckets)];
    }
    static void takeAll(std::vector<Entry>& bucket, std::vector<Entry>& out) {
        out.insert(out.end(), bucket.begin(), bucket.end());
        bucket.clear();
    }
    static void takeDue(std::vector<Entry>& bucket, double limit, std::vector<Entry>& out) {
        std::size_t keep = 0;
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (bucket[i].due <= limit) out.push_back(bucket[i]);
            else bucket[keep++] = bucket[i];
        }
        bucket.resize(keep);
    }

    std::vector<std::vector<Entry>> buckets_;  // made on first use: most engines in tests never wait
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> overflow_;
    std::int64_t cursor_ = 0;  // the bucket of the last popDue
    std::size_t size_ = 0;
};

}  // namespace engine
