#pragma once
// Components give objects behaviour. The engine calls them at fixed moments, in this order:
//   awake      once, when the object is first active in the hierarchy
//   onEnable   each time the component becomes enabled and its object active
//   start      once, at the beginning of the first frame in which the component is live
//   fixedUpdate, update, lateUpdate   every physics step / frame while live
//   onDisable  each time it stops being live (disabled, object deactivated, destroyed)
//   onDestroy  once, when the component or its object is destroyed (if it was awoken)
// A class only pays for the phases it overrides: the per-frame lists hold just those.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct OpInfo;

enum Phase : unsigned { kFixedUpdate = 0, kUpdate = 1, kLateUpdate = 2, kPhaseCount = 3 };

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;

    // --- lifecycle, overridden as needed ---
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}

    // Physics contacts, delivered to the live components of both objects after a physics step.
    // Trigger stay arrives on every step the volumes overlap.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}

    // --- routines ---
    // Refused with a logged error when the object is inactive (nothing would ever resume it).
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // --- named delayed calls, in game time, by registered operation name ---
    void invoke(std::string_view operation, double delay);
    // First call after `delay`, then every `interval` seconds.
    void invokeRepeating(std::string_view operation, double delay, double interval);
    void cancelInvoke(std::string_view operation);
    void cancelInvoke();  // all of this component's delayed calls
    bool isInvoking(std::string_view operation) const;
    bool isInvoking() const { return !invokes_.empty(); }

    unsigned phases() const { return phases_; }

    // Components come from per-size pools, so the components of one class, made one after another,
    // sit next to each other in memory and a phase's dispatch walks them in order.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;
    template <class T>
    friend std::unique_ptr<Component> makeComponent();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;          // onEnable ran and onDisable not yet
    bool pendingStart_ = false;  // queued for start at the next frame
    unsigned phases_ = 0;        // bit per Phase this class overrides
    int phaseIndex_[kPhaseCount] = {-1, -1, -1};

    struct InvokeRecord {
        const OpInfo* op;
        std::uint64_t token;
    };
    std::vector<std::uint32_t> routines_;  // scheduler slots of running routines
    std::vector<InvokeRecord> invokes_;
};

// Which per-frame phases T overrides, known at compile time: &T::update names Component's
// own member unless T (or a base between) declares one.
template <class T>
constexpr unsigned phasesOf() {
    unsigned p = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) p |= 1u << kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) p |= 1u << kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) p |= 1u << kLateUpdate;
    return p;
}

template <class T>
std::unique_ptr<Component> makeComponent() {
    auto c = std::make_unique<T>();
    c->phases_ = phasesOf<T>();
    return c;
}

}  // namespace engine
