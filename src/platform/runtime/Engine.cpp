#include "platform/runtime/Engine.h"

#include "platform/core/MainThread.h"
#include "platform/core/Registry.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace engine {

std::filesystem::path defaultAssetRoot() {
    if (const char* env = std::getenv("TRELLIS_ASSETS"); env && *env) return env;
    return TRELLIS_ASSET_DIR;
}

namespace {
std::filesystem::path preferencesFile(const EngineSettings& settings, Application& app) {
    return settings.preferencesFile.value_or(app.dataFolder() / "preferences.db");
}
}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      resources_(emplace<Resources>(settings_.assetRoot.value_or(defaultAssetRoot()), log())),
      loader_(emplace<SceneLoader>(world(), resources_)),
      scenes_(emplace<SceneManager>(world(), loader_, resources_, log())),
      app_(emplace<Application>(settings_.app, log())),
      prefs_(emplace<Preferences>(preferencesFile(settings_, app_), log())),
      input_(local<Input>()),
      http_(emplace<HttpClient>(settings_.http, log())),
      physics_(emplace<PhysicsWorld>(world(), log())),
      navigation_(emplace<NavMesh>(world(), log())) {
    // Each opened scene gets the navigation mesh of its static boxes, built when first asked for.
    scenes_.onSceneLoaded([this](const std::string&) { navigation_.invalidate(); });
    for (auto& name : Registry::instance().duplicates())
        log().error("Two classes are registered as '" + name + "'; the second is ignored");
}

Engine::~Engine() {
    // Components' onDestroy may still use the services, so objects go first, while every slot lives.
    physics_.beginShutdown();
    world().destroyAll();
}

void Engine::notifyPause(bool paused) {
    world().broadcastPause(paused);
    local<ApplicationPauseHooks>().notify(paused);
}

void Engine::notifyQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    world().broadcastQuit();
}

void Engine::setTimeScale(double scale) {
    if (!(scale <= kMaxTimeScale)) {  // NaN fails this too
        auto shown = [](double v) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v);
            return std::string(text);
        };
        log().error("Time scale " + shown(scale) + " refused: it must be within 0.." + shown(kMaxTimeScale) +
                   "; it stays " + shown(time().timeScale));
        return;
    }
    const double from = time().timeScale;
    const double to = scale < 0 ? 0 : scale;
    if (from == to) return;
    time().timeScale = to;
    // A copy: a hook may subscribe another while being told.
    auto hooks = timeScaleHooks_;
    for (auto& hook : hooks) hook(from, to);
}

void Engine::frame(double realTime) {
    Time& t = time();
    double realDelta = realTime > t.unscaledTime ? realTime - t.unscaledTime : 0;
    ++t.frameCount;
    t.unscaledDeltaTime = realDelta;
    t.unscaledTime = realTime;
    double gameDelta = std::min(std::min(realDelta, t.maximumDeltaTime) * t.timeScale, t.maximumGameDeltaTime);
    t.deltaTime = gameDelta;
    t.time += gameDelta;
    input_.beginFrame();

    world().runStarts();

    // Physics steps: as many fixed steps as the game time of this frame holds. Bounded: the
    // accumulator stays below one step between frames and gains at most maximumGameDeltaTime.
    fixedAccumulator_ += gameDelta;
    while (t.fixedDeltaTime > 0 && fixedAccumulator_ + kTimeEpsilon >= t.fixedDeltaTime) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        world().runPhase(kFixedUpdate);
        physics_.step(t.fixedDeltaTime);
        if (fixedHook_) fixedHook_(t.fixedDeltaTime);
    }
    t.inFixedStep = false;
    t.deltaTime = gameDelta;

    // The one point of the frame where HTTP results reach their requesters.
    http_.deliver();

    world().runPhase(kUpdate);
    scheduler().tick();
    local<MainThreadQueue>().drain(t.unscaledTime);
    world().runPhase(kLateUpdate);
    world().endOfFrame();
    scenes_.endOfFrame();
}

// --- drivers ---

void HeadlessDriver::step(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames; ++i) {
        ++frames_;
        engine_.frame(static_cast<double>(frames_) / fps_);
    }
}

void HeadlessDriver::advanceReal(double seconds) {
    if (!(seconds > 0)) return;
    step(static_cast<std::uint64_t>(std::ceil(seconds * fps_ - 1e-6)));
}

bool HeadlessDriver::advanceGame(double seconds, std::uint64_t frameLimit) {
    const double target = engine_.time().time + seconds;
    return stepUntil([&] { return engine_.time().time + kTimeEpsilon >= target; }, frameLimit);
}

bool HeadlessDriver::stepUntil(const std::function<bool()>& done, std::uint64_t frameLimit) {
    for (std::uint64_t i = 0; i < frameLimit; ++i) {
        if (done()) return true;
        step();
    }
    return done();
}

void RealtimeDriver::step() {
    using Clock = std::chrono::steady_clock;
    static const auto origin = Clock::now();
    double wall = std::chrono::duration<double>(Clock::now() - origin).count();
    if (start_ < 0) start_ = wall - engine_.time().unscaledTime;
    engine_.frame(wall - start_);
    // Sleep to the next frame boundary; the game loop of an interactive run.
    double next = (std::floor((wall - start_) * fps_) + 1) / fps_;
    double now = std::chrono::duration<double>(Clock::now() - origin).count() - start_;
    if (next > now) std::this_thread::sleep_for(std::chrono::duration<double>(next - now));
}

void RealtimeDriver::runUntil(const std::function<bool()>& done) {
    while (!done() && !engine_.app().quitRequested()) step();
}

}  // namespace engine
