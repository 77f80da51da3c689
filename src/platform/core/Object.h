#pragma once
// Base of everything a scene holds (objects and components), and Ref<T>: a weak reference that
// reads as null once its target is destroyed. Scene fields hold Refs, never raw pointers, so a
// reference into an unloaded scene can be tested instead of crashing.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ClassInfo;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }

    // The registered class of this object (fields and operations); null for unregistered types.
    virtual const ClassInfo* classInfo() const { return nullptr; }

protected:
    std::string name_;

private:
    std::uint32_t slot_;
    std::uint32_t generation_;
};

// The table of live objects. A slot's generation changes when its object dies, so a stale
// (slot, generation) pair is detected in O(1).
class ObjectTable {
public:
    static Object* lookup(std::uint32_t slot, std::uint32_t generation) {
        auto& t = table();
        if (slot >= t.entries.size()) return nullptr;
        const Entry& e = t.entries[slot];
        return e.generation == generation ? e.object : nullptr;
    }
    static std::size_t liveCount() { return table().live; }

private:
    friend class Object;
    struct Entry {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    struct Table {
        std::vector<Entry> entries;
        std::vector<std::uint32_t> freeSlots;
        std::size_t live = 0;
    };
    // Never destroyed: objects held in other statics may outlive any exit-time destructor order.
    static Table& table() {
        static Table& t = *new Table;
        return t;
    }
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object) {
            slot_ = object->slot();
            generation_ = object->generation();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(ObjectTable::lookup(slot_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    bool isSet() const { return generation_ != 0; }  // was assigned, alive or not

private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
