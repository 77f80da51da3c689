#include "platform/core/Object.h"

namespace engine {

Object::Object() {
    auto& t = ObjectTable::table();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.entries.size());
        t.entries.push_back({});
    }
    auto& e = t.entries[slot_];
    e.object = this;
    generation_ = e.generation;
    ++t.live;
}

Object::~Object() {
    auto& t = ObjectTable::table();
    auto& e = t.entries[slot_];
    e.object = nullptr;
    // Generation 0 means "never set" in a Ref, so skip it on wrap-around.
    if (++e.generation == 0) e.generation = 1;
    t.freeSlots.push_back(slot_);
    --t.live;
}

}  // namespace engine
