/*
 * Turns what happens during an engine run into a text log of stamped lines and closes it with a
 * summary. The hooks set up in attach() format each happening and pass it through event() or
 * failure() to write(), which adds the frame number and both clocks. Quiet mode drops lines only
 * in event() and block(), so the scene list and the ad counts grow all the same and the summary
 * stays complete. Attaching has to come before the launch scene opens, or that scene is absent
 * from the list.
 */
#include "app/Transcript.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "ads/AdMomentTally.h"
#include "analytics/FlurryEventsHandler.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Engine.h"
#include "platform/sims/AdSimulation.h"
#include "app/ScreenDump.h"

namespace app {

namespace {

// One event is one line: control characters in a message are escaped, never written raw.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so the bytes of UTF-8 text (0x80 and up) don't turn negative and fall under the
    // control character test. A carriage return becomes the four characters \x0d; a tab passes
    // through.
    for (unsigned char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += '\t';
        else if (c < ' ' || c == 0x7f) out += fmt::format("\\x{:02x}", c);
        else out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

Transcript::Transcript(std::ostream& out, bool quiet)
    : out_(out), quiet_(quiet), self_(std::make_shared<Transcript*>(this)) {}

void Transcript::attach(engine::Engine& e) {
    // Kept so that write() reads the clocks of this engine and no other.
    engineId_ = e.id();
    // The hooks hold only a weak pointer to the cell, so one that fires after the transcript is
    // gone finds the lock empty and does nothing.
    std::weak_ptr<Transcript*> cell = self_;
    auto with = [cell](auto&& f) {
        if (auto p = cell.lock()) f(**p);
    };

    e.scenes().onActiveSceneChanged([with](const std::string& from, const std::string& to) {
        with([&](Transcript& t) {
            // Going back to an earlier scene adds another entry. ScriptRunner::afterFrame notices
            // a new scene by this list's size, so entries must not be merged or dropped.
            t.scenes_.push_back(to);
            t.loadPending_ = false;
            t.event(fmt::format("scene: {} -> {}", from.empty() ? "(none)" : from, to));
        });
    });
    e.scenes().onLoadRequested([with](const std::string& name, bool background) {
        with([&](Transcript& t) {
            t.loadPending_ = true;
            t.event(fmt::format("load requested: {} ({})", name, background ? "background" : "direct"));
        });
    });
    e.prefs().subscribe([with](const engine::Preferences::Change& c) {
        with([&](Transcript& t) {
            using Kind = engine::Preferences::Change::Kind;
            switch (c.kind) {
                case Kind::Int: t.event(fmt::format("pref: {} = {}", c.key, c.intValue)); break;
                case Kind::String:
                    t.event(fmt::format("pref: {} = {}", c.key, jsonQuoted(std::string(c.stringValue))));
                    break;
                case Kind::Delete: t.event(fmt::format("pref: {} deleted", c.key)); break;
                case Kind::DeleteAll: t.event("pref: all deleted"); break;
            }
        });
    });
    e.log().subscribe([with](engine::LogLevel level, std::string_view text) {
        with([&](Transcript& t) { t.logLine(level == engine::LogLevel::Error, text); });
    });
    e.app().subscribeOpenUrl([with](std::string_view address) {
        with([&](Transcript& t) { t.event(fmt::format("open address: {}", address)); });
    });
    // Per engine, like the listener's hooks below.
    FlurryEventsHandler::subscribe([with](const FlurryEventsHandler::Counted& p) {
        with([&](Transcript& t) { t.event(fmt::format("analytics: {} {}={}", p.event, p.parameter, p.value)); });
    });
    // The listener's hooks belong to the current engine, which is `e` while it is attached.
    engine::AudioListener::subscribe([with](const engine::SoundPlayed& s) {
        with([&](Transcript& t) {
            const std::string& clip = s.clip.name();
            t.event(fmt::format("sound: {} on {} (volume {:g})", clip.empty() ? "(unnamed clip)" : clip,
                                s.source.gameObject()->path(), s.volume));
        });
    });
    // The simulated ad networks of `e`, the current engine while it is attached.
    engine::adSimulation().subscribe([with](const std::string& line) {
        with([&](Transcript& t) {
            t.event("sdk: " + line);
            // Counted apart from the event line above, which a quiet transcript leaves out.
            t.adLine(line);
        });
    });
    Trellis::AdMomentTally::subscribe([with](std::string_view moment, bool filled) {
        with([&](Transcript& t) { t.adMomentAsked(moment, filled); });
    });
    e.onTimeScaleChanged([with](double from, double to) {
        with([&](Transcript& t) { t.event(fmt::format("timescale: {:g} -> {:g}", from, to)); });
    });
}

void Transcript::logLine(bool error, std::string_view text) {
    // Kept as it came, before escaping and whether or not the line is written.
    logLines_.emplace_back(text);
    // Error lines stay in a quiet transcript: they are usually why a run failed.
    if (error) failure(fmt::format("log error: {}", text));
    else event(fmt::format("log: {}", text));
}

void Transcript::event(std::string_view text) {
    if (!quiet_) write(text);
}

void Transcript::failure(std::string_view text) { write(text); }

void Transcript::report(std::string_view text) { write(text); }

void Transcript::block(std::string_view header, const std::vector<std::string>& lines, bool evenWhenQuiet) {
    if (quiet_ && !evenWhenQuiet) return;
    write(header);
    // Each line is escaped by itself and carries no stamp; the indent ties it to the header.
    for (const auto& line : lines) out_ << "    " << oneLine(line) << '\n';
}

void Transcript::write(std::string_view text) {
    // Once the attached engine is gone or another is current, the last values read stay in the
    // stamp. Session::run relies on this when it reports the removed data folder after destroying
    // the engine.
    if (engine::Engine* e = engine::Engine::current(); e && engineId_ != 0 && e->id() == engineId_) {
        frame_ = e->time().frameCount;
        game_ = e->time().time;
        real_ = e->time().unscaledTime;
    }
    out_ << fmt::format("[f {:>5} | game {:>7.2f} | real {:>7.2f}] ", frame_, game_, real_) << oneLine(text) << '\n';
}

Transcript::AdCounts& Transcript::adMoment(std::string_view moment) {
    // A linear search that keeps the entries in order of first use, which is also their order in
    // the summary.
    for (AdCounts& c : adMoments_)
        if (c.moment == moment) return c;
    return adMoments_.emplace_back(AdCounts{std::string(moment)});
}

void Transcript::adMomentAsked(std::string_view moment, bool filled) {
    AdCounts& c = adMoment(moment);
    ++c.requested;
    // An unfilled request has no ad to open, so it must not join the queue that adLine() takes
    // from.
    if (!filled) return;
    ++c.filled;
    adsAwaitingScreen_.emplace_back(moment);
}

// The simulation's lines name the unit first ("first app-open \"ID\": opened"): app-open ads and
// banners are counted by their own lines; a full-screen ad of the facade's opens (or fails to)
// for the oldest moment still waiting.
void Transcript::adLine(const std::string& line) {
    // In the example above, quote is 14 and colon is 18, the closing quotation mark; the unit is
    // "first app-open", and skipping three characters from colon leaves "opened".
    const std::size_t quote = line.find(" \"");
    const std::size_t colon = line.find("\": ");
    if (quote == std::string::npos || colon == std::string::npos || colon < quote) return;
    const std::string unit = line.substr(0, quote);
    const std::string what = line.substr(colon + 3);
    const bool appOpen = unit.ends_with(" app-open");
    const bool banner = unit.find(" banner") != std::string::npos || unit.find(" mrec") != std::string::npos;
    if (appOpen || banner) {
        AdCounts& c = adMoment(appOpen ? "app open" : "banners");
        // Requests and loads match by their beginning, so details may follow the word; the showing
        // must match exactly. Other lines of these units count nothing.
        if (what.starts_with("request")) ++c.requested;
        else if (what.starts_with("loaded")) ++c.filled;
        else if (what == (appOpen ? "opened" : "shown")) ++c.shown;
        return;
    }
    const bool opened = what == "opened";
    // A failed opening uses up its moment too. With A and B waiting, "failed to open" and then
    // "opened" count a showing for B and none for A; without this the showing would go to A.
    if ((!opened && !what.starts_with("failed to open")) || adsAwaitingScreen_.empty()) return;
    // A copy, because the erase below destroys the element it comes from.
    const std::string moment = adsAwaitingScreen_.front();
    adsAwaitingScreen_.erase(adsAwaitingScreen_.begin());
    if (opened) ++adMoment(moment).shown;
}

void Transcript::summary(const RunSummary& s) {
    std::string visited;
    for (const auto& name : scenes_) visited += (visited.empty() ? "" : " -> ") + name;
    // From here on the lines go straight to the stream, without a stamp and in quiet mode too.
    out_ << "summary: scenes " << (visited.empty() ? "(none)" : visited) << '\n';
    out_ << fmt::format("summary: {} frames, {:.2f} s game time, {:.2f} s real time\n", s.frames, s.gameTime,
                        s.realTime);
    for (const AdCounts& c : adMoments_)
        out_ << fmt::format("summary: ads at {}: {} requested, {} filled, {} shown\n", c.moment, c.requested,
                            c.filled, c.shown);
    // Session::run passes Failed only for a failed outcome, so a run ended by the application
    // quitting reads "passed".
    out_ << fmt::format("summary: {}, {} expectation{} met, ended in {}\n",
                        s.result == RunSummary::Result::Passed ? "passed" : "FAILED", s.expectationsMet,
                        s.expectationsMet == 1 ? "" : "s", scenes_.empty() ? "(no scene)" : scenes_.back());
    out_.flush();
}

}  // namespace app
