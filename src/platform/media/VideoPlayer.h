#pragma once
// A video player for a local file shown on an interface surface. Headless it is a model of
// playback: `Play` probes the file (duration and size) and the clip then runs on real time — a
// promotion plays on while the game is paused — for its duration, from the start again when it
// loops, else it stops at the end. A file that can't be read is a logged error and no playback.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/media/ClipProbe.h"

namespace engine {

class VideoPlayer : public Component {
    TRELLIS_CLASS(VideoPlayer)
public:
    std::string url;                    // a local file path
    bool isLooping = true;
    Ref<GameObject> targetSurface;      // where the frames go (the raw image object)

    void Play();
    void Stop();
    void update() override;

    bool isPlaying() const { return playing_; }
    double time() const { return time_; }       // seconds into the clip
    const ClipInfo& clip() const { return clip_; }
    int loopsCompleted() const { return loops_; }

private:
    ClipInfo clip_;
    std::string probed_;  // the url clip_ describes
    bool playing_ = false;
    double time_ = 0;
    int loops_ = 0;
};

}  // namespace engine
