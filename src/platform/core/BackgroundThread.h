#pragma once
// The engine's helper threads (the HTTP worker, the outbox's mover, the embedded store's thread)
// call this first. Such a thread is woken by the frame (a request handed over) or by the system
// (an answer on its socket) at any moment, and a freshly woken thread that has slept a while is
// owed processor time, so the scheduler would often give it the processor the main thread is
// running on, in the middle of a frame, for as long as its work takes (encoding a commit: most of
// a millisecond). As a batch thread it never preempts anyone when it wakes: it runs on an idle
// processor, or when the running thread's slice ends or it waits. It still gets its fair share.
namespace engine {

// False when the system refuses; the thread then runs as it was, which is only slower to share.
bool runAsBackgroundThread();

}  // namespace engine
