#pragma once
// The transcript of a run: one line per event, prefixed with frame, game time and real time,
//
//   [f   210 | game    3.50 | real    3.50] scene: StartupLoading -> MainMenu
//
// fed by the engine's hooks (scene changes, load requests, preference writes, log lines, opened
// addresses) and by the script runner (presses, calls, notes, expectation results). Quiet, only
// failures, error log lines and the summary are written.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

struct RunSummary {
    std::uint64_t frames = 0;
    double gameTime = 0;
    double realTime = 0;
    enum class Result { Passed, Failed } result = Result::Passed;
    int expectationsMet = 0;
};

class Transcript {
public:
    Transcript(std::ostream& out, bool quiet);
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    // Subscribes to the engine's events. The transcript may die before or after the engine.
    void attach(engine::Engine& engine);

    void event(std::string_view text);    // hidden when quiet
    // An event followed by lines of its own (a screen dump), written indented without the
    // frame prefix; hidden when quiet unless `evenWhenQuiet` (what a person at the prompt looks at).
    void block(std::string_view header, const std::vector<std::string>& lines, bool evenWhenQuiet = false);
    void failure(std::string_view text);  // always written
    void report(std::string_view text);   // always written: a result the run was asked for (the autoplay's)
    void summary(const RunSummary& s);

    // Every scene opened, in order (the launch scene first).
    const std::vector<std::string>& scenes() const { return scenes_; }
    // Every log line so far, as written.
    const std::vector<std::string>& logLines() const { return logLines_; }
    // A scene load was asked for and no scene has opened since.
    bool loadPending() const { return loadPending_; }

    // Ads per moment: requested, filled (an ad was there to show), shown (it opened on screen).
    struct AdCounts {
        std::string moment;
        int requested = 0, filled = 0, shown = 0;
    };
    const std::vector<AdCounts>& adMoments() const { return adMoments_; }

private:
    void write(std::string_view text);
    void logLine(bool error, std::string_view text);
    AdCounts& adMoment(std::string_view moment);
    void adMomentAsked(std::string_view moment, bool filled);
    void adLine(const std::string& line);

    std::ostream& out_;
    bool quiet_;
    // Not every service can drop a hook, so hooks hold a weak reference to this cell, which dies
    // with the transcript; a hook that outlives it does nothing.
    std::shared_ptr<Transcript*> self_;
    std::uint64_t engineId_ = 0;
    // The engine's clock as last seen, for lines written after the engine is gone.
    std::uint64_t frame_ = 0;
    double game_ = 0, real_ = 0;
    std::vector<std::string> scenes_;
    std::vector<std::string> logLines_;
    bool loadPending_ = false;
    std::vector<AdCounts> adMoments_;  // in the order first met
    // The facade's moments whose ad was asked to show and hasn't yet opened or failed, oldest first.
    std::vector<std::string> adsAwaitingScreen_;
};

}  // namespace app
