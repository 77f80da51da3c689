#include "app/ScriptRunner.h"

#include <fmt/format.h>

#include "platform/runtime/Engine.h"

namespace app {

ScriptRunner::ScriptRunner(engine::Engine& engine, std::function<void()> stepFrame, Transcript& transcript,
                           std::uint64_t frameLimit)
    : engine_(engine), stepFrame_(std::move(stepFrame)), transcript_(transcript), frameLimit_(frameLimit) {}

Outcome ScriptRunner::run(const Script& script) {
    begin(script.file);
    Outcome outcome = Outcome::Completed;
    for (const Step& step : script.steps) {
        const Status status = runStep(step);
        if (status == Status::Failed) outcome = Outcome::Failed;
        if (status == Status::Quit) outcome = Outcome::Quit;
        if (outcome != Outcome::Completed) break;
    }
    end();
    return outcome;
}

void ScriptRunner::begin(std::string file) {
    file_ = std::move(file);
    // The launch scene opened before the script: it is dumped like any other, after a frame.
    scenesSeen_ = 0;
    dumpPending_ = false;
    afterFrame();
}

Status ScriptRunner::runStep(const Step& step) {
    current_ = &step;
    Status status = step.run(*this);
    // A press or a call may have asked the application to quit.
    if (status == Status::Continue && engine_.app().quitRequested()) status = quitting();
    current_ = nullptr;
    return status;
}

void ScriptRunner::end() {
    flushSceneDump();  // a scene that opened in the last frame run
}

void ScriptRunner::dumpScreen(bool evenWhenQuiet) {
    ScreenShot shot = shootScreen(engine_.world());
    const std::string& scene = engine_.scenes().activeSceneName();
    transcript_.block(shot.lines.empty() ? "screen: " + scene + ", nothing on screen" : "screen: " + scene, shot.lines,
                      evenWhenQuiet);
    lastButtons_ = std::move(shot.buttons);
    screenMoment();
}

// Called after every frame (and once before the first): a scene opened in a frame is dumped after
// the frame that follows, so what its components set up in start is on it. Commands that run no
// frame may come in between; the dump still shows the scene as of that frame.
void ScriptRunner::afterFrame() {
    if (!screenDumps_ && !moments_) return;
    if (transcript_.scenes().size() != scenesSeen_) {
        // A scene that closed within its first frame was never on screen: only the new one waits.
        scenesSeen_ = transcript_.scenes().size();
        dumpPending_ = true;
        return;
    }
    flushSceneDump();  // pending since an earlier frame
}

void ScriptRunner::flushSceneDump() {
    if (!dumpPending_) return;
    dumpPending_ = false;
    if (screenDumps_) dumpScreen();
    else screenMoment();
}

Status ScriptRunner::fail(std::string_view what) {
    if (refusal_) {
        if (!*refusal_) *refusal_ = std::string(what);  // the first reason is the refusal
        return Status::Failed;
    }
    lastFailure_ = current_ ? fmt::format("{}:{}: {}", file_, current_->line, what) : fmt::format("{}: {}", file_, what);
    transcript_.failure("FAILED " + lastFailure_);
    return Status::Failed;
}

Status ScriptRunner::expectRefused(const Action& action, std::string_view shown) {
    std::optional<std::string> refusal;
    refusal_ = &refusal;
    const Status status = action(*this);
    refusal_ = nullptr;
    if (status == Status::Quit) return status;
    if (status == Status::Failed) {
        ++expectationsMet_;
        transcript_.event(fmt::format("expect ok: {}", refusal.value_or(std::string(shown) + " refused")));
        return Status::Continue;
    }
    return expect(false, std::string(shown) + " to be refused", "it went through");
}

Status ScriptRunner::expect(bool met, std::string_view expected, std::string_view found) {
    if (!met) return fail(fmt::format("expected {}, found {}", expected, found));
    if (probing_) return Status::Continue;
    ++expectationsMet_;
    transcript_.event(fmt::format("expect ok: {}", expected));
    return Status::Continue;
}

bool ScriptRunner::holds(const Action& action, std::string& why) {
    std::optional<std::string> refusal;
    std::optional<std::string>* outerRefusal = refusal_;
    const bool outerProbing = probing_;
    refusal_ = &refusal;
    probing_ = true;
    const Status status = action(*this);
    refusal_ = outerRefusal;
    probing_ = outerProbing;
    why = refusal.value_or("");
    return status == Status::Continue;
}

Status ScriptRunner::quitting() {
    transcript_.event("the application quit; the run ends");
    return Status::Quit;
}

Status ScriptRunner::advanceUntil(const std::function<bool()>& done, double realSeconds,
                                  const std::function<std::string()>& timedOut) {
    const double giveUpAt = engine_.time().unscaledTime + realSeconds;
    // Bounded by the frame limit: every pass runs a frame or returns.
    while (!done()) {
        if (engine_.time().unscaledTime + engine::kTimeEpsilon >= giveUpAt)
            return fail(timedOut ? timedOut() : fmt::format("gave up after {} s of real time", realSeconds));
        if (framesRun_ >= frameLimit_)
            return fail(fmt::format("the run reached its frame limit of {} frames (--frames)", frameLimit_));
        stepFrame_();
        ++framesRun_;
        afterFrame();
        if (engine_.app().quitRequested()) return quitting();
    }
    return Status::Continue;
}

}  // namespace app
