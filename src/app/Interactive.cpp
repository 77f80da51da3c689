#include "app/Interactive.h"

#include <charconv>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/widgets/Button.h"
#include "platform/runtime/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Sequence.h"

namespace app {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

void listCommands(std::ostream& out, std::string_view topic) {
    auto entry = [&](std::string_view usage, std::string_view help) {
        out << "  " << usage << std::string(usage.size() < 38 ? 38 - usage.size() : 1, ' ') << help << '\n';
    };
    bool any = false;
    for (const Command& c : commands())
        if (c.name.starts_with(topic)) {
            entry(c.usage, c.help);
            any = true;
        }
    if (!topic.empty()) {
        if (!any) out << "error: no command starts with '" << topic << "'; type help for the list\n";
        return;
    }
    entry("N", "press button N of the last screen dump");
    entry("help [WORD]", "list the commands (those starting with WORD)");
    out << "  After each command the clock runs on until the screen settles (at most 6 s; through a chat or\n"
           "  an opening tour, up to 60 s); the waiting commands (wait, wait-real, frames, wait-scene,\n"
           "  stick, walk-to) run their own frames first.\n";
}

// Press button N of the last dump. The buttons are held weakly: one gone since is refused.
Step pressNumbered(const ScriptRunner& runner, std::size_t n, int lineNo, std::string source) {
    engine::Ref<engine::Button> button = runner.lastDumpButtons()[n - 1];
    std::string shown = button ? fmt::format("{} (button {})", button->gameObject()->path(), n) : "";
    return {lineNo, std::move(source), [button, shown, n](ScriptRunner& r) {
                if (!button) return r.fail(fmt::format("press button {} refused: it is gone from the screen", n));
                return pressButton(r, *button, shown);
            }};
}

// The step a typed line asks for, or nothing to run: a blank line, help, or an error (written).
std::optional<Step> readLine(const ScriptRunner& runner, std::string_view line, int lineNo, std::ostream& out) {
    line = trim(line);
    if (line.empty() || line.front() == '#') return std::nullopt;
    if (line == "help" || line.starts_with("help ")) {
        listCommands(out, trim(line.substr(4)));
        return std::nullopt;
    }
    if (allDigits(line)) {
        const std::size_t count = runner.lastDumpButtons().size();
        std::size_t n = 0;
        auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), n);
        if (ec != std::errc() || n < 1 || n > count) {
            if (count == 0) out << "error: the last screen has no buttons to press\n";
            else out << fmt::format("error: there is no button {} on the last screen (it has 1..{})\n", line, count);
            return std::nullopt;
        }
        return pressNumbered(runner, n, lineNo, std::string(line));
    }
    auto parsed = parseScript(line, kInteractiveInputName);
    if (const auto* e = std::get_if<ScriptError>(&parsed)) {
        out << "error: " << e->reason
            << (e->reason.starts_with("unknown command") ? "; type help for the list of commands" : "") << '\n';
        return std::nullopt;
    }
    Script& script = std::get<Script>(parsed);
    if (script.steps.empty()) return std::nullopt;
    Step step = std::move(script.steps.front());
    step.line = lineNo;
    return step;
}

// Runs the clock on until the screen settles (see Interactive.h). It keeps what it saw between
// calls: a screen that has stayed the same since the last settle is settled at once.
class Settler {
public:
    explicit Settler(ScriptRunner& runner) : runner_(runner) {}

    // Continue, or Quit when the game quit meanwhile. Never Failed: giving up is not a failure.
    Status settle() {
        const engine::Time& t = runner_.engine().time();
        const double realFrom = t.unscaledTime;
        // The usual bound counts from the start, or from the last frame a sequence was playing.
        double boundRealFrom = realFrom, boundGameFrom = t.time;
        return runner_.advanceUntil([&] {
            observe();
            const bool watching = engine::PlayingSequence::playing() > 0;
            if (watching) boundRealFrom = t.unscaledTime, boundGameFrom = t.time;
            const auto passed = [](double now, double from, double bound) {
                return now - from + engine::kTimeEpsilon >= bound;
            };
            const bool enough = passed(t.unscaledTime, boundRealFrom, kSettleMaxSeconds) ||
                                passed(t.time, boundGameFrom, kSettleMaxSeconds) ||
                                passed(t.unscaledTime, realFrom, kSequenceMaxSeconds);
            return enough || runner_.framesRun() >= runner_.frameLimit() || (!watching && settled());
        });
    }

private:
    void observe() {
        const engine::Time& t = runner_.engine().time();
        ScreenShot shot = shootScreen(runner_.engine().world());
        if (!seen_ || shot.lines != lines_) {
            lines_ = std::move(shot.lines);
            changedAt_ = t.unscaledTime;
            seen_ = true;
        }
        actionable_ = shot.actionable;
        // A scene opens at the end of a frame (the launch scene before the first): it has run a
        // frame of its own once the engine's frame count has moved past that one.
        const std::size_t scenes = runner_.transcript().scenes().size();
        if (scenes != scenes_) {
            scenes_ = scenes;
            openedAtFrame_ = t.frameCount;
        }
    }

    bool settled() const {
        const engine::Time& t = runner_.engine().time();
        return !runner_.transcript().loadPending() && t.frameCount > openedAtFrame_ && actionable_ &&
               t.unscaledTime - changedAt_ + engine::kTimeEpsilon >= kSettleQuietSeconds;
    }

    ScriptRunner& runner_;
    bool seen_ = false;
    std::vector<std::string> lines_;  // the screen as last seen
    double changedAt_ = 0;            // real time it last changed
    bool actionable_ = false;
    std::size_t scenes_ = 0;
    std::uint64_t openedAtFrame_ = 0;
};

}  // namespace

Outcome runInteractive(ScriptRunner& runner, std::istream& in, std::ostream& out) {
    runner.begin(kInteractiveInputName);
    out << "Type an input-script command, a button's number from the screen dump, help, or quit "
           "(end of input quits too).\n";
    Settler settler(runner);
    if (settler.settle() == Status::Quit) {
        runner.end();
        return Outcome::Quit;
    }
    runner.dumpScreen(/*evenWhenQuiet=*/true);
    bool failed = false;
    std::string line;
    // Bounded by the input: every pass reads a line or ends.
    for (int lineNo = 1;; ++lineNo) {
        out << kPrompt << std::flush;
        if (!std::getline(in, line)) {
            out << '\n';  // the summary starts on a line of its own, not after the prompt
            runner.transcript().event("end of input: the run ends");
            break;
        }
        std::optional<Step> step = readLine(runner, line, lineNo, out);
        if (!step) continue;
        const Status status = runner.runStep(*step);
        if (status == Status::Failed) failed = true;
        if (status == Status::Quit || settler.settle() == Status::Quit) break;
        runner.dumpScreen(/*evenWhenQuiet=*/true);
    }
    runner.end();
    return failed ? Outcome::Failed : Outcome::Quit;
}

}  // namespace app
