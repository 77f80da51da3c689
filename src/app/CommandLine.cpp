/*
 * Turns the program's arguments into an Options record, or into an exit code when the run
 * shouldn't start. CLI11 does the reading, with the two validators here checking the text of
 * single values before conversion. Values then land either straight in Options or in locals that
 * are copied over after the parse, and last come the rules that span several options. The help
 * footer is built from the script command table, so a command added there shows up in --help
 * without a change here.
 */
#include <charconv>
#include <cstdint>
#include <sstream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/Script.h"
#include "app/Session.h"
#include "platform/device/Screen.h"

namespace app {

namespace {

// Builds the text below the option list in --help. It walks commands() on each call, so the list
// keeps the table's order.
std::string footer() {
    std::ostringstream s;
    s << "Without --script, --frames, --interactive, --window and --autoplay, runs the built-in demo in a fresh temporary data\n"
         "folder.\n"
         "Exit codes: 0 passed, 1 an expectation failed or an action was refused, 2 bad command line,\n"
         "script or data folder.\n"
         "`trellis analytics --help`: the report of the analytics counters.\n\nScript commands (see docs/input-scripts.md):\n";
    for (const Command& c : commands()) {
        std::string usage(c.usage);
        // Pads usage to 38 characters so the help texts line up: "press PATH" is 10 long and gets
        // 28 spaces. A usage of 38 or more gets a single space, so the two never run together and
        // the subtraction can't wrap below zero.
        s << "  " << usage << std::string(usage.size() < 38 ? 38 - usage.size() : 1, ' ') << c.help << '\n';
    }
    return s.str();
}

// CLI11's own range check prints its bounds as doubles and lets "1e3" or "60.5" through to a
// conversion of its own; this reads the digits and says what is wanted.
CLI::Validator wholeNumber(std::int64_t min, std::int64_t max) {
    // In CLI11 an empty string from a validator means accepted, and other text is the error shown.
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            std::int64_t n = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // from_chars stops at the first character that isn't part of the number, so "60.5"
            // yields 60 with end at the dot and is refused by the end test. Empty text and values
            // too large for 64 bits are caught by ec.
            if (ec != std::errc() || end != text.data() + text.size() || n < min || n > max)
                return fmt::format("expected a whole number from {} to {}, found '{}'", min, max, text);
            return {};
        },
        "");
}

// Only checks the text; the size is parsed again once the whole command line has been accepted. A
// failed parse has to fill `why`, because an empty reason would count as acceptance.
const CLI::Validator screenSize(
    [](std::string& text) -> std::string {
        std::string why;
        return engine::Screen::parse(text, &why) ? "" : why;
    },
    "");

}  // namespace

// When exitCode is set, the options may be incomplete or contradict each other, so look at it
// before using them. A parse error returns at once, while the checks after it run on to the end,
// so one call can report several conflicts.
CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    Options& o = result.options;
    std::string script, dataDir, assets, screen, screenshots, record, captureDir;
    std::int64_t frames = 0;  // signed, so "-3" is refused instead of wrapping around

    CLI::App cli{"Trellis School Life, headless: runs the game from its launch scene, driven by an input script,\n"
                 "and prints a transcript of what happened.",
                 "trellis"};
    cli.footer(footer());
    auto* scriptOpt = cli.add_option("--script", script, "Run this input script")->type_name("FILE");
    auto* framesOpt =
        cli.add_option("--frames", frames,
                       "Without a script: run N frames from the launch scene and stop. With a script: fail the run\n"
                       "if it needs more than N frames in total (default 1000000)")
            ->type_name("N")
            ->check(wholeNumber(1, static_cast<std::int64_t>(kMaxFrames)));
    auto* dataOpt = cli.add_option("--data-dir", dataDir,
                                   "Keep the preference store in DIR (created if missing). Default: a fresh temporary\n"
                                   "folder for the demo, else $TRELLIS_DATA_DIR or the XDG data folder")
                        ->type_name("DIR");
    auto* assetsOpt =
        cli.add_option("--assets", assets, "Read scenes, templates and assets from DIR")->type_name("DIR");
    // Options bound directly to a field of `o` keep the value Options starts with when left out.
    // capture_default_str copies that value into the help text at this point.
    cli.add_option("--scene", o.scene, "Launch scene")->type_name("NAME")->capture_default_str();
    cli.add_option("--fps", o.fps, "Frames per second of the headless clock (and the wall-clock cap)")
        ->type_name("N")
        ->check(wholeNumber(1, 1000))
        ->capture_default_str();
    cli.add_option("--network", o.network,
                   "The device's network from the start: none, mobile or wifi (default: as the system reports)")
        ->type_name("STATE")
        ->check(CLI::IsMember({"none", "mobile", "wifi"}));
    cli.add_flag("--realtime", o.realtime, "Run frames on the wall clock instead of the headless clock");
    cli.add_flag("--quiet", o.quiet, "Write only failures, error log lines and the summary");
    cli.add_flag("--screens", o.screens, "Dump the screen (visible texts and buttons) after every scene change");
    cli.add_flag("--interactive", o.interactive,
                 "Read script commands (or a button's number from the screen dump) at a prompt; after each\n"
                 "the clock runs on until the screen settles, which is then dumped; quit or end of input ends\n"
                 "the run");
    cli.add_flag("--autoplay", o.autoplay,
                 "Play the whole game from a fresh install: the age gate, the welcome bonus, every level\n"
                 "through level selection, won by a bot on player input; a line per level and a total.\n"
                 "Exit code 0 only when every level was won (docs/autoplay.md)");
    auto* screenOpt = cli.add_option("--screen", screen,
                                     "Screen size in pixels, WIDTHxHEIGHT (default 2400x1080, a landscape phone)")
                          ->type_name("WxH")
                          ->check(screenSize);
    // These options join the same parser, so this has to come before cli.parse; their values are
    // checked after it, by firestore.
    o.analytics.addTo(cli);

    cli.add_flag("--window", o.window,
                 "Open a window: without --script a person plays (mouse, touch, WASD or arrows as the stick,\n"
                 "Escape as the back key, P to pause, F1 for the inspector); with one, the script is shown");
    auto* shotsOpt = cli.add_option("--screenshots", screenshots,
                                    "Write a PNG of the screen into DIR at every screen dump moment (every scene\n"
                                    "change and each `screenshot` command); needs a display, e.g. under xvfb-run")
                         ->type_name("DIR");
    cli.add_flag("--dev-tools", o.devTools,
                 "A development build: the developer tools are live (the screenshot tool on the gameplay\n"
                 "camera: F picture, I/O record, P pause)");
    auto* captureOpt = cli.add_option("--capture-dir", captureDir,
                                      "Where the screenshot tool writes its pictures (default: the data folder)")
                           ->type_name("DIR");
    auto* recordOpt = cli.add_option("--record", record,
                                     "With --window: write what the person does as an input script into FILE")
                          ->type_name("FILE");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help, with code 0 and the text going to `out`; errors go to
        // `err` under CLI11's own codes, which are folded into kExitBadInput here.
        int code = cli.exit(e, out, err);
        result.exitCode = code == 0 ? kExitPassed : kExitBadInput;
        return result;
    }
    // Copying only what was given keeps "left out" distinct from a value, which the checks below
    // rely on when they test o.script and o.record.
    if (scriptOpt->count()) o.script = script;
    // The range check has already held a given count to 1..kMaxFrames, so the cast can't change
    // it.
    if (framesOpt->count()) o.frames = static_cast<std::uint64_t>(frames);
    if (dataOpt->count()) o.dataDir = dataDir;
    if (assetsOpt->count()) o.assets = assets;
    // The dereference relies on the screenSize check: text that doesn't parse has already ended in
    // the catch above.
    if (screenOpt->count()) o.screen = *engine::Screen::parse(screen);
    // Tells a size asked for from the default, even when both are the same, as with --screen
    // 2400x1080.
    o.screenGiven = screenOpt->count() > 0;
    if (shotsOpt->count()) o.screenshots = screenshots;
    if (recordOpt->count()) o.record = record;
    if (captureOpt->count()) o.captureDir = captureDir;
    if (o.record && (!o.window || o.script || o.interactive)) {
        err << "trellis: --record writes what a person plays in the window: it needs --window and no --script\n";
        result.exitCode = kExitBadInput;
    }
    if (o.window && o.interactive) {
        err << "trellis: --window and --interactive are two ways to play; choose one\n";
        result.exitCode = kExitBadInput;
    }
    if (o.autoplay && (o.script || o.interactive || o.record)) {
        err << "trellis: --autoplay plays by its own plans; it doesn't take --script, --interactive or --record\n";
        result.exitCode = kExitBadInput;
    }
    if (o.interactive && o.script) {
        err << "trellis: --interactive reads its commands at the prompt; it doesn't take --script\n";
        result.exitCode = kExitBadInput;
    }
    // firestore is called just for the problem it reports, and its result is dropped; a string
    // still empty afterwards means there is nothing to refuse.
    std::string analyticsProblem;
    o.analytics.firestore(analyticsProblem);
    if (!analyticsProblem.empty()) {
        err << "trellis: " << analyticsProblem << '\n';
        result.exitCode = kExitBadInput;
    }
    if (o.scene.empty()) {
        err << "trellis: --scene needs a scene name\n";
        result.exitCode = kExitBadInput;
    }
    return result;
}

}  // namespace app
