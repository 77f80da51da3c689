#pragma once
// What lives as long as one engine. The engine (platform/runtime) derives from Context; every
// module below it reaches the current engine's services through Context alone, so no module names
// a higher one.
//
// The core services (time, log, scheduler, world, local clock) are members. Everything else — the
// services of higher modules and any state that must start fresh with each engine (the screen size,
// the listener volume, a settings asset's cache) — is a slot: `local<T>()` makes a T on first use and
// keeps it until the engine goes; `emplace<T>(args...)` makes one now, with arguments. Slots are
// destroyed in the reverse order of their making, after the world's objects are gone, so a
// component's onDestroy can still use every service. Exactly one context is current at a time; a
// context made while another is current stacks on it and restores it when it goes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

class Context {
public:
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static Context* current() { return current_; }
    // Unique per engine made in this process (addresses can repeat; these don't).
    std::uint64_t id() const { return id_; }

    Time& time() { return time_; }
    Log& log() { return log_; }
    Scheduler& scheduler() { return scheduler_; }
    World& world() { return world_; }
    LocalClock& clock() { return clock_; }

    // The slot of T, made with T's default constructor on first use.
    template <class T>
    T& local() {
        if (T* made = find<T>()) return *made;
        return emplace<T>();
    }
    // Makes the slot of T now; a slot already made is replaced (its old value destroyed first).
    template <class T, class... Args>
    T& emplace(Args&&... args) {
        std::size_t index = slotIndex<T>();
        if (index >= slots_.size()) slots_.resize(index + 1);
        slots_[index].reset();
        auto owned = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
        T& value = owned->value;
        slots_[index] = std::move(owned);
        order_.push_back(index);
        return value;
    }
    // The slot of T, or null while it hasn't been made.
    template <class T>
    T* find() {
        std::size_t index = slotIndex<T>();
        if (index >= slots_.size() || !slots_[index]) return nullptr;
        return &static_cast<Holder<T>*>(slots_[index].get())->value;
    }

protected:
    Context();
    // Derived engines destroy their objects first (destroyAll) while every slot still exists.
    ~Context();

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Holder final : Slot {
        template <class... Args>
        explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };
    // One index per type, handed out in the order types are first asked for in this process.
    static std::size_t nextSlotIndex();
    template <class T>
    static std::size_t slotIndex() {
        static const std::size_t index = nextSlotIndex();
        return index;
    }

    static inline Context* current_ = nullptr;
    static inline std::uint64_t nextId_ = 1;
    std::uint64_t id_ = nextId_++;
    Context* previous_;
    Time time_;
    Log log_;
    Scheduler scheduler_;
    World world_;
    LocalClock clock_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::size_t> order_;  // indices in the order made, for destruction in reverse
};

// --- the core services of the current engine (valid while one exists) ---
inline const Time& time() { return Context::current()->time(); }
inline Log& log() { return Context::current()->log(); }
inline World& world() { return Context::current()->world(); }
inline LocalClock& clock() { return Context::current()->clock(); }

// State that lives as long as one engine: the current engine's slot of T, made on first use. With no
// engine (a static helper called from a plain test) it is one process-wide T.
template <class T>
T& perEngine() {
    if (Context* c = Context::current()) return c->local<T>();
    static T outside;
    return outside;
}

}  // namespace engine
