#include "app/window/WindowPresenter.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

#include <fmt/format.h>

#include "app/ScreenDump.h"
#include "app/Session.h"
#include "platform/device/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Toggle.h"

namespace app {

namespace {

// A path as a script names it: quoted when a space or a quote would split it.
std::string quoted(const std::string& path) {
    const bool plain = !path.empty() && path.find_first_of(" \t\"#\\") == std::string::npos;
    return plain ? path : jsonQuoted(path);
}

// Two decimals, written the shortest way ("0.5", "-1", "0.25").
std::string decimal(float v) {
    const double rounded = std::round(static_cast<double>(v) * 100) / 100;
    return fmt::format("{:g}", rounded == 0 ? 0.0 : rounded);
}

// The window's size for a play: the --screen size, shrunk to fit a desktop when it is a phone's.
engine::ScreenSize windowSizeFor(const Options& o) {
    engine::ScreenSize s = o.screen;
    if (!o.screenGiven) s = {1200, 540};
    return s;
}

}  // namespace

std::unique_ptr<WindowPresenter> WindowPresenter::open(const Setup& setup, engine::Engine& engine, std::string& error) {
    engine::WindowOptions wo;
    wo.size = setup.size;
    wo.shown = setup.shown;
    wo.resizable = setup.shown;
    std::unique_ptr<engine::Window> window = engine::Window::open(wo, error);
    if (!window) return nullptr;
    if (setup.screenshots) {
        std::error_code ec;
        std::filesystem::create_directories(*setup.screenshots, ec);
        if (ec || !std::filesystem::is_directory(*setup.screenshots, ec)) {
            error = "cannot make the folder " + setup.screenshots->string() + (ec ? ": " + ec.message() : "");
            return nullptr;
        }
    }
    if (setup.record) {
        // Found out now, not after a person has played for an hour.
        std::ofstream probe(*setup.record, std::ios::binary | std::ios::trunc);
        if (!probe) {
            error = "--record: cannot write " + setup.record->string();
            return nullptr;
        }
    }
    std::unique_ptr<WindowPresenter> presenter(new WindowPresenter(setup, engine, std::move(window)));
    WindowPresenter* self = presenter.get();
    engine::ScreenCapture::setCapturer(
        {".png", [self](const std::filesystem::path& file, int scale) { return self->capturePng(file, scale); }});
    return presenter;
}

WindowPresenter::~WindowPresenter() {
    // The capturer names this presenter; a headless run has none.
    if (engine::Context::current() == &engine_) engine::ScreenCapture::clearCapturer();
}

engine::CaptureResult WindowPresenter::capturePng(const std::filesystem::path& file, int scale) {
    engine::CaptureResult r;
    r.file = file;
    const engine::ScreenSize screen = window_->frameSize();
    const long long limit = window_->maxFrameSide();
    const bool scaled = scale > 1 && static_cast<long long>(screen.width) * scale <= limit &&
                        static_cast<long long>(screen.height) * scale <= limit;
    if (scale > 1 && !scaled && !saidScreenSize_) {
        saidScreenSize_ = true;
        r.note = fmt::format("Screen shots are taken at the screen size, {}x{}: the renderer can't draw {} times it",
                             screen.width, screen.height, scale);
    }
    if (scaled) {
        window_->setFrameSize({screen.width * scale, screen.height * scale});
        window_->draw(engine_.world());
    } else {
        drawNow();
    }
    std::string error;
    r.ok = window_->savePng(file, error);
    if (!r.ok) r.note = error;
    if (scaled) {
        window_->setFrameSize(screen);
        drawNow();
    }
    return r;
}

std::unique_ptr<Presenter> WindowPresenter::make(const Options& o, engine::Engine& engine, std::string& error) {
    Setup s;
    s.shown = o.window;
    s.size = o.window ? windowSizeFor(o) : o.screen;
    s.screenshots = o.screenshots;
    s.record = o.record;
    s.fps = o.fps;
    s.scene = o.scene;
    return open(s, engine, error);
}

void WindowPresenter::drawNow() {
    // Frames are drawn at the game's screen size, which a script's `resize` may have changed.
    if (const engine::ScreenSize s = engine::Screen::size(); s != window_->frameSize()) window_->setFrameSize(s);
    window_->draw(engine_.world());
}

void WindowPresenter::afterFrame() {
    if (!setup_.shown) return;
    drawNow();
    window_->present();
    if (!playing_) {
        // A script shown in the window: the window can still be closed, resized and inspected.
        engine::WindowEvent e;
        while (window_->poll(e)) {
            using Type = engine::WindowEvent::Type;
            if (e.type == Type::Quit) {
                closing_ = true;
                engine_.app().quit();
            } else if (e.type == Type::Resized) {
                resized();
            } else if (e.type == Type::FocusLost || e.type == Type::FocusGained) {
                focused_ = e.type == Type::FocusGained;
            } else if (e.type == Type::KeyDown && e.key == engine::Key::Inspector) {
                window_->setInspectorShown(!window_->inspectorShown());
            }
        }
        if (auto scale = window_->takeTimeScaleRequest()) engine_.setTimeScale(*scale);
    }
    syncCursor();
    pace();
}

void WindowPresenter::pace() {
    // The game's clock stays the fixed-step one; this only holds the frames to a person's pace.
    if (!setup_.paced) return;
    using Clock = std::chrono::steady_clock;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    const double step = 1.0 / std::max(1, setup_.fps);
    if (nextFrameAt_ == 0 || now > nextFrameAt_ + 0.25) nextFrameAt_ = now;  // fell behind: start over
    nextFrameAt_ += step;
    if (nextFrameAt_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
}

void WindowPresenter::syncCursor() {
    // The inspector is worked with the mouse: the cursor is free while it is shown.
    const bool want = setup_.shown && focused_ && !closing_ && !window_->inspectorShown() &&
                      engine_.input().cursorLocked();
    if (want == window_->cursorLocked()) return;
    std::string error;
    // Said once on stderr: the transcript stays what a headless playback writes.
    if (!window_->setCursorLocked(want, error) && !saidCursor_) {
        saidCursor_ = true;
        fmt::print(stderr, "trellis: window: {}\n", error);
    }
}

void WindowPresenter::resized() {
    const engine::ScreenSize s = window_->windowSize();
    if (s.width < 1 || s.height < 1) return;
    window_->setFrameSize(s);
    engine::Screen::setSize(s.width, s.height);
}

void WindowPresenter::screenMoment() {
    if (!setup_.screenshots) return;
    drawNow();
    std::string scene = engine_.scenes().activeSceneName();
    std::replace_if(scene.begin(), scene.end(), [](char c) { return c == '/' || c == ' '; }, '_');
    const auto file = *setup_.screenshots / fmt::format("{:03}-{}.png", ++shots_, scene);
    std::string error;
    if (!window_->savePng(file, error)) engine_.log().error("screenshot: " + error);
}

Status WindowPresenter::command(ScriptRunner& runner, const std::string& line) {
    auto parsed = parseScript(line, setup_.record ? setup_.record->string() : "window");
    if (const auto* e = std::get_if<ScriptError>(&parsed)) {
        engine_.log().error("window: " + e->message());
        return Status::Continue;
    }
    Status status = Status::Continue;
    for (const Step& step : std::get<Script>(parsed).steps) {
        status = runner.runStep(step);
        if (status != Status::Continue) break;
    }
    if (line == "frames 1" && !recorded_.empty() && recorded_.back().starts_with("frames ")) {
        const std::uint64_t n = std::stoull(recorded_.back().substr(7));
        recorded_.back() = "frames " + std::to_string(n + 1);
    } else {
        recorded_.push_back(line);
    }
    return status;
}

Status WindowPresenter::pointer(ScriptRunner& runner, const engine::WindowEvent& e) {
    using Type = engine::WindowEvent::Type;
    using Kind = engine::DrawnControl::Kind;
    auto pathOf = [](const engine::DrawnControl& c) {
        engine::Component* component = c.control.get();
        return component && component->gameObject() ? component->gameObject()->path() : std::string();
    };
    auto stickAt = [&](const engine::DrawnControl& c) {
        const engine::ScreenSize win = window_->windowSize(), frame = window_->frameSize();
        float x = e.x, y = e.y;
        if (setup_.shown && win.width > 0 && win.height > 0) {
            x *= static_cast<float>(frame.width) / static_cast<float>(win.width);
            y *= static_cast<float>(frame.height) / static_cast<float>(win.height);
        }
        const float r = c.rect.width / 2;
        const float dx = std::clamp((x - c.rect.x - r) / r, -1.0f, 1.0f);
        const float dy = std::clamp(-(y - c.rect.y - r) / r, -1.0f, 1.0f);
        return "stick-hold " + decimal(dx) + " " + decimal(dy);
    };
    auto sliderAt = [&](const engine::DrawnControl& c) -> std::string {
        auto* slider = dynamic_cast<engine::Slider*>(c.control.get());
        if (!slider) return {};
        const engine::ScreenSize win = window_->windowSize(), frame = window_->frameSize();
        float x = e.x;
        if (setup_.shown && win.width > 0) x *= static_cast<float>(frame.width) / static_cast<float>(win.width);
        const float t = std::clamp((x - c.rect.x) / std::max(c.rect.width, 1.0f), 0.0f, 1.0f);
        const float v = slider->minValue + t * (slider->maxValue - slider->minValue);
        if (std::abs(v - slider->value()) < 1e-3f) return {};
        return "call " + quoted(pathOf(c)) + " Slider.SetValue " + decimal(v);
    };

    if (e.type == Type::PointerDown) {
        const engine::DrawnControl* at = window_->controlAt(e.x, e.y);
        if (!at) {
            // On no control: a finger on the screen, which the look-around cameras follow.
            freePress_ = true;
            dragMotion_ = {};
            return Status::Continue;
        }
        grip_ = *at;
        if (at->kind == Kind::Button || at->kind == Kind::Toggle) window_->setPressed(at->control.get());
        if (at->kind == Kind::Joystick) return command(runner, stickAt(*at));
        if (at->kind == Kind::Slider)
            if (std::string line = sliderAt(*at); !line.empty()) return command(runner, line);
        return Status::Continue;
    }
    if (!grip_) {
        if (e.type == Type::PointerMove) {
            engine::Vec2& into = freePress_ ? dragMotion_ : mouseMotion_;
            if (freePress_ || !e.buttonHeld) into = {into.x + e.dx, into.y + e.dy};
            return Status::Continue;
        }
        return liftFinger(runner);
    }
    const engine::DrawnControl grip = *grip_;
    if (e.type == Type::PointerMove) {
        if (!grip.control) return Status::Continue;
        if (grip.kind == Kind::Joystick) return command(runner, stickAt(grip));
        if (grip.kind == Kind::Slider)
            if (std::string line = sliderAt(grip); !line.empty()) return command(runner, line);
        return Status::Continue;
    }
    // Released: a press counts where it began and ended on the same control, as on a phone.
    grip_.reset();
    window_->setPressed(nullptr);
    if (grip.kind == Kind::Joystick) return command(runner, "stick-release");
    const engine::DrawnControl* at = window_->controlAt(e.x, e.y);
    if (!at || !grip.control || at->control.get() != grip.control.get()) return Status::Continue;
    if (grip.kind == Kind::Button) return command(runner, "press " + quoted(pathOf(grip)));
    if (grip.kind == Kind::Toggle)
        if (auto* toggle = dynamic_cast<engine::Toggle*>(grip.control.get()))
            return command(runner, "call " + quoted(pathOf(grip)) + " Toggle.SetIsOn " + (toggle->isOn() ? "false" : "true"));
    return Status::Continue;
}

// WASD and the arrows hold the stick in eight directions.
Status WindowPresenter::keys(ScriptRunner& runner) {
    const float x = static_cast<float>(keysRight_) - static_cast<float>(keysLeft_);
    const float y = static_cast<float>(keysUp_) - static_cast<float>(keysDown_);
    if (x == 0 && y == 0) {
        if (!keyStick_) return Status::Continue;
        keyStick_ = false;
        return command(runner, "stick-release");
    }
    keyStick_ = true;
    const float k = x != 0 && y != 0 ? 0.71f : 1.0f;
    return command(runner, "stick-hold " + decimal(x * k) + " " + decimal(y * k));
}

Status WindowPresenter::liftFinger(ScriptRunner& runner) {
    if (!freePress_) return Status::Continue;
    freePress_ = false;
    dragMotion_ = {};
    if (dragLine_.empty()) return Status::Continue;  // never moved: a tap on nothing
    dragLine_.clear();
    return command(runner, "drag-release");
}

// The pass's motion, in the units of a mouse's axes, sent when it differs from what the pointer
// already does: a still mouse or finger costs no line per frame.
Status WindowPresenter::motion(ScriptRunner& runner) {
    auto axes = [](engine::Vec2 pixels) {
        const engine::Vec2 a = engine::Input::axisOfMotion(pixels.x, pixels.y);
        return decimal(std::clamp(a.x, -100.0f, 100.0f)) + " " + decimal(std::clamp(a.y, -100.0f, 100.0f));
    };
    Status status = Status::Continue;
    const engine::Vec2 drag = std::exchange(dragMotion_, {});
    // A press that hasn't moved yet is no drag: it may still be a tap.
    if (freePress_ && (drag != engine::Vec2{} || !dragLine_.empty())) {
        std::string line = "drag-move " + axes(drag);
        if (line != dragLine_) {
            dragLine_ = line;
            status = command(runner, line);
        }
    }
    const engine::Vec2 mouse = std::exchange(mouseMotion_, {});
    if (status != Status::Continue) return status;
    if (mouse != engine::Vec2{}) {
        std::string line = "mouse-move " + axes(mouse);
        if (line == mouseLine_) return Status::Continue;
        mouseLine_ = line;
        return command(runner, line);
    }
    if (mouseLine_.empty()) return Status::Continue;
    mouseLine_.clear();
    return command(runner, "mouse-still");
}

// A key-release only for a key this play holds: one pressed before the window had the focus
// comes up without having gone down, and releasing a key not held fails a script.
Status WindowPresenter::heldLetter(ScriptRunner& runner, char letter, bool down) {
    const unsigned bit = 1u << (letter - 'A');
    if (down == ((heldLetters_ & bit) != 0)) return Status::Continue;
    heldLetters_ ^= bit;
    return command(runner, std::string(down ? "key-hold " : "key-release ") + letter);
}

Status WindowPresenter::handle(ScriptRunner& runner, const engine::WindowEvent& e, bool& quit) {
    using Type = engine::WindowEvent::Type;
    switch (e.type) {
    case Type::Quit:
        quit = true;
        closing_ = true;
        syncCursor();
        return Status::Continue;
    case Type::Resized: {
        // Played as a command, so the recording keeps it and its playback sees the same sizes.
        const engine::ScreenSize size = window_->windowSize();
        if (size.width < 1 || size.height < 1 || size == engine::Screen::size()) return Status::Continue;
        return command(runner, fmt::format("resize {}x{}", size.width, size.height));
    }
    case Type::FocusLost: {
        focused_ = false;
        syncCursor();
        // Its release may never come here.
        if (const Status lifted = liftFinger(runner); lifted != Status::Continue) return lifted;
        if (background_) return Status::Continue;
        background_ = true;
        return command(runner, "app background");
    }
    case Type::FocusGained:
        focused_ = true;
        syncCursor();
        if (!background_) return Status::Continue;
        background_ = false;
        return command(runner, "app foreground");
    case Type::PointerDown:
    case Type::PointerMove:
    case Type::PointerUp: return pointer(runner, e);
    case Type::Wheel: return command(runner, "scroll " + decimal(std::clamp(e.y, -100.0f, 100.0f)));
    case Type::KeyDown:
    case Type::KeyUp: {
        const bool down = e.type == Type::KeyDown;
        if (e.repeat) return Status::Continue;
        // W A S D walk as the stick and are held as the keys they are (the screenshot tool flies
        // by them); the arrows are the stick alone.
        auto stickKey = [&](bool& held) {
            held = down;
            const Status status = keys(runner);
            return status == Status::Continue && e.letter ? heldLetter(runner, e.letter, down) : status;
        };
        switch (e.key) {
        case engine::Key::Up: return stickKey(keysUp_);
        case engine::Key::Down: return stickKey(keysDown_);
        case engine::Key::Left: return stickKey(keysLeft_);
        case engine::Key::Right: return stickKey(keysRight_);
        case engine::Key::Back: return down ? command(runner, "back") : Status::Continue;
        case engine::Key::Inspector:
            if (down) window_->setInspectorShown(!window_->inspectorShown());
            return Status::Continue;
        case engine::Key::Pause:
            if (!down) return Status::Continue;
            // The game's own pause: its pause button, or its resume button while paused.
            for (const engine::DrawnControl& c : window_->controls()) {
                auto* b = dynamic_cast<engine::Button*>(c.control.get());
                if (!b || !b->interactable || !b->gameObject()) continue;
                const std::string& name = b->gameObject()->name();
                if (name == "PauseButton" || name == "ResumeButton")
                    return command(runner, "press " + quoted(b->gameObject()->path()));
            }
            // No pause button on screen: P is the letter key (the screenshot tool's pause).
            return e.letter ? command(runner, std::string("key ") + e.letter) : Status::Continue;
        case engine::Key::Letter:
            // The game's letter keys (the throw key, the developer tool's F I O) as taps.
            return down ? command(runner, std::string("key ") + e.letter) : Status::Continue;
        case engine::Key::Other: return Status::Continue;
        }
        return Status::Continue;
    }
    }
    return Status::Continue;
}

Outcome WindowPresenter::play(ScriptRunner& runner) {
    playing_ = true;
    startSize_ = window_->frameSize();
    runner.begin(setup_.record ? setup_.record->string() : "window");
    drawNow();
    Outcome outcome = Outcome::Completed;
    // Ends when the window closes, the game quits or a command fails; each pass runs a frame.
    bool closed = false;
    for (int pass = 0; !closed; ++pass) {
        if (beforeEvents) beforeEvents(pass);
        engine::WindowEvent e;
        Status status = Status::Continue;
        while (status == Status::Continue && !closed && window_->poll(e)) status = handle(runner, e, closed);
        if (status == Status::Continue && !closed) status = motion(runner);
        if (auto scale = window_->takeTimeScaleRequest(); scale && status == Status::Continue)
            status = command(runner, "timescale " + decimal(*scale));
        if (status == Status::Continue && !closed) status = command(runner, "frames 1");
        if (status == Status::Failed) outcome = Outcome::Failed;
        if (status == Status::Quit) outcome = Outcome::Quit;
        if (status != Status::Continue) break;
        if (!setup_.shown) drawNow();  // hidden: no frame hook drew it
    }
    runner.end();
    playing_ = false;
    std::string error;
    if (setup_.record && !writeRecording(error)) {
        runner.transcript().failure("FAILED --record: " + error);
        outcome = Outcome::Failed;
    }
    return outcome;
}

bool WindowPresenter::writeRecording(std::string& error) const {
    std::ofstream out(*setup_.record, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + setup_.record->string();
        return false;
    }
    const engine::ScreenSize s = startSize_;
    out << "# Recorded in the window from the scene " << setup_.scene << " (window resizes are its resize lines).\n"
        << "# Play it back with: trellis --script FILE --scene " << setup_.scene
        << " --data-dir (a fresh folder) --screen " << s.width << 'x' << s.height << " --fps " << setup_.fps << "\n";
    for (const std::string& line : recorded_) out << line << '\n';
    out.flush();
    if (!out) {
        error = "cannot write " + setup_.record->string();
        return false;
    }
    return true;
}

}  // namespace app

// The plugin's one entry point: the executable looks it up by this name.
extern "C" const void* trellis_window_presenters() {
    static const app::PresenterMaker maker = app::WindowPresenter::make;
    return &maker;
}
