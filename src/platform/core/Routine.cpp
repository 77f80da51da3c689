/*
 * Hands each suspended routine to the scheduler, using the scheduler pointer and slot kept in its
 * promise.
 */
#include "platform/core/Routine.h"

#include "platform/core/Scheduler.h"

namespace engine {

void NextFrame::await_suspend(Routine::Handle h) const { h.promise().scheduler->waitNextFrame(h.promise().slot); }

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitGame(h.promise().slot, seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->waitReal(h.promise().slot, seconds);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    h.promise().scheduler->waitCondition(h.promise().slot, std::move(condition));
}

bool WaitForRoutine::await_ready() const { return !routine; }

bool WaitForRoutine::await_suspend(Routine::Handle h) const {
    // False, so the caller goes on at once, when the target has ended, is the caller itself or
    // already has a waiter.
    return h.promise().scheduler->waitRoutine(h.promise().slot, routine);
}

bool Routine::Awaiter::await_suspend(Routine::Handle h) {
    // Runs the child to its first wait inside this call; false means it has already ended.
    return h.promise().scheduler->startChild(h.promise().slot, std::move(child));
}

}  // namespace engine
