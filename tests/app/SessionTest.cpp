// The command line and the checks a run makes before its first frame.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <optional>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Session.h"
#include "platform/runtime/Engine.h"
#include "support/TestEngine.h"
#include "support/Unprivileged.h"

using namespace app;

// Hears the end of the run, as a component that saves on quit would.
class QuitListener : public engine::Component {
    TRELLIS_CLASS(QuitListener)
public:
    // Static, because the engine builds the component from a scene file and the test never holds
    // it. The count therefore outlives a run, and a test must zero it before each one.
    static inline int heard = 0;
    void onApplicationQuit() override {
        ++heard;
        engine::log().info("QuitListener: the application quits");
    }
};
// Registered because the scene in EveryEndOfARunIsDeliveredAsAQuitOnce names this type by string;
// the test has no other way to attach it.
TRELLIS_REGISTER(QuitListener)
void QuitListener::bind(engine::ClassBuilder<QuitListener>&) {}

namespace {

// Keeps the parsed result together with what was printed, so a failing check can show the message
// behind it.
struct Parsed {
    CommandLine cl;
    std::string out, err;
};

// Puts a program name in front, as a real argument vector has, so the tests list only the options.
// The vector is taken by value because it is changed here. The two strings start empty and are
// filled after the call, since the streams hold nothing until parseCommandLine has run.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "trellis");
    std::ostringstream out, err;
    Parsed p{parseCommandLine(static_cast<int>(args.size()), args.data(), out, err), {}, {}};
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, ReadsEveryOption) {
    // The capital X in 1280X720 is deliberate: the separator is accepted in either case, while the
    // refusals further down use the small one.
    auto p = parse({"--script", "a.script", "--frames", "500", "--data-dir", "d", "--assets", "as", "--scene", "Splash",
                    "--fps", "30", "--realtime", "--quiet", "--screens", "--screen", "1280X720"});
    // No exit code means that the run may go ahead. This is an ASSERT because the option values
    // mean little once parsing has stopped early.
    ASSERT_FALSE(p.cl.exitCode) << p.err;
    const Options& o = p.cl.options;
    EXPECT_EQ(o.script, std::filesystem::path("a.script"));
    EXPECT_EQ(o.frames, 500u);
    EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
    EXPECT_EQ(o.assets, std::filesystem::path("as"));
    EXPECT_EQ(o.scene, "Splash");
    EXPECT_EQ(o.fps, 30);
    EXPECT_TRUE(o.realtime);
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.screens);
    EXPECT_EQ(o.screen, (engine::ScreenSize{1280, 720}));
    EXPECT_FALSE(o.interactive);
    // Parsed separately because --interactive can't be combined with the --script given above. A
    // frame limit is allowed with it.
    auto i = parse({"--interactive", "--frames", "50"});
    ASSERT_FALSE(i.cl.exitCode) << i.err;
    EXPECT_TRUE(i.cl.options.interactive);
    EXPECT_EQ(i.cl.options.frames, 50u);
}

// Script, frames and data folder stay unset instead of taking a default value, so later code can
// tell "not given" from any value a user could type.
TEST(CommandLine, DefaultsRunTheDemoHeadless) {
    auto p = parse({});
    ASSERT_FALSE(p.cl.exitCode);
    EXPECT_FALSE(p.cl.options.script);
    EXPECT_FALSE(p.cl.options.frames);
    EXPECT_FALSE(p.cl.options.dataDir);
    EXPECT_EQ(p.cl.options.scene, "AgeGate");
    EXPECT_EQ(p.cl.options.fps, 60);
    EXPECT_FALSE(p.cl.options.realtime);
    EXPECT_EQ(p.cl.options.screen, (engine::ScreenSize{2400, 1080}));
}

TEST(CommandLine, RefusesBadArgumentsWithExitCodeTwo) {
    // The first case for a number or size option checks its full wording, and later ones just the
    // echoed input. For --fps, 4294967356 is 2^32 + 60: cut to 32 bits it would pass as a valid
    // 60, so the range has to be checked before any narrowing.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"--frames", "abc"}, "--frames: expected a whole number from 1 to 1000000000000, found 'abc'"},
        {{"--frames", "-3"}, "found '-3'"},
        {{"--frames", "0"}, "found '0'"},
        // Beyond the 64-bit range, at its edge, and just above the allowed maximum: none wraps.
        {{"--frames", "18446744073709551616"}, "found '18446744073709551616'"},
        {{"--frames", "18446744073709551615"}, "found '18446744073709551615'"},
        {{"--frames", "1000000000001"}, "found '1000000000001'"},
        {{"--frames", "1e6"}, "found '1e6'"},
        {{"--frames"}, "--frames"},
        {{"--fps", "0"}, "--fps: expected a whole number from 1 to 1000, found '0'"},
        {{"--fps", "many"}, "found 'many'"},
        {{"--fps", "1001"}, "found '1001'"},
        {{"--fps", "-60"}, "found '-60'"},
        {{"--fps", "60.5"}, "found '60.5'"},
        {{"--fps", "1e2"}, "found '1e2'"},
        {{"--fps", "nan"}, "found 'nan'"},
        {{"--fps", "4294967356"}, "found '4294967356'"},
        {{"--scene", ""}, "--scene needs a scene name"},
        {{"--unknown"}, "--unknown"},
        {{"--screen", "0x1080"}, "--screen: expected WIDTHxHEIGHT in pixels, such as 2400x1080, found '0x1080'"},
        {{"--screen", "2400x-1"}, "found '2400x-1'"},
        {{"--screen", "16385x100"}, "each side must be 1..16384"},
        {{"--screen", "2400"}, "found '2400'"},
        {{"--screen", "x1080"}, "found 'x1080'"},
        {{"--screen", "2400x1080x2"}, "found '2400x1080x2'"},
        {{"--screen", "2400.5x1080"}, "found '2400.5x1080'"},
        {{"--screen", "99999999999x1"}, "found '99999999999x1'"},
        {{"--screen"}, "--screen"},
        {{"--interactive", "--script", "a.script"}, "--interactive reads its commands at the prompt"},
        {{"--record", "r.script"}, "--record writes what a person plays in the window"},
        {{"--window", "--record", "r.script", "--script", "a.script"}, "it needs --window and no --script"},
        {{"--window", "--interactive"}, "--window and --interactive are two ways to play"},
        {{"--screenshots"}, "--screenshots"},
        {{"--autoplay", "--script", "a.script"}, "--autoplay plays by its own plans"},
        {{"--autoplay", "--interactive"}, "--autoplay plays by its own plans"},
        {{"stray"}, "stray"},
    };
    for (const auto& [args, message] : cases) {
        auto p = parse(args);
        // The failure text uses args.front(), so a case added here needs at least one argument; an
        // empty list would be undefined behaviour.
        EXPECT_EQ(p.cl.exitCode, kExitBadInput) << args.front();
        // A substring search, so text around the message may change without breaking the table.
        EXPECT_NE(p.err.find(message), std::string::npos) << args.front() << "\n  got: " << p.err;
    }
}

TEST(CommandLine, HelpListsTheScriptCommandsAndExitsZero) {
    auto p = parse({"--help"});
    // Help sets an exit code although nothing went wrong: the program has to stop without running
    // a session. Its text goes to out, not err.
    EXPECT_EQ(p.cl.exitCode, kExitPassed);
    EXPECT_NE(p.out.find("--script FILE"), std::string::npos);
    EXPECT_NE(p.out.find("wait-scene NAME [MAX_REAL_SECONDS]"), std::string::npos) << p.out;
}

TEST(DataFolder, IsCreatedOrRefusedWithAReason) {
    auto dir = testing_support::makeTempDir("datadir");
    // An empty result means the folder is usable. Neither "a" nor "b" exists yet, so missing
    // parents have to be made as well.
    EXPECT_EQ(prepareDataFolder(dir / "a" / "b"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the next check looks at it.
    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(prepareDataFolder(dir / "file"), "it exists and is not a folder");
    // A regular file can't have children, so creation fails in the file system. Just the fixed
    // start of the reason is compared, because the rest may vary.
    auto under = prepareDataFolder(dir / "file" / "inside");
    ASSERT_TRUE(under);
    EXPECT_NE(under->find("cannot create it"), std::string::npos) << *under;
    std::filesystem::remove_all(dir);
}

struct Ran {
    int code;
    std::string out, err;
};

// Runs a whole session inside the test process, with both streams caught as strings. The code is
// stored first because the streams are complete only once run has returned.
Ran runWith(Options o) {
    std::ostringstream out, err;
    int code = run(o, out, err);
    return {code, out.str(), err.str()};
}

TEST(Session, ABadScriptIsRefusedBeforeAnythingRuns) {
    auto dir = testing_support::makeTempDir("session");
    // Each fault comes after lines that would have acted (saved a value, run frames) had they run.
    const std::pair<const char*, const char*> cases[] = {
        {"# fine\nwait 1\nwait-scene\n", ":3: wait-scene: missing NAME"},
        {"set-pref A 1\nset-pref K \"a\xFF\"\n", ":2: the line is not valid UTF-8: byte 0xFF at column 14"},
        {"frames 1\nframes 18446744073709551615\n", ":2: frames: N must be a whole number from 0 to 1000000000000"},
        {"timescale 1e20\nframes 1\n", ":1: timescale: X must be within 0..100, found 1e+20"},
    };
    // Each message starts at the colon after the script's path, giving path:line: text. Lines and
    // columns count from 1: in the second case thirteen characters, set-pref K "a, come before
    // byte 0xFF, which puts it at column 14.
    for (const auto& [text, message] : cases) {
        std::ofstream(dir / "bad.script") << text;
        Options o;
        o.script = dir / "bad.script";
        // Names a folder that doesn't exist yet, so finding it after the run would prove that
        // something was set up before the script had been checked.
        o.dataDir = dir / "data";
        Ran r = runWith(o);
        EXPECT_EQ(r.code, kExitBadInput) << text;
        EXPECT_NE(r.err.find((dir / "bad.script").string() + message), std::string::npos) << r.err;
        // The transcript goes to out, so an empty out shows that no part of the session was
        // played.
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "data"));  // not even the data folder was made
    }
    std::filesystem::remove_all(dir);
}

TEST(Session, ExitCodesFollowTheOutcome) {
    auto dir = testing_support::makeTempDir("session");
    std::ofstream(dir / "pass.script") << "wait-scene MainMenu\nquit\n";
    std::ofstream(dir / "fail.script") << "expect scene GamePlay\n";
    Options o;
    o.scene = "StartupLoading";  // past the age gate
    o.dataDir = dir / "data";
    o.quiet = true;
    // Both runs share one Options and one data folder, and only the script differs. The second run
    // therefore starts with whatever the first one stored.
    o.script = dir / "pass.script";
    Ran pass = runWith(o);
    EXPECT_EQ(pass.code, kExitPassed) << pass.out;
    // Zero expectations still counts as a pass: wait-scene has to succeed, but it isn't counted as
    // an expectation.
    EXPECT_NE(pass.out.find("summary: passed, 0 expectations met, ended in MainMenu"), std::string::npos) << pass.out;
    o.script = dir / "fail.script";
    Ran fail = runWith(o);
    EXPECT_EQ(fail.code, kExitFailed);
    // The script checks the scene without waiting first, so it still finds the launch scene. The
    // message gives the script's name and line, then both the expected and the found scene.
    EXPECT_NE(fail.out.find("fail.script:1: expected scene GamePlay, found scene StartupLoading"), std::string::npos)
        << fail.out;
    EXPECT_NE(fail.out.find("summary: FAILED"), std::string::npos) << fail.out;
    std::filesystem::remove_all(dir);
}

TEST(Session, BadFoldersAndScenesAreRefused) {
    auto dir = testing_support::makeTempDir("session");
    // Used twice: as a data path that isn't a folder, and as the content that makes dir count as
    // already in use for the autoplay case.
    std::ofstream(dir / "file") << "x";
    // One change to options that are otherwise valid, and a piece of the message it must cause.
    // The lambdas hold dir by reference, so they must run before it goes out of scope.
    struct Case {
        std::function<void(Options&)> set;
        const char* message;
    };
    const Case cases[] = {
        {[&](Options& o) { o.dataDir = dir / "file"; }, "--data-dir"},
        {[&](Options& o) { o.assets = dir / "nowhere"; }, "--assets"},
        {[&](Options& o) { o.assets = dir / std::string(5000, 'a'); }, ": File name too long"},
        {[&](Options& o) { o.scene = "Nowhere"; }, "--scene Nowhere: there is no scene of that name"},
        {[&](Options& o) { o.script = dir / "missing.script"; }, "cannot read the script"},
        // The autoplay plays from a fresh install: a folder holding someone's data is left alone.
        {[&](Options& o) { o.autoplay = true, o.dataDir = dir; }, "the autoplay plays from a fresh install"},
    };
    for (const auto& c : cases) {
        // Fresh options for each case, so one bad setting can't hide behind another. The limit of
        // 10 frames keeps a case that is wrongly accepted from running on.
        Options o;
        o.dataDir = dir / "data";
        o.frames = 10;
        c.set(o);
        Ran r = runWith(o);
        EXPECT_EQ(r.code, kExitBadInput) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n  got: " << r.err;
    }
    std::filesystem::remove_all(dir);
}

TEST(Session, ALaunchSceneThatDoesntLoadIsRefusedNamingTheFile) {
    const struct {
        const char* text;
        const char* place;
    } cases[] = {
        {"{ \"objects\": [ { \"name\": 3 } ] }", "Broken.json: objects[0]: object needs a \"name\" string"},
        // The parser itself refuses this number: still a load error, not the end of the run.
        {"{ \"objects\": [ { \"name\": \"A\", \"position\": [1e400, 0, 0] } ] }",
         "Broken.json: not valid JSON at objects[0].position[0]: "},
        {"{ \"objects\": [ { \"name\": \"\xc3\" } ] }", "Broken.json: not valid JSON at objects[0].name: "},
    };
    // The second text is well-formed JSON, but 1e400 is beyond a double, whose largest value is
    // about 1.8e308. In the third, 0xC3 opens a two-byte UTF-8 character and the closing quote
    // follows instead of its second byte.
    for (const auto& c : cases) {
        auto dir = testing_support::makeTempDir("session");
        std::filesystem::create_directories(dir / "assets" / "scenes");
        std::ofstream(dir / "assets" / "scenes" / "Broken.json") << c.text;
        Options o;
        o.assets = dir / "assets";
        o.scene = "Broken";
        o.dataDir = dir / "data";
        o.frames = 10;
        Ran r = runWith(o);
        EXPECT_EQ(r.code, kExitBadInput);
        // The report is split: err says which launch scene was refused, while the log in out
        // carries the file name and the place inside it.
        EXPECT_NE(r.err.find("the launch scene Broken couldn't be opened"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("log error: Scene 'Broken' couldn't be loaded"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.place), std::string::npos) << r.out;
        std::filesystem::remove_all(dir);
    }
}

TEST(Session, AnAssetFolderThatCantBeReadIsRefused) {
    auto dir = testing_support::makeTempDir("session");
    std::filesystem::create_directories(dir / "assets" / "scenes");
    std::filesystem::permissions(dir / "assets", std::filesystem::perms::none);
    Options o;
    o.assets = dir / "assets";
    o.dataDir = dir / "data";
    o.frames = 10;
    // Permission bits don't stop root, so the run is made while this object is alive. The optional
    // lets it be ended by hand straight after the run instead of at the end of the test.
    std::optional<testing_support::Unprivileged> asUser(std::in_place);
    Ran r = runWith(o);
    asUser.reset();
    // Access has to come back before remove_all, which couldn't look inside the folder otherwise.
    std::filesystem::permissions(dir / "assets", std::filesystem::perms::owner_all);
    EXPECT_EQ(r.code, kExitBadInput);
    EXPECT_NE(r.err.find("trellis: --assets " + (dir / "assets").string() + ": can't be read: Permission denied"),
              std::string::npos)
        << r.err;
    std::filesystem::remove_all(dir);
}

TEST(Session, EveryEndOfARunIsDeliveredAsAQuitOnce) {
    auto dir = testing_support::makeTempDir("session");
    std::filesystem::create_directories(dir / "assets" / "scenes");
    std::ofstream(dir / "assets" / "scenes" / "Listen.json")
        << R"({ "objects": [ { "name": "Ear", "components": [ { "type": "QuitListener" } ] } ] })";
    const std::pair<const char*, int> cases[] = {{"frames 2\nquit\n", kExitPassed},
                                                 {"frames 2\n", kExitPassed},
                                                 {"expect scene Elsewhere\n", kExitFailed}};
    // Three ways to end: a quit command, a script that runs out of lines, and a failed
    // expectation. The exit codes differ, but the component must hear the same single quit.
    for (const auto& [text, code] : cases) {
        std::ofstream(dir / "run.script") << text;
        QuitListener::heard = 0;
        Options o;
        o.assets = dir / "assets";
        o.scene = "Listen";
        o.dataDir = dir / "data";
        o.script = dir / "run.script";
        Ran r = runWith(o);
        EXPECT_EQ(r.code, code) << text << r.out;
        // Exactly one: zero would lose a save made on quit, and two would make it happen twice.
        EXPECT_EQ(QuitListener::heard, 1) << text;
        // Heard before the summary, so its last words are in the transcript.
        EXPECT_LT(r.out.find("log: QuitListener: the application quits"), r.out.find("summary:")) << r.out;
    }
    std::filesystem::remove_all(dir);
}

// The store opens before the transcript is attached; what it had to say is in the transcript all the same.
TEST(Session, ADamagedPreferenceStoreIsReportedInTheTranscript) {
    auto dir = testing_support::makeTempDir("session");
    std::filesystem::create_directories(dir / "data");
    std::ofstream(dir / "data" / "preferences.db") << "not a preference store";
    Options o;
    o.dataDir = dir / "data";
    o.frames = 2;
    // Quiet mode must not swallow the error: the log line is still expected in the transcript
    // below.
    o.quiet = true;
    Ran r = runWith(o);
    // The damaged file is renamed, not deleted, and the number in its new name starts at 1 in a
    // fresh folder.
    const std::string aside = (dir / "data" / "preferences.db.corrupt-1").string();
    EXPECT_TRUE(std::filesystem::exists(aside));
    const auto line = r.out.find("log error: preferences: ");
    // The position is the starting point of the next search, so it has to be valid before the test
    // goes on.
    ASSERT_NE(line, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("moved it to " + aside, line), std::string::npos) << r.out;
    EXPECT_LT(line, r.out.find("summary:")) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(Session, TheDemoPassesAndLeavesNoDataBehind) {
    // The demo's folder is made under $TMPDIR; a private one shows whether it was removed.
    auto tmp = testing_support::makeTempDir("demo-tmpdir");
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned. From then on
    // the old pointer serves only to tell whether the variable was set at all.
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // With no script, frame limit or data folder given, the run plays the demo in a folder of its
    // own making.
    Options o;
    o.quiet = true;
    Ran r = runWith(o);
    // Put back before the checks, so later tests get the usual folder whatever the outcome. A
    // variable that was unset is removed again, since an empty value is not the same thing.
    if (old) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_EQ(r.code, kExitPassed) << r.out << r.err;
    EXPECT_NE(r.out.find("summary: passed,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ended in MainMenu"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
    std::filesystem::remove_all(tmp);
}

}  // namespace

// The runner library has no window of its own: asked for one without a maker, it says so.
TEST(Session, AWindowOrScreenshotsWithoutAWindowMakerAreRefused) {
    auto dir = testing_support::makeTempDir("session");
    // One pass asks for the window and the other for screenshots, so each refusal is seen by
    // itself.
    for (bool window : {true, false}) {
        Options o;
        o.frames = 1;
        o.dataDir = dir / "data";
        if (window) o.window = true;
        else o.screenshots = dir / "shots";
        Ran r = runWith(o);
        EXPECT_EQ(r.code, kExitBadInput);
        // The whole of err is compared, so the refusal must be the single thing reported.
        EXPECT_EQ(r.err, std::string("trellis: ") + (window ? "--window" : "--screenshots") + ": this program has no window\n");
        // The refusal has to come before the screenshot folder is made.
        EXPECT_FALSE(std::filesystem::exists(dir / "shots"));
    }
    std::filesystem::remove_all(dir);
}
