#pragma once
// The screen the game is shown on, in pixels. Headless there is no display: the size is a setting
// (the `--screen WxH` option), a landscape phone unless told otherwise. It belongs to the current
// engine, as the audio listener does: a new engine starts at the default size.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct ScreenSize {
    int width = 0, height = 0;
    constexpr bool operator==(const ScreenSize&) const = default;
};

class Screen {
public:
    static constexpr ScreenSize kDefault{2400, 1080};
    // Sizes beyond this are taken for typing mistakes rather than displays.
    static constexpr int kMaxSide = 16384;

    static int width();
    static int height();
    static ScreenSize size();
    // Refused with a logged error (the size stays) unless both sides are within 1..kMaxSide.
    static bool setSize(int width, int height);

    // Reads "WxH" ("2400x1080", also with 'X'); on failure `error` says why, in a sentence.
    static std::optional<ScreenSize> parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace engine
