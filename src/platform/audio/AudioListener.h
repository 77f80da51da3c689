#pragma once
// Where sounds are heard: the global listener volume and the "sound played" hooks the
// transcript subscribes to. Both belong to the current engine: a new engine starts at volume 1
// with no hooks, so one test or run can't leak into the next.
#include <functional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class AudioClip;
class AudioSource;

struct SoundPlayed {
    const AudioClip& clip;
    const AudioSource& source;
    bool oneShot;
    // What the player hears: clip scale × source volume × listener volume; 0 when muted.
    float volume;
};

class AudioListener : public Component {
    TRELLIS_CLASS(AudioListener)
public:
    using Hook = std::function<void(const SoundPlayed&)>;

    static float volume();
    static void setVolume(float volume);  // clamped to 0..1
    // Returns an id for unsubscribe. Hooks run in subscription order.
    static int subscribe(Hook hook);
    static void unsubscribe(int id);
    // Called by AudioSource each time a sound starts.
    static void reportPlayed(const SoundPlayed& sound);

    void SetVolume(float v) { setVolume(v); }
};

}  // namespace engine
