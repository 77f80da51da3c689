/*
 * Keeps one screen size per engine and turns WIDTHxHEIGHT text into a size. The getters and
 * setSize share one per-engine state, while parse changes nothing: its result takes effect once a
 * caller hands it to setSize. Both ways in hold each side to the same range.
 */
#include "platform/device/Screen.h"

#include <charconv>
#include <cstdint>

#include "platform/core/Context.h"

namespace engine {

namespace {
struct ScreenState {
    ScreenSize size = Screen::kDefault;
};

// The screen belongs to the current engine: a new engine starts at the default size.
ScreenState& state() { return perEngine<ScreenState>(); }

bool inRange(int side) { return side >= 1 && side <= Screen::kMaxSide; }

// The whole text must be one decimal int: "1080" gives 1080, while "1080p", " 1080", "+1080" and a
// number too large for int give nothing. A minus sign is read, so the caller still has to check
// the range.
std::optional<int> readSide(std::string_view digits) {
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}
}  // namespace

int Screen::width() { return state().size.width; }
int Screen::height() { return state().size.height; }
ScreenSize Screen::size() { return state().size; }

bool Screen::setSize(int width, int height) {
    if (!inRange(width) || !inRange(height)) {
        // Without a current engine the refusal shows only in the return value.
        if (Context::current())
            log().error("Screen: " + std::to_string(width) + "x" + std::to_string(height) +
                        " is not a screen size (each side 1.." + std::to_string(kMaxSide) + "); the size stays " +
                        std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()));
        return false;
    }
    state().size = {width, height};
    return true;
}

std::optional<ScreenSize> Screen::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ScreenSize> {
        if (error) *error = "expected WIDTHxHEIGHT in pixels, such as 2400x1080, found '" + std::string(text) + "'" + why;
        return std::nullopt;
    };
    // The first x splits the text, so "2400x1080x2" leaves "1080x2" for the height, which readSide
    // refuses.
    std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return fail("");
    std::optional<int> w = readSide(text.substr(0, x)), h = readSide(text.substr(x + 1));
    if (!w || !h) return fail("");
    if (!inRange(*w) || !inRange(*h)) return fail(": each side must be 1.." + std::to_string(kMaxSide));
    return ScreenSize{*w, *h};
}

}  // namespace engine
