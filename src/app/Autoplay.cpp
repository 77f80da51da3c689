#include "app/Autoplay.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "platform/runtime/Engine.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStartPlan = "start.plan";
constexpr std::string_view kMenuSection = "[menu]";
constexpr std::string_view kLevelSection = "[level]";

// The road between the plans, as script lines. Scene waits are bounded in real time: the loading
// scene's pauses and the success dialog's four seconds are real time.
constexpr std::string_view kToLevelSelection =
    "wait-scene MainMenu 60\n"
    "frames 1\n"
    "press Canvas/LevelSelectionButton\n"
    "wait-scene LevelSelection 60\n"
    "frames 1\n";
constexpr std::string_view kStartLevel =
    "press Canvas/LevelSelectionPanel/StartButton\n"
    "wait-scene GamePlay 60\n"
    "frames 1\n";
// A level's end may pass through another scene (the party's disco) before the result scene.
constexpr std::string_view kToResult =
    "wait-scene GameComplete 600\n"
    "frames 1\n";
constexpr std::string_view kHome =
    "press Canvas/LevelCompleteScreen/HomeButton\n"
    "wait-scene MainMenu 60\n";

constexpr std::string_view kLevelCaption = "Canvas/LevelSelectionPanel/LevelNumber";
constexpr std::string_view kResultCaption = "Canvas/Result";

// The route's own scripts are part of the program: one that doesn't parse is a fault here.
Script builtin(std::string_view text, const char* name) {
    auto parsed = parseScript(text, name);
    if (auto* e = std::get_if<ScriptError>(&parsed)) throw std::logic_error("the autoplay's route: " + e->message());
    return std::get<Script>(std::move(parsed));
}

std::optional<std::string> readAll(const fs::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot be read";
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return "read error";
    text = s.str();
    return std::nullopt;
}

// "level12.plan" -> 12; nothing for any other name.
std::optional<int> levelOfFile(const std::string& name) {
    constexpr std::string_view prefix = "level", suffix = ".plan";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits(name.data() + prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

engine::GameObject* objectAt(engine::Engine& e, std::string_view path) {
    return e.world().activeScene().findByPath(path);
}

std::string textAt(engine::Engine& e, std::string_view path) {
    engine::GameObject* o = objectAt(e, path);
    auto* text = o ? o->getComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string();
}

// Level selection shows one level at a time, captioned "Level N" with N the level + 1; the bot
// reads the caption and pages with Next or Prev, as a player does, at most once per level shown.
Status pageToLevel(ScriptRunner& r, int level, int levelCount) {
    const std::string wanted = fmt::format("Level {}", level + 1);
    for (int presses = 0; presses <= levelCount + 1; ++presses) {
        const std::string shown = textAt(r.engine(), kLevelCaption);
        if (shown == wanted) return Status::Continue;
        int at = 0;
        if (shown.size() <= 6 || std::from_chars(shown.data() + 6, shown.data() + shown.size(), at).ec != std::errc())
            return r.fail(fmt::format("level selection: the caption {} reads \"{}\", not a level", kLevelCaption, shown));
        const std::string path = at - 1 < level ? "Canvas/LevelSelectionPanel/NextButton" : "Canvas/LevelSelectionPanel/PrevButton";
        engine::GameObject* o = objectAt(r.engine(), path);
        auto* button = o ? o->getComponent<engine::Button>() : nullptr;
        if (!button) return r.fail("level selection: no button at " + path);
        if (Status s = pressButton(r, *button, path); s != Status::Continue) return s;
    }
    return r.fail(fmt::format("level selection: paging didn't reach \"{}\"; it shows \"{}\"", wanted,
                              textAt(r.engine(), kLevelCaption)));
}

// One level's line of the report, and what the total adds up.
struct Tally {
    int won = 0;
    double game = 0, real = 0;
};

std::string timing(double game, double real) { return fmt::format("game {:8.2f} s, real {:8.2f} s", game, real); }

}  // namespace

const LevelPlan* AutoplayPlans::find(int level) const {
    return level >= 0 && level < static_cast<int>(levels.size()) ? &levels[static_cast<std::size_t>(level)] : nullptr;
}

std::variant<LevelPlan, ScriptError> parseLevelPlan(std::string_view text, const std::string& file, int level) {
    // Each part is parsed from a copy of the text with the other part's lines blanked, so line
    // numbers in messages are those of the file.
    std::string menu, play;
    bool inMenu = false;
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        std::string_view trimmed = line;
        while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r'))
            trimmed.remove_suffix(1);
        if (trimmed.starts_with("[")) {
            if (trimmed == kMenuSection) inMenu = true;
            else if (trimmed == kLevelSection) inMenu = false;
            else
                return ScriptError{file, lineNo,
                                   "unknown part '" + std::string(trimmed) + "' (a plan has a [menu] and a [level] part)"};
            menu += '\n';
            play += '\n';
            continue;
        }
        (inMenu ? menu : play) += std::string(line) + '\n';
        (inMenu ? play : menu) += '\n';
    }
    LevelPlan plan;
    plan.level = level;
    plan.file = file;
    auto parsedMenu = parseScript(menu, file);
    if (auto* e = std::get_if<ScriptError>(&parsedMenu)) return *e;
    auto parsedPlay = parseScript(play, file);
    if (auto* e = std::get_if<ScriptError>(&parsedPlay)) return *e;
    plan.menu = std::get<Script>(std::move(parsedMenu));
    plan.play = std::get<Script>(std::move(parsedPlay));
    if (plan.play.steps.empty()) return ScriptError{file, lineNo, "the plan has no [level] part: nothing plays the level"};
    return plan;
}

std::variant<AutoplayPlans, ScriptError> loadPlans(const fs::path& folder) {
    AutoplayPlans plans;
    plans.folder = folder;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return ScriptError{folder.string(), 0, "there is no plan folder here"};

    std::map<int, fs::path> levelFiles;
    bool hasStart = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".plan")) continue;
        if (name == kStartPlan) hasStart = true;
        else if (auto level = levelOfFile(name)) levelFiles[*level] = entry.path();
        else
            return ScriptError{entry.path().string(), 0,
                               "not a plan name: plans are start.plan and level0.plan, level1.plan, ..."};
    }
    if (ec) return ScriptError{folder.string(), 0, "the folder can't be read: " + ec.message()};
    if (!hasStart) return ScriptError{(folder / kStartPlan).string(), 0, "missing: it plays the age gate and the welcome bonus"};

    const fs::path startFile = folder / kStartPlan;
    std::string text;
    if (auto why = readAll(startFile, text)) return ScriptError{startFile.string(), 0, *why};
    auto start = parseScript(text, startFile.string());
    if (auto* e = std::get_if<ScriptError>(&start)) return *e;
    plans.start = std::get<Script>(std::move(start));

    int expected = 0;
    for (const auto& [level, file] : levelFiles) {
        if (level != expected)
            return ScriptError{file.string(), 0,
                               fmt::format("there is no plan for level {} before it (level{}.plan)", expected, expected)};
        if (auto why = readAll(file, text)) return ScriptError{file.string(), 0, *why};
        auto plan = parseLevelPlan(text, file.string(), level);
        if (auto* e = std::get_if<ScriptError>(&plan)) return *e;
        plans.levels.push_back(std::get<LevelPlan>(std::move(plan)));
        ++expected;
    }
    return plans;
}

namespace {

Outcome playWholeGame(ScriptRunner& r, const AutoplayPlans& plans) {
    engine::Engine& e = r.engine();
    Transcript& out = r.transcript();
    const Script toSelection = builtin(kToLevelSelection, "autoplay route");
    const Script startLevel = builtin(kStartLevel, "autoplay route");
    const Script toResult = builtin(kToResult, "autoplay route");
    const Script home = builtin(kHome, "autoplay route");
    const Script settle = builtin("frames 1\n", "autoplay route");

    // A part of the road run as a script; false (the run is over) unless it completed.
    Outcome outcome = Outcome::Completed;
    auto play = [&](const Script& script) {
        r.setSource(script.file);
        for (const Step& step : script.steps) {
            const Status status = r.runStep(step);
            if (status != Status::Continue) {
                outcome = status == Status::Quit ? Outcome::Quit : Outcome::Failed;
                return false;
            }
        }
        return true;
    };
    // Reports why the run stops here; the total follows.
    auto stop = [&](const std::string& what) {
        if (outcome == Outcome::Completed) outcome = Outcome::Failed;
        out.report("autoplay: " + what + (outcome == Outcome::Quit ? ": the game quit" : ": " + r.lastFailure()));
    };

    out.report("autoplay: a fresh install, played from the launch by the plans in " + plans.folder.string());
    bool going = play(plans.start);
    if (!going) stop("the start (" + plans.start.file + ") failed");

    Tally tally;
    // The levels the game has, known once level selection has been seen (it writes "TotalLevels").
    int levelCount = std::max<int>(1, static_cast<int>(plans.levels.size()));
    for (int level = 0; going && level < levelCount; ++level) {
        going = false;  // until the level's last step below
        const LevelPlan* plan = plans.find(level);
        if (!plan) {
            out.report(fmt::format("autoplay: level {} not played: there is no plan for it (add {}/level{}.plan, "
                                   "docs/autoplay.md)",
                                   level, plans.folder.string(), level));
            outcome = Outcome::Failed;
            break;
        }
        if (!play(plan->menu)) {
            stop(fmt::format("level {} not played: its [menu] part failed", level));
            break;
        }
        // A [menu] part may end in level selection itself (the garage's own way there); a scene
        // is acted on from its second frame, once its components have started.
        if (e.scenes().activeSceneName() == "LevelSelection" ? !play(settle) : !play(toSelection)) {
            stop(fmt::format("level {} not played: level selection wasn't reached", level));
            break;
        }
        levelCount = std::max(levelCount, e.prefs().getInt("TotalLevels", 1));
        if (pageToLevel(r, level, levelCount) != Status::Continue) {
            stop(fmt::format("level {} not played", level));
            break;
        }
        const double game0 = e.time().time, real0 = e.time().unscaledTime;
        if (!play(startLevel)) {
            stop(fmt::format("level {} not played: it didn't open", level));
            break;
        }
        // The level controller plays the level level selection stored; a bot that paged wrong
        // would otherwise report another level's result as this one's.
        if (const int opened = e.prefs().getInt("SelectedLevel", -1); opened != level) {
            out.report(fmt::format("autoplay: level {} not played: level selection started level {}", level, opened));
            outcome = Outcome::Failed;
            break;
        }
        if (!play(plan->play)) {
            stop(fmt::format("level {} not won after {} in it; the bot waited for", level,
                             timing(e.time().time - game0, e.time().unscaledTime - real0)));
            break;
        }
        if (!play(toResult)) {
            stop(fmt::format("level {} not won: its result screen didn't come", level));
            break;
        }
        const double game = e.time().time - game0, real = e.time().unscaledTime - real0;
        const std::string result = textAt(e, kResultCaption);
        const bool won = result == "Level Complete";
        out.report(fmt::format("autoplay: level {:>2} {:<5} {}, coins {}", level, won ? "won," : "lost,",
                               timing(game, real), e.prefs().getInt("TotalCoins", 0)));
        if (!won) {
            out.report(fmt::format("autoplay: level {} was lost: the result screen reads \"{}\"", level, result));
            outcome = Outcome::Failed;
            break;
        }
        ++tally.won;
        tally.game += game;
        tally.real += real;
        going = play(home);
        if (!going) stop(fmt::format("after level {}: the main menu wasn't reached", level));
    }
    out.report(fmt::format("autoplay: {} of {} levels won, {} in levels; whole run {}; coins {}", tally.won, levelCount,
                           timing(tally.game, tally.real), timing(e.time().time, e.time().unscaledTime),
                           e.prefs().getInt("TotalCoins", 0)));
    return outcome;
}

}  // namespace

// One run of the runner for the whole game, so a scene is dumped (--screens) once, whichever
// plan was running when it opened.
Outcome runAutoplay(ScriptRunner& r, const AutoplayPlans& plans) {
    r.begin(plans.start.file);
    const Outcome outcome = playWholeGame(r, plans);
    r.end();
    return outcome;
}

}  // namespace app
