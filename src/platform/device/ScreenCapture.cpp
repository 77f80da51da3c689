/*
 * Stands between whoever asks for a screen picture and the capturer that makes it. The capturer
 * and the folder are per-engine state; capture runs its checks first and calls the capturer last,
 * so a refusal writes nothing. capture doesn't apply the folder itself: the caller builds the full
 * path.
 */
#include "platform/device/ScreenCapture.h"

#include <system_error>

#include "platform/core/Context.h"
#include "platform/device/Application.h"

namespace engine {

namespace {
struct CaptureState {
    std::optional<ScreenCapture::Capturer> capturer;
    std::optional<std::filesystem::path> folder;
};
CaptureState& state() { return perEngine<CaptureState>(); }
// Lives as long as the program because extension returns a reference.
const std::string kNoExtension;
}  // namespace

void ScreenCapture::setCapturer(Capturer capturer) { state().capturer = std::move(capturer); }
void ScreenCapture::clearCapturer() { state().capturer.reset(); }
// A capturer with an empty write function counts as none, since calling an empty std::function
// throws.
bool ScreenCapture::available() { return state().capturer && state().capturer->write; }
const std::string& ScreenCapture::extension() { return available() ? state().capturer->extension : kNoExtension; }

CaptureResult ScreenCapture::capture(const std::filesystem::path& file, int scale) {
    CaptureResult r;
    r.file = file;
    if (!available()) {
        r.note = "there is no screen to capture here";
        return r;
    }
    if (scale < 1 || scale > kMaxScale) {
        r.note = "a scale of " + std::to_string(scale) + " is outside 1.." + std::to_string(kMaxScale);
        return r;
    }
    std::error_code ec;
    // A check that itself fails also refuses, because the file may then exist unseen.
    if (std::filesystem::exists(file, ec) || ec) {
        r.note = ec ? "cannot check " + file.string() + ": " + ec.message() : file.string() + " exists; it is kept";
        return r;
    }
    return state().capturer->write(file, scale);
}

void ScreenCapture::setFolder(std::optional<std::filesystem::path> folder) { state().folder = std::move(folder); }

std::filesystem::path ScreenCapture::folder() {
    if (state().folder) return *state().folder;
    return Context::current() ? app().dataFolder() : std::filesystem::path();
}

}  // namespace engine
