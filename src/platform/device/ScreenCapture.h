#pragma once
// Screen capture to a file: a picture of the screen as it stands, written by whatever shows the
// game. The window writes a PNG of its last frame; a headless run has no pictures, so its capturer
// writes the screen dump (the texts and buttons a player would see) as text instead. Nobody set: a
// capture is refused with a reason. It belongs to the current engine, as the screen size does.
//
// Captures go into one folder, the application's data folder unless another is named (the
// `--capture-dir` option); the caller picks a free name there, and the capturer refuses to write
// over a file that exists, so a capture never replaces anything.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct CaptureResult {
    bool ok = false;
    std::filesystem::path file;  // what was written
    std::string note;            // ok: how (a smaller size than asked, a text dump); else why not
};

class ScreenCapture {
public:
    struct Capturer {
        std::string extension;  // of the files it writes: ".png", ".txt"
        // Writes `file` (whose extension is `extension`) at `scale` times the screen size if it can.
        std::function<CaptureResult(const std::filesystem::path& file, int scale)> write;
    };

    static void setCapturer(Capturer capturer);
    static void clearCapturer();
    static bool available();
    static const std::string& extension();
    // Refuses a file that exists and scales outside 1..kMaxScale; else the capturer's answer.
    static CaptureResult capture(const std::filesystem::path& file, int scale);

    // The folder captures go into: the named one, else the application's data folder.
    static void setFolder(std::optional<std::filesystem::path> folder);
    static std::filesystem::path folder();

    static constexpr int kMaxScale = 16;
};

}  // namespace engine
