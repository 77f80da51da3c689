#pragma once
// What a video file holds, read by FFmpeg's libavformat without decoding a frame: its duration and
// the size of its first video stream. The library is loaded by the first probe (dlopen of
// libavformat.so.59), so a program that never plays a clip never maps FFmpeg's codec libraries;
// a machine without it gets an error naming why.
#include <filesystem>
#include <string>

namespace engine {

struct ClipInfo {
    bool ok = false;
    std::string error;      // why not, when !ok
    double duration = 0;    // seconds
    int width = 0;
    int height = 0;
    std::string container;  // the format libavformat recognised ("mov,mp4,m4a,3gp,3g2,mj2", ...)
};

ClipInfo probeClip(const std::filesystem::path& file);

}  // namespace engine
