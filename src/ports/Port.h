#pragma once
// Ports: how a lower layer calls a higher one, or any caller reaches an optional long-lived object,
// without naming its class. A port is an interface (a class of pure virtual operations, beside it
// only plain records); an implementation provides itself when it is created and withdraws when it
// is destroyed; a caller asks for the port and skips the call while nobody provides it:
//
//     if (auto* sounds = ports::get<ports::Sounds>()) sounds->playButtonClickSound();
//
// Each port holds one provider per engine. A newer provider replaces the older one (the next scene's
// manager takes over from the last scene's); a provider that withdraws clears the port only while it
// is still the one provided, so the old scene's manager going after the new one came leaves the new
// one in place. Implementations that must keep the first instance check `get` before providing.
#include "platform/core/Context.h"

namespace ports {

namespace detail {
template <class Port>
struct Slot {
    Port* provider = nullptr;
};
}  // namespace detail

// The current provider of Port, or null.
template <class Port>
Port* get() {
    return engine::perEngine<detail::Slot<Port>>().provider;
}

template <class Port>
void provide(Port* provider) {
    engine::perEngine<detail::Slot<Port>>().provider = provider;
}

template <class Port>
void withdraw(Port* provider) {
    auto& slot = engine::perEngine<detail::Slot<Port>>();
    if (slot.provider == provider) slot.provider = nullptr;
}

}  // namespace ports
