#pragma once
// The window and the screenshot writer of the trellis executable (app/Presenter.h).
//
// In the window a person's input becomes script commands, run through the runner exactly as a
// script's are: a click on a button is `press PATH`, a slider dragged is `call PATH
// Slider.SetValue V`, a toggle tapped is `call PATH Toggle.SetIsOn B`, the on-screen stick or
// WASD / the arrows are `stick-hold X Y` and `stick-release` (W A S D are also held as keys,
// `key-hold W` / `key-release W`, for the screenshot tool's fly), Escape is `back`, the window losing
// and regaining focus is `app background` and `app foreground`, the mouse moved with no button is
// `mouse-move DX DY` / `mouse-still`, a press and drag away from the controls is `drag-move DX DY`
// / `drag-release`, and every frame is `frames 1`.
// So the transcript of a play is the transcript of its recording played back headless, and
// `--record FILE` writes those commands (runs of frames joined into one `frames N`).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Presenter.h"
#include "platform/device/ScreenCapture.h"
#include "platform/window/Window.h"

namespace app {

class WindowPresenter : public Presenter {
public:
    struct Setup {
        bool shown = true;    // false: a hidden window (screenshots, tests)
        bool paced = true;    // hold each frame to 1/fps of wall-clock time while shown
        engine::ScreenSize size{1200, 540};
        std::optional<std::filesystem::path> screenshots;
        std::optional<std::filesystem::path> record;
        int fps = 60;
        std::string scene = "StartupLoading";  // the launch scene, named in the recording
    };
    static std::unique_ptr<WindowPresenter> open(const Setup& setup, engine::Engine& engine, std::string& error);
    // The maker the executable hands to app::run: the options say what to open.
    static std::unique_ptr<Presenter> make(const Options& options, engine::Engine& engine, std::string& error);

    ~WindowPresenter() override;
    engine::ScreenSize screenSize() const override { return window_->frameSize(); }
    // The screenshot tool's capture: a PNG of the screen drawn `scale` times its size when the
    // renderer can, else at the screen size (said once).
    engine::CaptureResult capturePng(const std::filesystem::path& file, int scale);
    void afterFrame() override;
    void screenMoment() override;
    Outcome play(ScriptRunner& runner) override;

    engine::Window& window() { return *window_; }
    // The commands of the play so far, as --record writes them.
    const std::vector<std::string>& recorded() const { return recorded_; }
    // Draws the world now (a test looks at the controls before it clicks).
    void drawNow();
    // Called before each pass of the play's loop takes the window's events, with the number of
    // passes so far: tests queue a person's events there.
    std::function<void(int pass)> beforeEvents;

private:
    WindowPresenter(const Setup& setup, engine::Engine& engine, std::unique_ptr<engine::Window> window)
        : setup_(setup), engine_(engine), window_(std::move(window)) {}

    Status command(ScriptRunner& runner, const std::string& line);
    Status handle(ScriptRunner& runner, const engine::WindowEvent& e, bool& quit);
    Status pointer(ScriptRunner& runner, const engine::WindowEvent& e);
    Status keys(ScriptRunner& runner);
    Status heldLetter(ScriptRunner& runner, char letter, bool down);
    Status motion(ScriptRunner& runner);
    // The press begun on no control ends: `drag-release` if it dragged.
    Status liftFinger(ScriptRunner& runner);
    // The window's cursor lock made what the game asks (Input's lock) while the window is shown,
    // has the focus and no inspector; released otherwise and once it is closing.
    void syncCursor();
    void resized();
    void pace();
    bool writeRecording(std::string& error) const;

    Setup setup_;
    engine::Engine& engine_;
    std::unique_ptr<engine::Window> window_;
    int shots_ = 0;
    bool playing_ = false;
    std::vector<std::string> recorded_;
    // The pointer's grip: a button or toggle pressed (taken on release over it), a slider or the
    // stick being dragged.
    std::optional<engine::DrawnControl> grip_;
    bool keysUp_ = false, keysDown_ = false, keysLeft_ = false, keysRight_ = false;
    bool keyStick_ = false, background_ = false;
    unsigned heldLetters_ = 0;  // W A S D held down as keys too, a bit per letter
    // Motion of this pass in window pixels: the mouse with no button down, a press that began on
    // no control (a finger on the screen). The lines last sent for them; empty: still / lifted.
    engine::Vec2 mouseMotion_{}, dragMotion_{};
    bool freePress_ = false;
    std::string mouseLine_, dragLine_;
    bool focused_ = true, closing_ = false, saidCursor_ = false;
    double nextFrameAt_ = 0;
    engine::ScreenSize startSize_{};  // the screen when the play began: the recording's --screen
    bool saidScreenSize_ = false;
};

}  // namespace app

// The window plugin's entry point (trellis-window.so): the address of a PresenterMaker.
extern "C" const void* trellis_window_presenters();
