#pragma once
// Runs a parsed script on an engine, one step after the other, until a step fails, the
// application quits or the script ends. Frames are run through `stepFrame` (the headless or the
// wall-clock driver) and never more than the frame limit in total, so no script runs forever.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/ScreenDump.h"
#include "app/Script.h"
#include "app/Transcript.h"

namespace engine {
class Engine;
class PlayerMover;
}

namespace app {

enum class Outcome { Completed, Quit, Failed };

class ScriptRunner {
public:
    ScriptRunner(engine::Engine& engine, std::function<void()> stepFrame, Transcript& transcript,
                 std::uint64_t frameLimit);

    Outcome run(const Script& script);

    // The same, a step at a time, for commands that arrive one by one (the interactive prompt):
    // begin, then runStep for each (Failed and Quit are the caller's to act on), then end.
    // `file` names the source in FAILED lines.
    void begin(std::string file);
    // Names another source in FAILED lines from now on, within the same run (the autoplay's plans).
    void setSource(std::string file) { file_ = std::move(file); }
    Status runStep(const Step& step);
    void end();

    // With dumps on, the screen is dumped once each newly opened scene (the launch scene too) has
    // run its first frame, or at the end of the run if no frame came.
    void setScreenDumps(bool on) { screenDumps_ = on; }
    // Hears every screen dump moment (a scene's first frame, the `screen` and `screenshot`
    // commands), with dumps on or off: screenshots are taken there. It writes nothing into the
    // transcript, so a run shows the same with and without it.
    void setScreenMoments(std::function<void()> hook) { moments_ = std::move(hook); }
    void screenMoment() {
        if (moments_) moments_();
    }
    // Writes the screen dump of the open scene now (also in a quiet transcript when `evenWhenQuiet`)
    // and remembers its buttons.
    void dumpScreen(bool evenWhenQuiet = false);
    // The buttons of the last dump written, in their numbering order (some may be gone since).
    const std::vector<engine::Ref<engine::Button>>& lastDumpButtons() const { return lastButtons_; }

    // The stick held by `stick-hold` until `stick-release`: who held it and where they started.
    struct HeldStick {
        bool held = false;
        engine::Ref<engine::PlayerMover> mover;
        engine::Vec3 from;
    };
    HeldStick heldStick;

    // --- used by the commands ---
    engine::Engine& engine() { return engine_; }
    Transcript& transcript() { return transcript_; }

    // Writes "FAILED <file>:<line>: <what>" and returns Failed (inside expectRefused: notes it).
    Status fail(std::string_view what);
    // Runs `action`, which must be refused: its refusal is a met expectation, written as the
    // refusal's own message; going through fails the run with "expected <shown> to be refused".
    Status expectRefused(const Action& action, std::string_view shown);
    // Counts a met expectation ("expect ok: <expected>") or fails with
    // "expected <expected>, found <found>".
    Status expect(bool met, std::string_view expected, std::string_view found);
    // Whether the expectation `action` holds now, written nowhere and not counted; `why` gets
    // its "expected ..., found ..." when it doesn't. The reactive waits (`wait-until`) poll so.
    bool holds(const Action& action, std::string& why);
    // The last FAILED line's text (without "FAILED"), for reports that name what went wrong.
    const std::string& lastFailure() const { return lastFailure_; }

    // Runs frames until done() holds (checked before each frame, so it may run none). Fails with
    // timedOut() once `realSeconds` of real time have passed, fails at the frame limit, and
    // returns Quit when the application asks to quit.
    Status advanceUntil(const std::function<bool()>& done,
                        double realSeconds = std::numeric_limits<double>::infinity(),
                        const std::function<std::string()>& timedOut = {});

    std::uint64_t framesRun() const { return framesRun_; }
    std::uint64_t frameLimit() const { return frameLimit_; }
    int expectationsMet() const { return expectationsMet_; }

private:
    Status quitting();
    void afterFrame();
    void flushSceneDump();

    engine::Engine& engine_;
    std::function<void()> stepFrame_;
    Transcript& transcript_;
    std::uint64_t frameLimit_;
    std::uint64_t framesRun_ = 0;
    int expectationsMet_ = 0;
    bool screenDumps_ = false;
    std::function<void()> moments_;
    std::size_t scenesSeen_ = 0;  // scenes of the transcript already dumped or pending
    bool dumpPending_ = false;
    std::vector<engine::Ref<engine::Button>> lastButtons_;
    std::string file_;
    const Step* current_ = nullptr;
    std::optional<std::string>* refusal_ = nullptr;  // set while expectRefused runs its action
    bool probing_ = false;                           // set while holds() runs its expectation
    std::string lastFailure_;
};

}  // namespace app
