// The window under a virtual display (this program runs under xvfb-run): the demo's screens
// against reference pictures, clicks and drags as a person makes them, a recorded play played
// back headless, and the error without a display.
#include <SDL.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Session.h"
#include "app/window/WindowPresenter.h"
#include "cameras/MouseOrbitForLevel7.h"
#include "cameras/ScreenShotScript.h"
#include "platform/core/GameObject.h"
#include "platform/device/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Button.h"
#include "support/TestEngine.h"

namespace fs = std::filesystem;

namespace {

fs::path freshFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("trellis-window-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A person at the window: at pass N of the play's loop, these events are queued.
struct Person {
    std::function<void(app::WindowPresenter&, int pass)> act;
    app::WindowPresenter* presenter = nullptr;
};

void mouse(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(x);
        e.motion.y = static_cast<Sint32>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(x);
        e.button.y = static_cast<Sint32>(y);
    }
    SDL_PushEvent(&e);
}

// The mouse moved by (right, down) pixels as SDL reports it, with these buttons held.
void moveMouse(int right, int down, Uint32 buttons = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = right;
    e.motion.yrel = down;
    e.motion.state = buttons;
    SDL_PushEvent(&e);
}

void focus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

// The play's commands other than its frames.
std::vector<std::string> acts(const std::vector<std::string>& recorded) {
    std::vector<std::string> out;
    for (const std::string& line : recorded)
        if (!line.starts_with("frames ")) out.push_back(line);
    return out;
}

void closeWindow() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// The window resized as a person resizes it: its new size, then the event SDL sends.
void resizeWindow(int width, int height) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), width, height);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&e);
}

// A maker of an unpaced window, shown (a hidden one can't be resized) or hidden, recording when
// the options say so; `act` runs before each pass of the play, as a person's hand.
app::PresenterMaker windowMaker(bool shown, app::WindowPresenter*& presenter, std::function<void(int pass)> act) {
    return [shown, &presenter, act](const app::Options& opt, engine::Engine& e, std::string& error)
               -> std::unique_ptr<app::Presenter> {
        app::WindowPresenter::Setup s;
        s.shown = shown;
        s.paced = false;
        s.size = opt.screen;
        s.record = opt.record;
        s.scene = opt.scene;
        auto p = app::WindowPresenter::open(s, e, error);
        if (!p) return nullptr;
        presenter = p.get();
        p->beforeEvents = act;
        return p;
    };
}

// Runs the program as `trellis --window` would, in a hidden, unpaced window driven by `person`.
int play(app::Options o, Person& person, std::string& transcript) {
    o.window = true;
    o.screenGiven = true;
    std::ostringstream out, err;
    std::istringstream in;
    app::PresenterMaker maker =
        windowMaker(false, person.presenter, [&person](int pass) { person.act(*person.presenter, pass); });
    const int code = app::run(o, out, err, in, maker);
    transcript = out.str();
    EXPECT_EQ(err.str(), "");
    return code;
}

const engine::DrawnControl* controlNamed(app::WindowPresenter& p, const std::string& name) {
    for (const engine::DrawnControl& c : p.window().controls())
        if (c.control && c.control->gameObject() && c.control->gameObject()->name() == name) return &c;
    return nullptr;
}

// A click at the centre of the control named `name` (its object's name), which must be drawn.
void clickOn(app::WindowPresenter& p, const std::string& name) {
    const engine::DrawnControl* c = controlNamed(p, name);
    ASSERT_NE(c, nullptr) << name;
    mouse(SDL_MOUSEBUTTONDOWN, c->rect.x + c->rect.width / 2, c->rect.y + c->rect.height / 2);
    mouse(SDL_MOUSEBUTTONUP, c->rect.x + c->rect.width / 2, c->rect.y + c->rect.height / 2);
}

app::Options options(const std::string& scene, const fs::path& data) {
    app::Options o;
    o.scene = scene;
    o.dataDir = data;
    o.screen = {960, 432};
    return o;
}

// The transcript of a script run headless, as `trellis --script` runs it, from `scene` with its
// data in `data`; the run must pass.
std::string runHeadless(const std::string& scene, const fs::path& script, const fs::path& data) {
    app::Options o = options(scene, data);
    o.script = script;
    std::ostringstream out, err;
    std::istringstream in;
    EXPECT_EQ(app::run(o, out, err, in), app::kExitPassed) << err.str() << out.str();
    return out.str();
}

}  // namespace

// The game's screens drawn headless (tests/window/screens.script opens them directly: the main
// menu, level 0 at its objective, in play with the navigation line, paused, the garage) against
// the pictures checked in beside this test. Software rendering gives the same pixels on one
// machine; the tolerance absorbs edge smoothing. A change to those scenes changes the pictures:
// TRELLIS_UPDATE_REFERENCES=1 writes them anew (look at them before checking them in).
TEST(WindowScreens, TheGamesScreensMatchTheReferencePictures) {
    const fs::path dir = freshFolder("shots");
    app::Options o = options("MainMenu", dir / "data");
    o.script = fs::path(TRELLIS_TEST_DIR) / "window" / "screens.script";
    o.screenshots = dir / "shots";
    o.screen = {480, 216};
    o.screenGiven = true;
    o.quiet = true;
    std::ostringstream out, err;
    std::istringstream in;
    ASSERT_EQ(app::run(o, out, err, in, app::WindowPresenter::make), app::kExitPassed) << err.str() << out.str();
    const bool update = std::getenv("TRELLIS_UPDATE_REFERENCES") != nullptr;
    const fs::path references = fs::path(TRELLIS_TEST_DIR) / "window" / "reference";
    // The script's screenshot commands; the others are the scene changes' own.
    for (const char* name : {"002-MainMenu.png", "004-GamePlay.png", "005-GamePlay.png", "006-GamePlay.png",
                             "008-Garage.png"}) {
        SCOPED_TRACE(name);
        const fs::path shot = dir / "shots" / name;
        ASSERT_TRUE(fs::exists(shot)) << "the script's screens changed: no " << name;
        if (update) {
            fs::create_directories(references);
            fs::copy_file(shot, references / name, fs::copy_options::overwrite_existing);
            continue;
        }
        int w = 0, h = 0, n = 0, rw = 0, rh = 0, rn = 0;
        unsigned char* got = stbi_load(shot.c_str(), &w, &h, &n, 4);
        unsigned char* want = stbi_load((references / name).c_str(), &rw, &rh, &rn, 4);
        if (!got || !want) {
            stbi_image_free(got);
            stbi_image_free(want);
            FAIL() << "can't read the pictures";
        }
        EXPECT_EQ(w, rw);
        EXPECT_EQ(h, rh);
        int off = 0;
        for (int i = 0; w == rw && h == rh && i < w * h; ++i) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[i * 4 + c] - want[i * 4 + c]));
            if (worst > 12) ++off;
        }
        stbi_image_free(got);
        stbi_image_free(want);
        EXPECT_LE(off, w * h / 200) << off << " of " << w * h << " pixels differ";
    }
    fs::remove_all(dir);
}

// Every button drawn on the main menu is the one a click at its centre finds, and a click there
// presses that button and no other.
TEST(WindowInput, AClickOnAButtonsRectanglePressesExactlyThatButton) {
    const fs::path data = freshFolder("click");
    Person person;
    std::vector<std::string> centresFound, recorded;
    person.act = [&](app::WindowPresenter& p, int pass) {
        if (pass != 2) {
            if (pass == 6) {
                recorded = p.recorded();  // the presenter goes with the run
                closeWindow();
            }
            return;
        }
        for (const engine::DrawnControl& c : p.window().controls()) {
            if (c.kind != engine::DrawnControl::Kind::Button) continue;
            const engine::DrawnControl* at =
                p.window().controlAt(c.rect.x + c.rect.width / 2, c.rect.y + c.rect.height / 2);
            EXPECT_TRUE(at && at->control.get() == c.control.get()) << c.control->gameObject()->path();
            centresFound.push_back(c.control->gameObject()->path());
        }
        const engine::DrawnControl* rate = controlNamed(p, "RateUsButton");
        ASSERT_NE(rate, nullptr);
        // Pressed near its corner, released inside: one press. A click on no control: nothing.
        mouse(SDL_MOUSEBUTTONDOWN, rate->rect.x + 3, rate->rect.y + 3);
        mouse(SDL_MOUSEBUTTONUP, rate->rect.x + rate->rect.width - 3, rate->rect.y + rate->rect.height - 3);
        mouse(SDL_MOUSEBUTTONDOWN, 2, 2);
        mouse(SDL_MOUSEBUTTONUP, 2, 2);
        // A finger's tap, in fractions of the window, presses the same way.
        const engine::DrawnControl* garage = controlNamed(p, "GarageButton");
        ASSERT_NE(garage, nullptr);
        const engine::ScreenSize size = p.window().windowSize();
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.x = (garage->rect.x + garage->rect.width / 2) / static_cast<float>(size.width);
            e.tfinger.y = (garage->rect.y + garage->rect.height / 2) / static_cast<float>(size.height);
            SDL_PushEvent(&e);
        }
    };
    std::string transcript;
    ASSERT_EQ(play(options("MainMenu", data), person, transcript), app::kExitPassed) << transcript;
    EXPECT_GE(centresFound.size(), 6u);
    std::vector<std::string> presses;
    for (const std::string& line : recorded)
        if (line.starts_with("press ")) presses.push_back(line);
    EXPECT_EQ(presses, (std::vector<std::string>{"press Canvas/RateUsButton", "press Canvas/GarageButton"}));
    EXPECT_NE(transcript.find("press: Canvas/RateUsButton"), std::string::npos) << transcript;
    fs::remove_all(data);
}

// Letter keys the window doesn't take for itself reach the game as taps, and the wheel as notches:
// the screenshot tool's F and its zoom, as the recording keeps them.
TEST(WindowInput, FreeLetterKeysAreTapsAndTheWheelScrolls) {
    const fs::path data = freshFolder("keys");
    Person person;
    std::vector<std::string> recorded;
    person.act = [&](app::WindowPresenter& p, int pass) {
        if (pass == 2) {
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e{};
                e.type = type;
                e.key.keysym.sym = SDLK_f;
                SDL_PushEvent(&e);
            }
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = 2;
            SDL_PushEvent(&wheel);
        }
        if (pass == 4) {
            recorded = p.recorded();
            closeWindow();
        }
    };
    std::string transcript;
    ASSERT_EQ(play(options("MainMenu", data), person, transcript), app::kExitPassed) << transcript;
    std::vector<std::string> acts;
    for (const std::string& line : recorded)
        if (!line.starts_with("frames ")) acts.push_back(line);
    EXPECT_EQ(acts, (std::vector<std::string>{"key F", "scroll 2"}));
    EXPECT_NE(transcript.find("key: F pressed"), std::string::npos) << transcript;
    fs::remove_all(data);
}

// A drag on the on-screen stick walks the player forward; the recording of that play, played back
// headless by the executable's runner, writes the same transcript.
TEST(WindowInput, ADragOnTheJoystickMovesThePlayerAndTheRecordingPlaysBackTheSame) {
    const fs::path live = freshFolder("drag-live"), back = freshFolder("drag-back");
    const fs::path record = live / "play.script";
    Person person;
    person.act = [&](app::WindowPresenter& p, int pass) {
        if (pass == 3) {
            clickOn(p, "OkButton");
        } else if (pass == 10) {
            const engine::DrawnControl* stick = controlNamed(p, "Joystick");
            ASSERT_NE(stick, nullptr);
            const float cx = stick->rect.x + stick->rect.width / 2, cy = stick->rect.y + stick->rect.height / 2;
            mouse(SDL_MOUSEBUTTONDOWN, cx, cy);
            mouse(SDL_MOUSEMOTION, cx, cy - stick->rect.height * 0.45f);
        } else if (pass == 70) {
            mouse(SDL_MOUSEBUTTONUP, 0, 0);
        } else if (pass == 75) {
            closeWindow();
        }
    };
    app::Options o = options("GamePlay", live / "data");
    o.record = record;
    std::string played;
    ASSERT_EQ(play(o, person, played), app::kExitPassed) << played;
    const std::size_t released = played.find("stick: released; Player moved from ");
    ASSERT_NE(released, std::string::npos) << played;
    // "moved from (x, y, z) to (x, y, z)": forward is +z.
    const std::string line = played.substr(released, played.find('\n', released) - released);
    float x0, y0, z0, x1, y1, z1;
    ASSERT_EQ(std::sscanf(line.c_str(), "stick: released; Player moved from (%f, %f, %f) to (%f, %f, %f)", &x0, &y0,
                          &z0, &x1, &y1, &z1),
              6)
        << line;
    EXPECT_GT(z1 - z0, 1.0f) << line;

    EXPECT_EQ(lines(runHeadless("GamePlay", record, back / "data")), lines(played));
    fs::remove_all(live);
    fs::remove_all(back);
}

// The executable opens the window from its plugin: a short run writes its screen as a PNG of the
// --screen size, and a `screenshot` command adds one more.
TEST(WindowScreens, TheExecutableWritesScreenshotsThroughItsPlugin) {
    const fs::path dir = freshFolder("exe");
    {
        std::ofstream script(dir / "shots.script");
        script << "frames 2\nscreenshot\n";
    }
    const std::string cmd = std::string(TRELLIS_EXE) + " --scene MainMenu --screen 320x144 --quiet --script " +
                            (dir / "shots.script").string() + " --screenshots " + (dir / "s").string() +
                            " --data-dir " + (dir / "d").string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    for (const char* name : {"001-MainMenu.png", "002-MainMenu.png"}) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load((dir / "s" / name).c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr) << name;
        stbi_image_free(pixels);
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 144);
    }
    EXPECT_FALSE(fs::exists(dir / "s" / "003-MainMenu.png"));
    fs::remove_all(dir);
}

// The developer's screenshot tool in a development build with a window (hidden, for --screenshots):
// F writes a PNG in the capture folder at four times the screen size, or at the screen size with
// one log line when the renderer can't draw that large.
TEST(WindowScreens, TheScreenshotToolWritesAPngAtFourTimesTheScreenWhenItCan) {
    struct Case {
        std::string screen;
        int width, height;
        bool smaller;
    };
    for (const Case& c : {Case{"320x144", 1280, 576, false}, Case{"4200x60", 4200, 60, true}}) {
        SCOPED_TRACE(c.screen);
        const fs::path dir = freshFolder("tool");
        {
            std::ofstream script(dir / "tool.script");
            script << "set-pref SelectedLevel 10\nload GamePlay\nwait-scene GamePlay\nframes 1\n"
                      "press ObjectiveCanvas/ObjectiveScreen/OkButton\nkey F\nframes 1\nkey F\nframes 1\n";
        }
        const std::string cmd = std::string(TRELLIS_EXE) + " --scene MainMenu --dev-tools --screen " + c.screen +
                                " --script " + (dir / "tool.script").string() + " --screenshots " +
                                (dir / "s").string() + " --capture-dir " + (dir / "c").string() + " --data-dir " +
                                (dir / "d").string() + " >" + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        for (const char* name : {"Image 1.png", "Image 2.png"}) {
            int w = 0, h = 0, n = 0;
            unsigned char* pixels = stbi_load((dir / "c" / name).c_str(), &w, &h, &n, 4);
            ASSERT_NE(pixels, nullptr) << name;
            stbi_image_free(pixels);
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
        std::ifstream in(dir / "out.txt");
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string said = "Screen shots are taken at the screen size";
        const auto first = out.find(said);
        EXPECT_EQ(first != std::string::npos, c.smaller);
        if (first != std::string::npos) {
            EXPECT_EQ(out.find(said, first + 1), std::string::npos);  // said once
        }
        fs::remove_all(dir);
    }
}

// In a shown window: a resize changes the screen size the game sees (its canvases and scalers
// follow), and F1 shows the inspector over the frames that follow.
TEST(WindowInput, AResizedWindowIsTheGamesNewScreenAndF1ShowsTheInspector) {
    const fs::path data = freshFolder("resize");
    engine::ScreenSize seen{}, frame{};
    bool inspector = false;
    std::ostringstream out, err;
    std::istringstream in;
    app::WindowPresenter* presenter = nullptr;
    app::PresenterMaker maker = windowMaker(true, presenter, [&](int pass) {
        if (pass == 1) {
            resizeWindow(640, 360);
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_F1;
            SDL_PushEvent(&key);
        } else if (pass == 4) {
            seen = engine::Screen::size();
            frame = presenter->window().frameSize();
            inspector = presenter->window().inspectorShown();
            closeWindow();
        }
    });
    app::Options o = options("MainMenu", data);
    o.window = true;
    o.screenGiven = true;
    ASSERT_EQ(app::run(o, out, err, in, maker), app::kExitPassed) << err.str() << out.str();
    EXPECT_EQ(seen, (engine::ScreenSize{640, 360}));
    EXPECT_EQ(frame, seen);
    EXPECT_TRUE(inspector);
    fs::remove_all(data);
}

// A person's resizes are commands of the play: the recording keeps them after the size the play
// began at, and played back headless it writes the same transcript.
TEST(WindowInput, AResizeIsRecordedAndPlaysBackTheSame) {
    const fs::path live = freshFolder("resize-live"), back = freshFolder("resize-back");
    const fs::path record = live / "play.script";
    std::ostringstream out, err;
    std::istringstream in;
    app::WindowPresenter* presenter = nullptr;
    app::PresenterMaker maker = windowMaker(true, presenter, [&](int pass) {
        if (pass == 2) resizeWindow(640, 360);
        if (pass == 5) resizeWindow(400, 700);
        if (pass == 8) {
            EXPECT_EQ(presenter->window().frameSize(), (engine::ScreenSize{400, 700}));
            closeWindow();
        }
    });
    app::Options o = options("MainMenu", live / "data");
    o.window = true;
    o.screenGiven = true;
    o.record = record;
    ASSERT_EQ(app::run(o, out, err, in, maker), app::kExitPassed) << err.str() << out.str();
    const std::string played = out.str();
    EXPECT_NE(played.find("resize: the screen is 640x360"), std::string::npos) << played;
    std::ifstream file(record);
    const std::string recording((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(recording.find("--screen 960x432"), std::string::npos) << recording;
    const std::size_t first = recording.find("\nresize 640x360\n"), second = recording.find("\nresize 400x700\n");
    EXPECT_NE(first, std::string::npos) << recording;
    EXPECT_NE(second, std::string::npos) << recording;
    EXPECT_LT(first, second);

    EXPECT_EQ(lines(runHeadless("MainMenu", record, back / "data")), lines(played));
    fs::remove_all(live);
    fs::remove_all(back);
}

// The mouse moved with no button reaches the game's pointer axes in the scripts' units (0.1 a
// pixel, x right, y up: 10 pixels right and 5 down read as `mouse 1 -0.5` does), so the
// screenshot tool's camera turns 15 degrees right and pitches down for the frame it moved and stops
// with it. A motion with a button held is no such motion; the recording keeps mouse-move and
// mouse-still.
TEST(WindowInput, TheMouseMovedWithNoButtonTurnsTheScreenshotToolsCameraAsAScriptsMouseDoes) {
    const fs::path data = freshFolder("mouse");
    Person person;
    std::vector<std::string> recorded;
    ScreenShotScript* tool = nullptr;
    float yawBefore = 0, yawMoved = 0, yawAfter = 0, pitchMoved = 0;
    engine::Vec2 axisMoved, axisAfter{9, 9};
    person.act = [&](app::WindowPresenter& p, int pass) {
        engine::Engine& e = engine::engine();
        auto yaw = [&] { return tool->transform().localEulerAngles().y; };
        if (pass == 1) {
            // On an object of its own: the gameplay camera's is steered by its follow camera too.
            tool = e.world().createObject("Flyer")->addComponent<ScreenShotScript>();
            tool->developmentOnly = false;
            tool->AllowMovement = true;
        } else if (pass == 2) {
            yawBefore = yaw();
            moveMouse(6, 2);  // one frame's motion comes in several events
            moveMouse(4, 3);
        } else if (pass == 3) {
            axisMoved = e.input().pointerAxis();
            yawMoved = yaw();
            pitchMoved = tool->rotationY;
            moveMouse(30, 30, SDL_BUTTON_RMASK);
        } else if (pass == 5) {
            axisAfter = e.input().pointerAxis();
            yawAfter = yaw();
        } else if (pass == 6) {
            recorded = p.recorded();
            closeWindow();
        }
    };
    std::string transcript;
    ASSERT_EQ(play(options("MainMenu", data), person, transcript), app::kExitPassed) << transcript;
    EXPECT_EQ(axisMoved, (engine::Vec2{1, -0.5f}));
    EXPECT_NEAR(std::remainder(yawMoved - yawBefore, 360.0f), 15, 1e-3);  // sensitivityX 15 × 1
    EXPECT_FLOAT_EQ(pitchMoved, -7.5f);                                    // sensitivityY 15 × -0.5: looks down
    EXPECT_EQ(axisAfter, engine::Vec2{});
    EXPECT_NEAR(yawAfter, yawMoved, 1e-4);
    EXPECT_EQ(acts(recorded), (std::vector<std::string>{"mouse-move 1 -0.5", "mouse-still"}));
    EXPECT_NE(transcript.find("mouse: moving, 1 -0.5 a frame"), std::string::npos) << transcript;
    fs::remove_all(data);
}

void key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

// W A S D are the stick and also keys held, so the screenshot tool flies by them as by a
// script's key-hold; a key that comes up without having gone down in the play is nothing (a
// script's key-release of it would fail); P with no pause button on screen is the tool's pause.
TEST(WindowInput, WasdHoldTheKeysTooSoTheScreenshotToolFliesAndPIsItsPauseWithoutAPauseButton) {
    const fs::path data = freshFolder("fly");
    Person person;
    std::vector<std::string> recorded;
    ScreenShotScript* tool = nullptr;
    float z0 = 0, z1 = 0;
    person.act = [&](app::WindowPresenter& p, int pass) {
        if (pass == 1) {
            tool = engine::engine().world().createObject("Flyer")->addComponent<ScreenShotScript>();
            tool->developmentOnly = false;
            tool->AllowMovement = true;
        } else if (pass == 2) {
            z0 = tool->transform().position().z;
            key(SDLK_d, false);
            key(SDLK_w, true);
        } else if (pass == 32) {
            key(SDLK_w, false);
        } else if (pass == 34) {
            z1 = tool->transform().position().z;
            key(SDLK_p, true);
            key(SDLK_p, false);
        } else if (pass == 36) {
            EXPECT_TRUE(tool->paused);
            recorded = p.recorded();
            closeWindow();
        }
    };
    std::string transcript;
    ASSERT_EQ(play(options("MainMenu", data), person, transcript), app::kExitPassed) << transcript;
    EXPECT_NEAR(z1 - z0, 10, 0.01);  // 30 frames held: 0.5 s at MoveSpeed 20
    EXPECT_EQ(acts(recorded),
              (std::vector<std::string>{"stick-hold 0 1", "key-hold W", "stick-release", "key-release W", "key P"}));
    fs::remove_all(data);
}

// The cursor is locked while the game asks for it and the window has the focus: the lock follows
// Input's, goes with the focus and comes back with it, and gives way to the inspector (F1).
TEST(WindowInput, TheCursorLockFollowsTheGamesAndLetsGoWithoutTheFocusOrForTheInspector) {
    const fs::path data = freshFolder("lock");
    std::ostringstream out, err;
    std::istringstream in;
    app::WindowPresenter* presenter = nullptr;
    std::vector<std::pair<int, bool>> seen;  // pass, locked
    app::PresenterMaker maker = windowMaker(true, presenter, [&](int pass) {
        engine::Input& input = engine::engine().input();
        if (pass >= 2) seen.emplace_back(pass, presenter->window().cursorLocked());
        if (pass == 1) input.setCursorLocked(true);
        if (pass == 3) focus(false);
        if (pass == 5) focus(true);
        if (pass == 7) input.setCursorLocked(false);
        if (pass == 9) input.setCursorLocked(true);
        if (pass == 10 || pass == 11) key(SDLK_F1, true);
        if (pass == 12) closeWindow();
    });
    app::Options o = options("MainMenu", data);
    o.window = true;
    o.screenGiven = true;
    ASSERT_EQ(app::run(o, out, err, in, maker), app::kExitPassed) << err.str() << out.str();
    const std::vector<std::pair<int, bool>> want = {{2, true},  {3, true},  {4, false}, {5, false},
                                                    {6, true},  {7, true},  {8, false}, {9, false},
                                                    {10, true}, {11, false}, {12, true}};
    EXPECT_EQ(seen, want);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(err.str(), "");
    fs::remove_all(data);
}

// A press and drag where no control is drawn is a finger on the screen: the party level's
// look-around camera turns by it as by the scripts' drag, a tap on nothing stays nothing, and
// the recording (drag-move ... drag-release) played back headless writes the same transcript.
TEST(WindowInput, APressAndDragAwayFromTheControlsTurnsTheLookAroundCamera) {
    const fs::path live = freshFolder("look-live"), back = freshFolder("look-back");
    const fs::path record = live / "play.script";
    for (const fs::path& dir : {live, back}) {
        std::ofstream(dir / "level.script") << "set-pref UnlockedLevelsCount 7\nset-pref SelectedLevel 7\n";
        runHeadless("MainMenu", dir / "level.script", dir / "data");
    }
    Person person;
    std::vector<std::string> recorded;
    MouseOrbitForLevel7* orbit = nullptr;
    float yawBefore = 0, yawDragged = 0;
    float spotX = -1, spotY = -1;
    person.act = [&](app::WindowPresenter& p, int pass) {
        if (pass == 3) {
            clickOn(p, "OkButton");
        } else if (pass == 6) {
            orbit = engine::engine().world().findObjectOfType<MouseOrbitForLevel7>();
            ASSERT_NE(orbit, nullptr);
            yawBefore = orbit->rotationYAxis;
            const engine::ScreenSize size = p.window().windowSize();
            for (int y = 0; y < size.height && spotX < 0; y += 8)
                for (int x = 0; x < size.width && spotX < 0; x += 8)
                    if (!p.window().controlAt(static_cast<float>(x), static_cast<float>(y))) spotX = x, spotY = y;
            ASSERT_GE(spotX, 0);
            mouse(SDL_MOUSEBUTTONDOWN, spotX, spotY);  // a tap on nothing first
            mouse(SDL_MOUSEBUTTONUP, spotX, spotY);
            mouse(SDL_MOUSEBUTTONDOWN, spotX, spotY);
            moveMouse(20, 5, SDL_BUTTON_LMASK);
        } else if (pass == 9 && orbit) {
            mouse(SDL_MOUSEBUTTONUP, spotX, spotY);
            yawDragged = orbit->rotationYAxis;
        } else if (pass == 12) {
            recorded = p.recorded();
            closeWindow();
        }
    };
    app::Options o = options("GamePlay", live / "data");
    o.record = record;
    std::string played;
    ASSERT_EQ(play(o, person, played), app::kExitPassed) << played;
    ASSERT_NE(orbit, nullptr);
    // xSpeed 20 × axis 2 × distance 2 × 0.02 added to the turn in the frame it moved, then decaying.
    EXPECT_GT(yawDragged - yawBefore, 1.6f);
    const std::vector<std::string> a = acts(recorded);
    ASSERT_EQ(a.size(), 4u) << played;
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              (std::vector<std::string>{"drag-move 2 -0.5", "drag-move 0 0", "drag-release"}));

    EXPECT_EQ(lines(runHeadless("GamePlay", record, back / "data")), lines(played));
    fs::remove_all(live);
    fs::remove_all(back);
}

// A window that loses the focus mid-drag may never see the button come up: the finger is lifted
// then, before the game goes to the background.
TEST(WindowInput, ADragAwayFromTheControlsEndsWhenTheFocusGoes) {
    const fs::path data = freshFolder("drag-focus");
    Person person;
    std::vector<std::string> recorded;
    person.act = [&](app::WindowPresenter& p, int pass) {
        if (pass == 2) {
            mouse(SDL_MOUSEBUTTONDOWN, 2, 2);  // the main menu draws no control in its corner
            moveMouse(-10, 0, SDL_BUTTON_LMASK);
        } else if (pass == 3) {
            focus(false);
        } else if (pass == 5) {
            EXPECT_EQ(engine::engine().input().touchCount(), 0);
            recorded = p.recorded();
            closeWindow();
        }
    };
    std::string transcript;
    ASSERT_EQ(play(options("MainMenu", data), person, transcript), app::kExitPassed) << transcript;
    EXPECT_EQ(acts(recorded), (std::vector<std::string>{"drag-move -1 0", "drag-release", "app background"}));
    fs::remove_all(data);
}

// A picture is a file name inside the asset folder's pictures/: anything else, or a file that
// isn't a picture, is one error naming it, and the shape keeps its colour.
TEST(WindowScene, PicturesAreFileNamesInPicturesAndABadOneIsReportedOnce) {
    testing_support::TestEngine t;
    ASSERT_TRUE(t.engine().scenes().openNow("MainMenu"));
    std::string why;
    engine::WindowOptions wo;
    wo.size = {160, 90};
    wo.shown = false;
    auto window = engine::Window::open(wo, why);
    ASSERT_TRUE(window) << why;
    struct Case {
        const char* picture;
        const char* error;  // a fragment of the one error, or null for none
    };
    const Case cases[] = {
        {"showroom-floor.png", nullptr},
        {"../scenes/Garage.json", "the picture '../scenes/Garage.json' is not a file name in pictures/"},
        {"..", "the picture '..' is not a file name in pictures/"},
        {"missing.png", "pictures/missing.png can't be read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        t.errors.clear();
        engine::GameObject* o = t.engine().world().createObject(std::string("Shape-") + k.picture);
        auto* r = o->addComponent<engine::MeshRenderer>();
        r->picture = k.picture;
        window->draw(t.engine().world());
        window->draw(t.engine().world());
        if (!k.error) {
            EXPECT_TRUE(t.errors.empty());
        } else {
            ASSERT_EQ(t.errors.size(), 1u);
            EXPECT_NE(t.errors[0].find(k.error), std::string::npos) << t.errors[0];
        }
        EXPECT_GE(window->stats().sceneParts, 1);
        t.engine().world().destroy(o);
        t.driver().step();
    }
}

// Without a display the window can't open: a sentence and exit code 2, not a crash.
TEST(WindowErrors, NoDisplayOrAnUnwritableRecordingIsAClearErrorWithExitCodeTwo) {
    const fs::path dir = freshFolder("nodisplay");
    for (const char* what : {"--window", "--screenshots"}) {
        SCOPED_TRACE(what);
        const std::string arg = std::string(what) == "--window" ? "--window" : "--screenshots " + (dir / "s").string();
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " TRELLIS_EXE " " + arg +
                                " --data-dir " + (dir / "d").string() + " >/dev/null 2>" + (dir / "err").string();
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::ifstream in(dir / "err");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, std::string("trellis: ") + what +
                            ": there is no display (DISPLAY is not set); run it under a desktop or under xvfb-run\n");
    }
    // With a display, a recording that can't be written is refused before anyone plays.
    const std::string cmd = std::string(TRELLIS_EXE) + " --window --record " + (dir / "no" / "such" / "r.script").string() +
                            " --data-dir " + (dir / "d").string() + " >/dev/null 2>" + (dir / "err").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(dir / "err");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("--record: cannot write "), std::string::npos) << text;
    fs::remove_all(dir);
}
