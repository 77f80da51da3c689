/*
 * Supplies components' storage from per-size free lists and passes their requests to the current
 * engine's world and scheduler. A delayed call is first resolved by name to a registered
 * operation, and one that is unknown or takes an argument is logged and dropped before the
 * scheduler sees it. Apart from allocation, the forwarding calls need a current context.
 */
#include "platform/core/Component.h"

#include "platform/core/Context.h"
#include "platform/core/Registry.h"

namespace engine {

Component::~Component() = default;

namespace {
// Size classes of 16 bytes; each class carves 64 KiB slabs into blocks and keeps freed blocks on an
// intrusive list. Main thread only, as all component creation is. Slabs are kept for the run.
// Under AddressSanitizer the pools step aside so it still sees every component's lifetime.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSlab = 64 * 1024;

struct Pool {
    void* freeList = nullptr;
    char* next = nullptr;
    char* end = nullptr;
};

// Indexed by size in granules: 40 bytes round up to 48 and use pool 3, while 1024 uses pool 64,
// hence the extra element. The array is never deleted, so components destroyed late in process
// exit still find their pool.
Pool& poolFor(std::size_t rounded) {
    static Pool* pools = new Pool[kLargest / kGranule + 1];
    return pools[rounded / kGranule];
}
}  // namespace

void* Component::operator new(std::size_t size) {
    std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    if (!kPooled || rounded > kLargest) return ::operator new(size);
    Pool& p = poolFor(rounded);
    if (p.freeList) {
        void* block = p.freeList;
        p.freeList = *static_cast<void**>(block);
        return block;
    }
    // A tail too short for one block is abandoned: a slab holds 1365 blocks of 48 bytes and leaves
    // 16 unused.
    if (p.next + rounded > p.end) {
        p.next = static_cast<char*>(::operator new(kSlab));
        p.end = p.next + kSlab;
    }
    void* block = p.next;
    p.next += rounded;
    return block;
}

// The size must round as it did in operator new, because it alone selects the pool. The virtual
// destructor ensures this, passing the derived class's size even when deleting through a base
// pointer.
void Component::operator delete(void* block, std::size_t size) {
    std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    if (!kPooled || rounded > kLargest) return ::operator delete(block);
    Pool& p = poolFor(rounded);
    *static_cast<void**>(block) = p.freeList;
    p.freeList = block;
}

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before awake, or on an inactive object, just the flag changes and no callback is due.
    if (gameObject_ && gameObject_->activeInHierarchy() && awoken_)
        Context::current()->world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return live_; }

RoutineHandle Component::startRoutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Context::current()->log().error("Routine couldn't be started because the game object '" +
                                       (gameObject_ ? gameObject_->name() : std::string("?")) + "' is inactive");
        return {};
    }
    return Context::current()->scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { Context::current()->scheduler().stop(handle); }

void Component::stopAllRoutines() { Context::current()->scheduler().stopAll(*this); }

namespace {
const OpInfo* findOp(const Component& c, std::string_view name) {
    const ClassInfo* info = c.classInfo();
    const OpInfo* op = info ? info->op(name) : nullptr;
    if (!op || op->arg != ArgKind::None) {
        Context::current()->log().error("Trying to invoke method " + std::string(info ? info->name : "?") + "." +
                                       std::string(name) + " couldn't be called.");
        return nullptr;
    }
    return op;
}
}  // namespace

void Component::invoke(std::string_view operation, double delay) {
    // The -1 in place of an interval makes this a single call.
    if (const OpInfo* op = findOp(*this, operation)) Context::current()->scheduler().invoke(*this, *op, delay, -1);
}

void Component::invokeRepeating(std::string_view operation, double delay, double interval) {
    if (const OpInfo* op = findOp(*this, operation))
        Context::current()->scheduler().invoke(*this, *op, delay, interval);
}

void Component::cancelInvoke(std::string_view operation) {
    // The scheduler takes an empty name as all of the component's calls, so one passed by mistake
    // must stop here.
    if (operation.empty()) return;
    Context::current()->scheduler().cancelInvoke(*this, operation);
}

void Component::cancelInvoke() { Context::current()->scheduler().cancelInvoke(*this, {}); }

bool Component::isInvoking(std::string_view operation) const {
    for (auto& r : invokes_)
        if (r.op->name == operation) return true;
    return false;
}

}  // namespace engine
