/*
 * Opens an SDL window with an OpenGL 3.3 core context, turns SDL's events into WindowEvents and
 * draws a World into an offscreen framebuffer with a size of its own. draw() fills that
 * framebuffer with the scene and then the interface; present() stretches it over the window and
 * adds the inspector; pixels() and savePng() read it back, which also works for a hidden window.
 * The state they share sits in Impl, including the lists of drawn controls that controlAt()
 * searches. open() is the way in, and draw() belongs before present(), which shows whatever the
 * framebuffer holds.
 */
#include "platform/window/Window.h"

#include <algorithm>

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <fmt/format.h>

#include "platform/runtime/Engine.h"
#include "platform/window/Render.h"

namespace engine {

// Holds the window's state and the GL objects, which must be destroyed while their context is
// current. The window and context are plain handles that Impl doesn't free: ~Window does so once
// Impl is gone.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool shown = true;
    // Size of the offscreen framebuffer in pixels; the window's own size can differ.
    ScreenSize frame{};
    GLuint fbo = 0, colour = 0, depth = 0;
    PictureCache pictures;  // before its users: they go first
    SceneRenderer scene;
    UiRenderer ui;
    std::vector<DrawnControl> controls;
    std::vector<DrawnText> texts;
    const Component* pressed = nullptr;
    FrameStats stats;
    // imgui becomes true when the ImGui context is first made and stays so; inspector only says
    // whether the panel is shown now.
    bool inspector = false, imgui = false;
    // Borrowed from the last draw() so that present() can hand it to the inspector; null until
    // then.
    World* world = nullptr;
    Ref<GameObject> selected;
    double frameMs = 0;
    // Handed to the inspector to fill in, and emptied by takeTimeScaleRequest().
    std::optional<float> timeScaleAsked;

    ~Impl() {
        // The two backends go before the ImGui context, because they keep their data in it.
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (context) {
            // GL ignores the name 0, so this also holds if makeFramebuffer() has not run.
            glDeleteFramebuffers(1, &fbo);
            glDeleteTextures(1, &colour);
            glDeleteRenderbuffers(1, &depth);
        }
    }

    void makeFramebuffer(ScreenSize size) {
        frame = size;
        // The names are made once; a later call only gives them new storage. The old picture is
        // lost, so a draw() is needed before the frame is shown or read.
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenTextures(1, &colour);
            glGenRenderbuffers(1, &depth);
        }
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has a single level, so the filter mustn't ask for mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // Depth and stencil share one buffer, which has to follow the colour texture's size.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.width, size.height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

};

namespace {

// SDL picks a video driver of its own when no display is named and may settle on one that shows
// nothing; without DISPLAY or WAYLAND_DISPLAY (or a driver asked for by name) there is none.
bool displayNamed() {
    // A variable that is set but empty counts as not set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

// Goes by the key's meaning in the current layout, not its place on the keyboard. Arrows and W A S
// D give the same Key; poll() adds the letter for callers that must tell them apart.
Key keyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_w: case SDLK_UP: return Key::Up;
    case SDLK_s: case SDLK_DOWN: return Key::Down;
    case SDLK_a: case SDLK_LEFT: return Key::Left;
    case SDLK_d: case SDLK_RIGHT: return Key::Right;
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Back;
    case SDLK_p: case SDLK_PAUSE: return Key::Pause;
    case SDLK_F1: return Key::Inspector;
    // SDL's codes for a to z are consecutive, so a range check is enough: Q is a Letter, the digit
    // 1 is Other.
    default: return k >= SDLK_a && k <= SDLK_z ? Key::Letter : Key::Other;
    }
}

}  // namespace

// Checks what it can before SDL starts, then builds window, context, renderers and framebuffer in
// that order. A failure returns null with the reason in error.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    if (!displayNamed()) {
        error = "there is no display (DISPLAY is not set); run it under a desktop or under xvfb-run";
        return nullptr;
    }
    if (options.size.width < 1 || options.size.height < 1 || options.size.width > Screen::kMaxSide ||
        options.size.height > Screen::kMaxSide) {
        error = fmt::format("{}x{} is not a window size", options.size.width, options.size.height);
        return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("the display can't be opened: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // These must be set before SDL_CreateWindow, because the window's pixel format and the context
    // are chosen from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | (options.shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    impl->shown = options.shown;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.size.width, options.size.height, flags);
    if (!impl->window) {
        error = std::string("the window can't be made: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("there is no OpenGL 3.3 context: ") + SDL_GetError();
        SDL_DestroyWindow(impl->window);
        SDL_Quit();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // A shown window waits for the display's refresh at each swap. A hidden one doesn't swap,
    // since present() returns at once.
    SDL_GL_SetSwapInterval(options.shown ? 1 : 0);
    // The scene renderer is given the picture cache that draw() later passes to the interface as
    // well. If the scene fails, the interface isn't started, so error keeps the first reason.
    if (!impl->scene.init(error, impl->pictures) || !impl->ui.init(error)) {
        SDL_GL_DeleteContext(impl->context);
        SDL_DestroyWindow(impl->window);
        SDL_Quit();
        return nullptr;
    }
    // The frame starts at the window's requested size; after that only setFrameSize() changes it,
    // not a resize of the window.
    impl->makeFramebuffer(options.size);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    // The person gets their cursor back however the run ends.
    if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
    // The handles are copied out because reset() destroys the struct that holds them.
    SDL_GLContext context = impl_->context;
    SDL_Window* window = impl_->window;
    impl_.reset();  // GL objects go while their context is current
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

ScreenSize Window::frameSize() const { return impl_->frame; }

void Window::setFrameSize(ScreenSize size) {
    // A size below 1 is ignored and the last frame kept. The upper limit isn't checked here;
    // maxFrameSide() gives it.
    if (size == impl_->frame || size.width < 1 || size.height < 1) return;
    impl_->makeFramebuffer(size);
}

int Window::maxFrameSide() const {
    GLint renderbuffer = 0, texture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    // The frame needs both a texture and a renderbuffer, so the smaller limit counts: with 16384
    // and 8192 the answer is at most 8192.
    return std::min({static_cast<int>(renderbuffer), static_cast<int>(texture), Screen::kMaxSide});
}

ScreenSize Window::windowSize() const {
    int w = 0, h = 0;
    // The drawable's size in pixels, which is the unit the viewport and the blit in present() work
    // in.
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

// Hands out one event per call and returns false when the queue is empty, so callers loop until
// then. Events without a meaning here are passed over: the continue inside the switch goes on with
// the while loop.
bool Window::poll(WindowEvent& e) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (impl_->inspector && impl_->imgui) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            const ImGuiIO& io = ImGui::GetIO();
            const bool mouse = ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP ||
                               ev.type == SDL_MOUSEMOTION || ev.type == SDL_MOUSEWHEEL;
            // Mouse events over the inspector stay with it. Key and finger events go on to the
            // game as well.
            if (mouse && io.WantCaptureMouse) continue;
        }
        // Clears what an earlier event left behind, such as dx or letter, since each case sets
        // only its own fields.
        e = {};
        switch (ev.type) {
        case SDL_QUIT: e.type = WindowEvent::Type::Quit; return true;
        case SDL_WINDOWEVENT:
            // Resized carries no size; the caller asks windowSize() for it.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) e.type = WindowEvent::Type::Resized;
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) e.type = WindowEvent::Type::FocusLost;
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) e.type = WindowEvent::Type::FocusGained;
            else continue;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch also arrives as the mouse SDL makes of it: the finger events below count.
            if (ev.button.button != SDL_BUTTON_LEFT || ev.button.which == SDL_TOUCH_MOUSEID) continue;
            e.type = ev.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::Type::PointerDown : WindowEvent::Type::PointerUp;
            e.x = static_cast<float>(ev.button.x);
            e.y = static_cast<float>(ev.button.y);
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;
            e.type = WindowEvent::Type::PointerMove;
            e.x = static_cast<float>(ev.motion.x);
            e.y = static_cast<float>(ev.motion.y);
            e.dx = static_cast<float>(ev.motion.xrel);
            e.dy = static_cast<float>(ev.motion.yrel);
            // True for whichever button is down, not just the left one.
            e.buttonHeld = ev.motion.state != 0;
            return true;
        case SDL_MOUSEWHEEL:
            // A purely sideways scroll has y = 0 and is skipped.
            if (ev.wheel.y == 0) continue;
            e.type = WindowEvent::Type::Wheel;
            // A flipped wheel reports its steps with the sign reversed; negating them gives the
            // same direction on both settings.
            e.y = static_cast<float>(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Touch comes in as fractions of the window.
            const ScreenSize s = windowSize();
            e.type = ev.type == SDL_FINGERDOWN ? WindowEvent::Type::PointerDown
                     : ev.type == SDL_FINGERUP ? WindowEvent::Type::PointerUp
                                               : WindowEvent::Type::PointerMove;
            // For example, 0.25 across a window 800 pixels wide is x = 200.
            e.x = ev.tfinger.x * static_cast<float>(s.width);
            e.y = ev.tfinger.y * static_cast<float>(s.height);
            e.dx = ev.tfinger.dx * static_cast<float>(s.width);
            e.dy = ev.tfinger.dy * static_cast<float>(s.height);
            // A finger that moves is touching, so motion counts as held.
            e.buttonHeld = ev.type == SDL_FINGERMOTION;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.type = ev.type == SDL_KEYDOWN ? WindowEvent::Type::KeyDown : WindowEvent::Type::KeyUp;
            e.key = keyOf(ev.key.keysym.sym);
            // Also for the letters with a role of their own (W A S D, P): the game may read them too.
            if (ev.key.keysym.sym >= SDLK_a && ev.key.keysym.sym <= SDLK_z)
                e.letter = static_cast<char>('A' + (ev.key.keysym.sym - SDLK_a));
            // A held key makes SDL send further key-downs; they are marked, not dropped, so the
            // caller can choose.
            e.repeat = ev.key.repeat != 0;
            return true;
        default: continue;
        }
    }
    return false;
}

// Draws one frame offscreen, scene first and interface on top of it; nothing reaches the window
// until present().
void Window::draw(World& world) {
    const auto started = std::chrono::steady_clock::now();
    Impl& m = *impl_;
    m.world = &world;
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    glViewport(0, 0, m.frame.width, m.frame.height);
    // The statistics cover one frame, so they start again from zero.
    m.stats = {};
    // Sky over a scene, a dark slate behind screens that have no world.
    std::vector<Part> probe;
    bool world3d = false;
    forEachShown(world, [&](GameObject& o) {
        // This return ends only the visit to one object; after the first find, the remaining
        // visits do nothing.
        if (world3d) return;
        probe.clear();
        partsOf(o, probe);
        // One shown object with at least one part is enough to count as a scene.
        world3d = !probe.empty();
    });
    if (world3d) glClearColor(0.56f, 0.74f, 0.92f, 1);
    else glClearColor(0.12f, 0.15f, 0.22f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.stats.drawCalls += m.scene.draw(world, m.frame, m.stats);
    m.ui.begin(m.frame);
    // The lists of controls and texts passed here are the ones controlAt() and the accessors read,
    // so hits are tested against this frame.
    drawInterface(world, m.ui, m.pictures, m.frame, m.pressed, m.controls, m.texts);
    m.stats.drawCalls += m.ui.end();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Waits until the GPU is done, so frameMs covers the drawing itself and not just the issuing
    // of calls.
    glFinish();
    m.frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Window::present() {
    Impl& m = *impl_;
    if (!m.shown) return;
    const ScreenSize win = windowSize();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, win.width, win.height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The frame fills the whole window without keeping its proportions: 800x600 in a 1600x900
    // window grows 2 times across and 1.5 times down. controlAt() undoes the same scaling.
    glBlitFramebuffer(0, 0, m.frame.width, m.frame.height, 0, 0, win.width, win.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Drawn into the window after the blit, so the inspector doesn't appear in pixels() or
    // savePng().
    if (m.inspector) drawInspector(m.world, m.selected, m.stats, m.frameMs, m.timeScaleAsked);
    SDL_GL_SwapWindow(m.window);
}

// Returns the offscreen frame as tightly packed RGBA, four bytes a pixel, top row first.
std::vector<unsigned char> Window::pixels() const {
    const ScreenSize s = impl_->frame;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows run bottom up; files and screens run top down.
    const std::size_t row = static_cast<std::size_t>(s.width) * 4;
    // Rows are swapped from both ends towards the middle: with five rows, 0 trades with 4 and 1
    // with 3, while row 2 stays.
    for (std::size_t y = 0; y < static_cast<std::size_t>(s.height) / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(s.height) - 1 - y) * row));
    return rgba;
}

bool Window::savePng(const std::filesystem::path& file, std::string& error) const {
    const ScreenSize s = impl_->frame;
    const std::vector<unsigned char> rgba = pixels();
    // The last argument is the distance between rows in bytes, four per pixel because pixels()
    // adds no padding.
    if (!stbi_write_png(file.c_str(), s.width, s.height, 4, rgba.data(), s.width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

const std::vector<DrawnControl>& Window::controls() const { return impl_->controls; }
const std::vector<DrawnText>& Window::texts() const { return impl_->texts; }

const DrawnControl* Window::controlAt(float x, float y) const {
    // Window pixels to frame pixels: the frame is stretched over the window.
    const ScreenSize win = windowSize(), frame = impl_->frame;
    // In a 1600x900 window over an 800x600 frame, the point (400, 450) becomes (200, 300). For a
    // hidden window the point is taken as frame pixels already.
    if (win.width > 0 && win.height > 0 && impl_->shown) {
        x *= static_cast<float>(frame.width) / static_cast<float>(win.width);
        y *= static_cast<float>(frame.height) / static_cast<float>(win.height);
    }
    const auto& list = impl_->controls;
    // Searched from the back because what is drawn later lies on top. The result points into the
    // list, so it shouldn't be kept past the next draw().
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->control && it->contains(x, y)) return &*it;
    return nullptr;
}

void Window::setPressed(const Component* control) { impl_->pressed = control; }
const FrameStats& Window::stats() const { return impl_->stats; }

void Window::setInspectorShown(bool shown) {
    Impl& m = *impl_;
    // ImGui is set up the first time the inspector is shown; hiding it keeps the setup for the
    // next time. The ImGui context must exist before the style and the backends, which write into
    // it.
    if (shown && !m.imgui) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;  // nothing written next to the game
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForOpenGL(m.window, m.context);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        m.imgui = true;
    }
    m.inspector = shown;
}

bool Window::setCursorLocked(bool locked, std::string& error) {
    // Nothing to do if the cursor is already as asked. While it is locked, SDL hides it and
    // movement is told by dx and dy.
    if (locked == cursorLocked()) return true;
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0) {
        error = std::string("the cursor can't be ") + (locked ? "locked: " : "released: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Asks SDL instead of keeping a flag, so the answer can't drift from the real state.
bool Window::cursorLocked() const { return SDL_GetRelativeMouseMode() == SDL_TRUE; }

bool Window::inspectorShown() const { return impl_->inspector; }

// Reading empties the request, so one change made in the inspector is handed over once.
std::optional<float> Window::takeTimeScaleRequest() { return std::exchange(impl_->timeScaleAsked, std::nullopt); }

}  // namespace engine
