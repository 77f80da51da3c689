/*
 * Models playback as a clock: Play probes the clip and starts at zero, update adds real time and
 * then wraps or stops at the clip's duration, and Stop rewinds.
 */
#include "platform/media/VideoPlayer.h"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"

namespace engine {

TRELLIS_REGISTER(VideoPlayer)
void VideoPlayer::bind(ClassBuilder<VideoPlayer>& b) {
    b.field("url", &VideoPlayer::url)
        .field("isLooping", &VideoPlayer::isLooping)
        .field("targetSurface", &VideoPlayer::targetSurface)
        .op("Play", &VideoPlayer::Play)
        .op("Stop", &VideoPlayer::Stop)
        .getter("isPlaying", &VideoPlayer::isPlaying)
        .getter("time", &VideoPlayer::time);
}

void VideoPlayer::Play() {
    // The probe's result is kept for its url, failures included, so playing the same url again
    // doesn't read the file again.
    if (probed_ != url) {
        clip_ = probeClip(url);
        probed_ = url;
    }
    time_ = 0;
    loops_ = 0;
    playing_ = clip_.ok;
    if (!clip_.ok) {
        log().error("VideoPlayer: " + url + ": " + clip_.error);
        return;
    }
    log().info("VideoPlayer: playing " + std::filesystem::path(url).filename().string() + " (" + std::to_string(clip_.width) + "x" +
               std::to_string(clip_.height) + ", " + fmt::format("{:g}", clip_.duration) + " s)");
}

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0;
}

void VideoPlayer::update() {
    if (!playing_) return;
    time_ += engine::time().unscaledDeltaTime;
    if (time_ < clip_.duration) return;
    if (isLooping) {
        // With a 10 s clip, a time of 23 s adds two loops and leaves 3 s. The duration is above
        // zero here, as probeClip refuses a clip without one.
        loops_ += static_cast<int>(time_ / clip_.duration);
        time_ = std::fmod(time_, clip_.duration);
    } else {
        // Rests at the end, so time() reads the full duration, unlike after Stop.
        time_ = clip_.duration;
        playing_ = false;
    }
}

}  // namespace engine
