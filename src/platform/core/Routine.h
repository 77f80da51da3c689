#pragma once
// Routines: C++20 coroutines started on a component, the engine's per-frame scripts.
//
//   engine::Routine LoadingManager::loadRoutine(std::string target) {
//       co_await engine::WaitForSeconds{1.5};        // game time: stretches while paused
//       co_await engine::WaitForSecondsRealtime{2};  // real time: does not
//       co_await engine::NextFrame{};
//       co_await engine::WaitUntil{[&] { return op->isDone(); }};
//       co_await otherRoutine();                      // runs it and waits for its end
//   }
//
// A routine runs synchronously from its start to its first wait. Waits are resumed by the
// scheduler after the frame's updates; a routine is stopped by handle, all at once, when its
// object is deactivated and when its component or object is destroyed.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Scheduler;

struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    // The scheduler takes the frame over when the routine starts.
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // co_await on a routine runs it on the same component and waits for its end.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// --- Awaitables. Each registers the suspended routine with its scheduler. ---

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of game time (scaled by the time scale).
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Seconds of real time (not scaled).
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked once per frame after the updates; resumes on the first frame it holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// Waits for a routine that is already running (by its handle).
struct WaitForRoutine {
    RoutineHandle routine;
    bool await_ready() const;
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct Routine::Awaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.valid(); }
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline Routine::Awaiter Routine::operator co_await() && { return Awaiter{std::move(*this)}; }

}  // namespace engine
