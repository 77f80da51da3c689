#pragma once
// The frame's clock. Game time advances by real time times the time scale; real time does not
// scale. Physics steps are a fixed 0.02 s of game time, driven by accumulated game time.
#include <cstdint>

namespace engine {

struct Time {
    double deltaTime = 0;          // game seconds of this frame (the fixed step inside fixedUpdate)
    double unscaledDeltaTime = 0;  // real seconds of this frame
    double time = 0;               // game seconds since start
    double unscaledTime = 0;       // real seconds since start
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;          // game time of the last physics step
    double maximumDeltaTime = 1.0 / 3;  // cap on the real time one frame counts, so a stall can't cascade
    // Cap on the game time of one frame (100 fixed steps): at a high time scale the surplus is
    // dropped, not caught up, so one frame never runs an unbounded number of physics steps.
    double maximumGameDeltaTime = 2.0;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// The time scale is 0..kMaxTimeScale: a hundred times faster than real time is far beyond any use.
inline constexpr double kMaxTimeScale = 100;

// Times closer than this count as equal: accumulating 1/60 s steps must reach 1.5 s on frame 90.
inline constexpr double kTimeEpsilon = 1e-7;

}  // namespace engine
