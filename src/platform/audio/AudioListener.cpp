#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(AudioListener)
void AudioListener::bind(ClassBuilder<AudioListener>& b) { b.op("SetVolume", &AudioListener::SetVolume); }

namespace {
struct ListenerState {
    float volume = 1;
    struct Entry {
        int id;
        AudioListener::Hook hook;
    };
    std::vector<Entry> hooks;
    int nextId = 1;
};

// The listener belongs to the current engine: a new engine starts at volume 1 with no hooks.
ListenerState& state() { return perEngine<ListenerState>(); }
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
