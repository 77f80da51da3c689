#include "platform/AudioListener.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Engine.h"

namespace engine {

TRELLIS_REGISTER(AudioListener)
void AudioListener::bind(ClassBuilder<AudioListener>& b) { b.op("SetVolume", &AudioListener::SetVolume); }

namespace {
struct ListenerState {
    std::uint64_t engineId = 0;
    float volume = 1;
    struct Entry {
        int id;
        AudioListener::Hook hook;
    };
    std::vector<Entry> hooks;
    int nextId = 1;
};

// Keyed by the current engine's id, which never repeats in a process: the first use under a new
// engine starts afresh. (Switching back to an older engine that is still alive starts afresh too;
// only tests nest engines, and none relies on the listener across that.)
ListenerState& state() {
    static ListenerState s;
    std::uint64_t id = Engine::current() ? Engine::current()->id() : 0;
    if (s.engineId != id) {
        s = ListenerState{};
        s.engineId = id;
    }
    return s;
}
}  // namespace

float AudioListener::volume() { return state().volume; }

void AudioListener::setVolume(float volume) { state().volume = volume >= 0 ? std::min(volume, 1.0f) : 0.0f; }

int AudioListener::subscribe(Hook hook) {
    ListenerState& s = state();
    s.hooks.push_back({s.nextId, std::move(hook)});
    return s.nextId++;
}

void AudioListener::unsubscribe(int id) {
    auto& hooks = state().hooks;
    std::erase_if(hooks, [id](const ListenerState::Entry& e) { return e.id == id; });
}

void AudioListener::reportPlayed(const SoundPlayed& sound) {
    // A copy: a hook may subscribe or unsubscribe while being told.
    auto hooks = state().hooks;
    for (auto& e : hooks) e.hook(sound);
}

}  // namespace engine
