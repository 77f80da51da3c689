#pragma once
// The engine: owns the clock, the world, the scheduler and the services, and runs frames.
// Exactly one engine is current at a time; components reach its services through the free
// functions below (engine::time(), engine::prefs(), ...), the service locator of this layer.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Application.h"
#include "platform/core/Context.h"
#include "platform/device/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/data/Preferences.h"
#include "platform/data/Resources.h"
#include "platform/data/SceneLoader.h"
#include "platform/data/SceneManager.h"

namespace engine {

struct EngineSettings {
    // Default: $TRELLIS_ASSETS, else the source tree's assets folder.
    std::optional<std::filesystem::path> assetRoot;
    ApplicationSettings app;
    // Where the preference store lives; default "<data folder>/preferences.db".
    std::optional<std::filesystem::path> preferencesFile;
    // Timeouts, body cap, redirects, CA file and user agent of the HTTP client.
    HttpSettings http;
};

std::filesystem::path defaultAssetRoot();

class Engine : public Context {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();

    static Engine* current() { return static_cast<Engine*>(Context::current()); }

    Resources& resources() { return resources_; }
    SceneLoader& loader() { return loader_; }
    SceneManager& scenes() { return scenes_; }
    Application& app() { return app_; }
    Preferences& prefs() { return prefs_; }
    Input& input() { return input_; }
    HttpClient& http() { return http_; }
    PhysicsWorld& physics() { return physics_; }
    NavMesh& navigation() { return navigation_; }

    // Below 0 is 0. A scale that isn't a number or is above kMaxTimeScale is refused with a logged
    // error and the scale stays as it was. Every change goes through here, so its hooks hear of each
    // one (a value equal to the current one is no change). Hooks run in subscription order.
    void setTimeScale(double scale);
    void onTimeScaleChanged(std::function<void(double from, double to)> hook) {
        timeScaleHooks_.push_back(std::move(hook));
    }

    // Runs one frame whose real time (seconds since start) is `realTime`: starts, fixed steps,
    // finished HTTP requests, updates, routines and delayed calls, late updates, end of frame.
    void frame(double realTime);
    // Called once per fixed step after the components' fixedUpdate and the physics step.
    void setFixedStepHook(std::function<void(double)> hook) { fixedHook_ = std::move(hook); }

    // The application goes to the background (true) or comes back: components hear it through
    // onApplicationPause, services through applicationPauseHooks() (core MainThread.h).
    void notifyPause(bool paused);
    // Tells every component the application quits (once).
    void notifyQuit();

private:
    EngineSettings settings_;
    // The services of the modules above core live in the context's slots, made here in an order
    // that lets each use the ones before it (and destroyed in reverse).
    Resources& resources_;
    SceneLoader& loader_;
    SceneManager& scenes_;
    Application& app_;
    Preferences& prefs_;
    Input& input_;
    HttpClient& http_;
    PhysicsWorld& physics_;
    NavMesh& navigation_;
    std::function<void(double)> fixedHook_;
    std::vector<std::function<void(double, double)>> timeScaleHooks_;
    double fixedAccumulator_ = 0;
    bool quitNotified_ = false;
};

// --- the service locator: valid while an engine exists ---
inline Engine& engine() { return *Engine::current(); }

// Deterministic driver: every frame advances real time by exactly 1/framesPerSecond. Real time
// is computed as frames / rate, not accumulated, so "4 s of real time" is frame 240 exactly.
class HeadlessDriver {
public:
    explicit HeadlessDriver(Engine& engine, int framesPerSecond = 60) : engine_(engine), fps_(framesPerSecond) {}
    void step(std::uint64_t frames = 1);
    // Runs frames until `seconds` of real (or game) time have passed. Game time is bounded by a
    // frame limit so a time scale of 0 can't hang the caller; returns false if the limit hit.
    void advanceReal(double seconds);
    bool advanceGame(double seconds, std::uint64_t frameLimit = 10'000'000);
    // Steps until `done()` holds, at most `frameLimit` frames; false if it never did.
    bool stepUntil(const std::function<bool()>& done, std::uint64_t frameLimit);
    std::uint64_t frames() const { return frames_; }
    int framesPerSecond() const { return fps_; }

private:
    Engine& engine_;
    int fps_;
    std::uint64_t frames_ = 0;
};

// Interactive driver: frames on the wall clock at up to `framesPerSecond`.
class RealtimeDriver {
public:
    explicit RealtimeDriver(Engine& engine, int framesPerSecond = 60) : engine_(engine), fps_(framesPerSecond) {}
    // Runs until `done()` holds or the application quits.
    void runUntil(const std::function<bool()>& done);
    void step();

private:
    Engine& engine_;
    int fps_;
    double start_ = -1;
};

}  // namespace engine
