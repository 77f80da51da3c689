#pragma once
// A window on the running game: SDL2 for the window, its events and the OpenGL 3.3 context;
// the open scene drawn through its current camera with one directional and an ambient light; every
// canvas laid out at the window's size; the ad simulation's full-screen ads and banners over them.
//
// Frames are drawn into an offscreen framebuffer of exactly the screen size the game sees and
// then copied to the window, so a screenshot reads the same pixels whether the window is shown or
// hidden (under Xvfb nothing is shown). The module is linked only by the programs that open a
// window; the headless runs never load SDL or GL.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/device/Screen.h"
#include "platform/widgets/RectTransform.h"

namespace engine {

class World;
class Component;

// A control as drawn in the last frame, in window pixels with the origin at the top left.
struct DrawnControl {
    enum class Kind { Button, Toggle, Slider, Joystick };
    Kind kind;
    Rect rect;  // x, y: top-left corner
    Ref<Component> control;
    bool contains(float px, float py) const {
        return px >= rect.x && py >= rect.y && px < rect.x + rect.width && py < rect.y + rect.height;
    }
};

// A text as drawn in the last frame: the rectangle it was laid out in (window pixels, top left).
struct DrawnText {
    Rect rect;
    Ref<Component> text;
};

struct FrameStats {
    int drawCalls = 0;      // of the whole frame: scene, interface and overlays
    int sceneDrawCalls = 0;  // of the 3D scene alone
    int sceneParts = 0;     // shapes drawn in the scene (a person is several)
    int sceneObjects = 0;   // objects that gave at least one shape
    Ref<Component> camera;  // the camera the scene was drawn through; none: the view over the origin
};

// Letter: a letter key not taken by the others (`letter` says which, A to Z).
enum class Key { Other, Up, Down, Left, Right, Back, Pause, Inspector, Letter };

struct WindowEvent {
    enum class Type { Quit, Resized, FocusLost, FocusGained, PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Wheel };
    Type type = Type::Quit;
    float x = 0, y = 0;  // pointer events, in window pixels; Wheel: y is the notches turned, away from the user positive
    // PointerMove: how far it moved since the last one, in window pixels (y down). While the
    // cursor is locked this is the only thing that changes: the pointer itself stays put.
    float dx = 0, dy = 0;
    bool buttonHeld = false;  // PointerMove: a mouse button is down (a finger's move: it is)
    Key key = Key::Other;
    char letter = 0;  // the key's letter, A to Z, whatever its Key; 0 for the other keys
    bool repeat = false;  // a key held down that the system repeats
};

struct WindowOptions {
    ScreenSize size{1200, 540};
    bool shown = true;  // false: a hidden window that only renders (screenshots)
    bool resizable = true;
    std::string title = "Trellis School Life";
    std::filesystem::path assets;  // where pictures/ lives
};

class Window {
public:
    // Null, with `error` saying why in a sentence, when there is no display or no usable OpenGL.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size frames are drawn at: the window's drawable size (which the caller gives the game's
    // Screen), or a fixed size set for screenshots.
    ScreenSize frameSize() const;
    void setFrameSize(ScreenSize size);
    ScreenSize windowSize() const;
    // The longest side a frame can be drawn at (the GL's framebuffer limits, at most Screen::kMaxSide).
    int maxFrameSide() const;

    // Next pending event; false when none is left.
    bool poll(WindowEvent& event);

    // Draws the world as it stands into the frame and keeps the controls it drew for hit tests.
    void draw(World& world);
    // Shows the last frame in the window (nothing when hidden).
    void present();
    // Writes the last frame as a PNG; false with `error` when the file can't be written.
    bool savePng(const std::filesystem::path& file, std::string& error) const;
    // The last frame's pixels, RGBA, top row first.
    std::vector<unsigned char> pixels() const;

    const std::vector<DrawnControl>& controls() const;
    const std::vector<DrawnText>& texts() const;
    // The topmost control drawn at the point (window pixels), or null.
    const DrawnControl* controlAt(float x, float y) const;
    // Drawn with the pressed look until released (null: none).
    void setPressed(const Component* control);
    const FrameStats& stats() const;

    // The cursor locked: hidden and held inside the window, the mouse's motion still reported
    // (SDL's relative mouse mode). False, with `error`, when the system won't lock it.
    bool setCursorLocked(bool locked, std::string& error);
    bool cursorLocked() const;

    // The developer inspector over the frame (not in screenshots' frames unless shown).
    void setInspectorShown(bool shown);
    bool inspectorShown() const;
    // A time scale set in the inspector, once: the caller applies it (as a script command, so a
    // recording keeps it).
    std::optional<float> takeTimeScaleRequest();

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
