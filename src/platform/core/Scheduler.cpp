#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace engine {

Scheduler::~Scheduler() {
    for (auto& s : slots_)
        if (s.inUse && s.handle) s.handle.destroy();
}

// --- routines ---

std::uint32_t Scheduler::allocate(Component& owner, Routine::Handle h) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.handle = h;
    s.owner = &owner;
    s.inUse = true;
    s.parent = {};
    s.child = {};
    s.stopRequested = false;
    s.running = false;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    owner.routines_.push_back(slot);
    ++running_;
    return slot;
}

Scheduler::Slot* Scheduler::live(RoutineHandle h) {
    if (!h || h.slot >= slots_.size()) return nullptr;
    Slot& s = slots_[h.slot];
    return s.inUse && s.generation == h.generation ? &s : nullptr;
}

const Scheduler::Slot* Scheduler::live(RoutineHandle h) const { return const_cast<Scheduler*>(this)->live(h); }

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    std::uint32_t slot = allocate(owner, routine.release());
    RoutineHandle h = handleOf(slot);
    resume(slot);  // runs to its first wait, as routines do
    return h;
}

bool Scheduler::isRunning(RoutineHandle handle) const { return live(handle) != nullptr; }

void Scheduler::resume(std::uint32_t slot) {
    Slot& s = slots_[slot];
    s.running = true;
    s.handle.resume();
    // slots_ may have grown during the resume (a routine started another): index again.
    Slot& after = slots_[slot];
    after.running = false;
    if (after.stopRequested || after.handle.done()) finish(slot);
}

void Scheduler::finish(std::uint32_t slot) {
    Slot& s = slots_[slot];
    if (s.handle.done() && s.handle.promise().error) {
        try {
            std::rethrow_exception(s.handle.promise().error);
        } catch (const std::exception& e) {
            log_.error(std::string("Routine on '") + (s.owner->gameObject() ? s.owner->gameObject()->name() : "?") +
                       "' ended with an error: " + e.what());
        } catch (...) {
            log_.error("Routine ended with an unknown error");
        }
    }
    RoutineHandle self = handleOf(slot);
    RoutineHandle parent = s.parent;
    RoutineHandle child = s.child;
    release(slot);
    // Stopping a routine stops the routine it was waiting for, which it had started.
    if (Slot* c = live(child); c && c->parent == self) {
        c->parent = {};
        stop(child);
    }
    // The routine waiting for this one goes on at once.
    if (Slot* p = live(parent); p && !p->running) {
        p->child = {};
        ++p->waitToken;
        resume(parent.slot);
    }
}

void Scheduler::release(std::uint32_t slot) {
    Slot& s = slots_[slot];
    s.handle.destroy();
    s.handle = {};
    // Routines usually end last-started first (stopAll goes from the back), so look there first:
    // stopping n routines of one component stays linear.
    auto& mine = s.owner->routines_;
    if (!mine.empty() && mine.back() == slot) mine.pop_back();
    else std::erase(mine, slot);
    s.owner = nullptr;
    s.inUse = false;
    ++s.waitToken;
    if (++s.generation == 0) s.generation = 1;
    freeSlots_.push_back(slot);
    --running_;
}

void Scheduler::stop(RoutineHandle handle) {
    Slot* s = live(handle);
    if (!s) return;
    if (s->running) {  // stopping itself: end when it next suspends
        s->stopRequested = true;
        return;
    }
    finish(handle.slot);
}

void Scheduler::stopAll(Component& owner) {
    auto slots = owner.routines_;  // finish() edits the owner's list
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) stop(handleOf(*it));
}

// --- waits ---

void Scheduler::waitNextFrame(std::uint32_t slot) { nextFrame_.push_back({slot, ++slots_[slot].waitToken}); }

void Scheduler::waitGame(std::uint32_t slot, double seconds) {
    // A wait of (almost) nothing is one frame, so a loop of zero waits can't spin within a frame.
    if (!(seconds > kTimeEpsilon)) return waitNextFrame(slot);
    Slot& s = slots_[slot];
    push(gameQueue_, time_.time + seconds, Kind::Routine, slot, s.generation, ++s.waitToken);
}

void Scheduler::waitReal(std::uint32_t slot, double seconds) {
    if (!(seconds > kTimeEpsilon)) return waitNextFrame(slot);
    Slot& s = slots_[slot];
    push(realQueue_, time_.unscaledTime + seconds, Kind::Routine, slot, s.generation, ++s.waitToken);
}

void Scheduler::waitCondition(std::uint32_t slot, std::function<bool()> condition) {
    conditions_.push_back({slot, ++slots_[slot].waitToken, std::move(condition)});
}

bool Scheduler::waitRoutine(std::uint32_t slot, RoutineHandle child) {
    Slot* c = live(child);
    if (!c || child == handleOf(slot)) return false;
    if (c->parent) return false;  // someone waits for it already; don't steal the wake-up
    c->parent = handleOf(slot);
    Slot& s = slots_[slot];
    ++s.waitToken;
    return true;
}

bool Scheduler::startChild(std::uint32_t parentSlot, Routine child) {
    Component* owner = slots_[parentSlot].owner;
    std::uint32_t c = allocate(*owner, child.release());
    RoutineHandle ch = handleOf(c);
    slots_[c].parent = handleOf(parentSlot);
    slots_[parentSlot].child = ch;
    ++slots_[parentSlot].waitToken;
    // The parent is suspended in this call; if the child ends at once, finish() must not resume
    // it from here, so mark it running until we return.
    bool wasRunning = slots_[parentSlot].running;
    slots_[parentSlot].running = true;
    resume(c);
    slots_[parentSlot].running = wasRunning;
    if (live(ch)) return true;
    slots_[parentSlot].child = {};
    return false;
}

// --- delayed calls and destroys ---

void Scheduler::invoke(Component& target, const OpInfo& op, double delay, double interval) {
    std::uint64_t token = ++tokens_;
    target.invokes_.push_back({&op, token});
    invokes_[token] = {&op, interval};
    push(gameQueue_, time_.time + std::max(delay, 0.0), Kind::Invoke, target.slot(), target.generation(), token);
}

void Scheduler::cancelInvoke(Component& target, std::string_view opName) {
    std::erase_if(target.invokes_, [&](const Component::InvokeRecord& r) {
        bool match = opName.empty() || r.op->name == opName;
        if (match) invokes_.erase(r.token);
        return match;
    });
}

void Scheduler::destroyLater(Object& object, double delay, std::function<void(Object&)> destroy) {
    std::uint64_t token = ++tokens_;
    destroys_[token] = {std::move(destroy)};
    push(gameQueue_, time_.time + std::max(delay, 0.0), Kind::Destroy, object.slot(), object.generation(), token);
}

void Scheduler::push(Queue& q, double due, Kind kind, std::uint32_t slot, std::uint32_t gen, std::uint64_t token) {
    q.push({due, seq_++, kind, slot, gen, token});
}

// --- the tick ---

void Scheduler::tick() {
    nextFrameSwap_.clear();
    std::swap(nextFrame_, nextFrameSwap_);
    for (auto [slot, token] : nextFrameSwap_) {
        Slot& s = slots_[slot];
        if (s.inUse && s.waitToken == token && !s.running) resume(slot);
    }
    drain(gameQueue_, time_.time);
    drain(realQueue_, time_.unscaledTime);
    conditionsSwap_.clear();
    std::swap(conditions_, conditionsSwap_);
    for (auto& wait : conditionsSwap_) {
        Slot& s = slots_[wait.slot];
        if (!s.inUse || s.waitToken != wait.token) continue;
        bool holds = false;
        try {
            holds = wait.condition();
        } catch (const std::exception& e) {
            log_.error(std::string("Routine wait condition failed: ") + e.what());
            holds = true;  // let the routine go on rather than hang forever
        }
        if (holds) resume(wait.slot);
        else conditions_.push_back(std::move(wait));
    }
}

void Scheduler::drain(Queue& q, double now) {
    // A repeating call that fell behind schedules its next turn in the past: take batches until
    // nothing more is due (each turn moves it on by its interval, so this ends).
    // due_ is reused so a frame allocates nothing; dispatching never drains again.
    for (q.popDue(now, kTimeEpsilon, due_); !due_.empty(); q.popDue(now, kTimeEpsilon, due_))
        for (const Entry& e : due_) dispatch(e);
}

void Scheduler::dispatch(const Entry& e) {
    switch (e.kind) {
        case Kind::Routine: {
            Slot& s = slots_[e.slot];
            if (s.inUse && s.generation == e.generation && s.waitToken == e.token && !s.running) resume(e.slot);
            break;
        }
        case Kind::Invoke:
            fireInvoke(e);
            break;
        case Kind::Destroy: {
            auto it = destroys_.find(e.token);
            if (it == destroys_.end()) break;
            auto fn = std::move(it->second.destroy);
            destroys_.erase(it);
            if (Object* o = ObjectTable::lookup(e.slot, e.generation)) fn(*o);
            break;
        }
    }
}

void Scheduler::fireInvoke(const Entry& e) {
    auto it = invokes_.find(e.token);
    if (it == invokes_.end()) return;  // cancelled
    auto* target = dynamic_cast<Component*>(ObjectTable::lookup(e.slot, e.generation));
    if (!target) {
        invokes_.erase(it);
        return;
    }
    InvokeInfo info = it->second;
    if (info.interval < 0) {
        invokes_.erase(it);
        std::erase_if(target->invokes_, [&](const Component::InvokeRecord& r) { return r.token == e.token; });
    } else {
        // Next occurrence from the scheduled time, not from now, so a repeating call keeps its
        // rhythm; an interval of (almost) nothing becomes one call per frame.
        double next = std::max(e.due + info.interval, time_.time + kTimeEpsilon * 2);
        push(gameQueue_, next, Kind::Invoke, e.slot, e.generation, e.token);
    }
    info.op->call(*target, ArgValue{});
}

}  // namespace engine
