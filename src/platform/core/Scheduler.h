#pragma once
// Pending routine waits, named delayed calls and delayed destroys. Timed entries sit in two timer
// queues (game time, real time) so a frame with nothing due costs a look at one bucket per queue;
// stale entries (a stopped routine, a cancelled call) are dropped when they surface.
#include <cstdint>
#include <functional>
#include <queue>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/TimerQueue.h"

namespace engine {

class Component;
class Log;
struct OpInfo;

class Scheduler {
public:
    Scheduler(const Time& time, Log& log) : time_(time), log_(log) {}
    ~Scheduler();

    // --- routines ---
    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(Component& owner);
    bool isRunning(RoutineHandle handle) const;
    std::size_t runningCount() const { return running_; }

    // --- delayed calls (game time) ---
    void invoke(Component& target, const OpInfo& op, double delay, double interval /* < 0: once */);
    void cancelInvoke(Component& target, std::string_view opName /* empty: all */);

    // Destroy an object (or component) once `delay` seconds of game time have passed.
    void destroyLater(Object& object, double delay, std::function<void(Object&)> destroy);

    // Resumes everything due now: next-frame waits, then game-time, then real-time entries, then
    // conditions. Waits begun while ticking are due at the next tick at the earliest.
    void tick();

    // Used by the awaitables.
    void waitNextFrame(std::uint32_t slot);
    void waitGame(std::uint32_t slot, double seconds);
    void waitReal(std::uint32_t slot, double seconds);
    void waitCondition(std::uint32_t slot, std::function<bool()> condition);
    bool waitRoutine(std::uint32_t slot, RoutineHandle child);  // false: child already ended
    bool startChild(std::uint32_t parentSlot, Routine child);   // false: child ended at once

    std::size_t pendingTimed() const { return gameQueue_.size() + realQueue_.size(); }

private:
    enum class Kind : std::uint8_t { Routine, Invoke, Destroy };
    struct Entry {
        double due;
        std::uint64_t seq;  // ties resolve in order of scheduling, so runs are reproducible
        Kind kind;
        std::uint32_t slot;
        std::uint32_t generation;
        std::uint64_t token;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    using Queue = TimerQueue<Entry>;

    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        std::uint64_t waitToken = 0;  // bumped on every wait; stale queue entries don't match
        RoutineHandle parent;         // routine waiting for this one
        RoutineHandle child;          // routine this one waits for
        bool running = false;         // inside resume()
        bool stopRequested = false;
        bool inUse = false;
    };
    struct Delayed {
        std::function<void(Object&)> destroy;
    };

    RoutineHandle handleOf(std::uint32_t slot) const { return {slot, slots_[slot].generation}; }
    Slot* live(RoutineHandle h);
    const Slot* live(RoutineHandle h) const;
    std::uint32_t allocate(Component& owner, Routine::Handle h);
    void resume(std::uint32_t slot);
    void finish(std::uint32_t slot);
    void release(std::uint32_t slot);
    void push(Queue& q, double due, Kind kind, std::uint32_t slot, std::uint32_t gen, std::uint64_t token);
    void dispatch(const Entry& e);
    void drain(Queue& q, double now);
    void fireInvoke(const Entry& e);

    const Time& time_;
    Log& log_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t running_ = 0;
    Queue gameQueue_, realQueue_;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> nextFrame_, nextFrameSwap_;
    // Conditions live with their waits, not in the slots: slots stay small and hot.
    struct ConditionWait {
        std::uint32_t slot;
        std::uint64_t token;
        std::function<bool()> condition;
    };
    std::vector<ConditionWait> conditions_, conditionsSwap_;
    std::vector<Entry> due_;  // the batch being dispatched
    std::uint64_t seq_ = 0;
    std::uint64_t tokens_ = 0;

    // Delayed-call bookkeeping: token -> (op, interval).
    struct InvokeInfo {
        const OpInfo* op;
        double interval;
    };
    std::unordered_map<std::uint64_t, InvokeInfo> invokes_;
    std::unordered_map<std::uint64_t, Delayed> destroys_;
};

}  // namespace engine
