#include "app/Session.h"

#include "platform/net/NetworkStatus.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "app/Autoplay.h"
#include "app/Interactive.h"
#include "app/Presenter.h"
#include "platform/device/ScreenCapture.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/Transcript.h"
#include "analytics/FlurryEventsHandler.h"
#include "levelplay/GameController.h"
#include "platform/runtime/Engine.h"
#include "shell/menus/GameCompleteButtonHandler.h"
#include "ui/sound/UIToggleHandler.h"

namespace app {

namespace fs = std::filesystem;

std::string_view demoScript() {
    static constexpr std::string_view kText =
#include "DemoScript.inc"
        ;
    return kText;
}

std::optional<std::string> prepareDataFolder(const fs::path& dir) {
    std::error_code ec;
    if (dir.empty()) return "the folder name is empty";
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "it exists and is not a folder";
    fs::create_directories(dir, ec);
    if (ec) return "cannot create it: " + ec.message();
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::string("cannot write into it: ") + std::strerror(errno);
    return std::nullopt;
}

namespace {

// The demo's data folder: fresh, so every demo run shows the same, and removed afterwards.
class TemporaryFolder {
public:
    static std::unique_ptr<TemporaryFolder> create(std::string& error) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "trellis-demo-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = "cannot create a temporary data folder in " + base.string() + ": " + std::strerror(errno);
            return nullptr;
        }
        return std::unique_ptr<TemporaryFolder>(new TemporaryFolder(pattern));
    }
    ~TemporaryFolder() { remove(); }
    const fs::path& path() const { return path_; }
    bool remove() {
        if (path_.empty()) return true;
        std::error_code ec;
        fs::remove_all(path_, ec);
        path_.clear();
        return !ec;
    }

private:
    explicit TemporaryFolder(fs::path p) : path_(std::move(p)) {}
    fs::path path_;
};

std::optional<std::string> readFile(const fs::path& file, std::string& text) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) return "it is a folder";
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::strerror(errno);
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return "read error";
    text = s.str();
    return std::nullopt;
}

// The script to run: the file, "run N frames", or the demo. Null (and a message) when unusable.
std::optional<Script> chooseScript(const Options& o, std::ostream& err) {
    std::string text, name;
    if (o.script) {
        name = o.script->string();
        if (auto why = readFile(*o.script, text)) {
            err << "trellis: cannot read the script " << name << ": " << *why << '\n';
            return std::nullopt;
        }
    } else if (o.frames) {
        name = "--frames";
        text = "frames " + std::to_string(*o.frames);
    } else {
        name = kDemoScriptName;
        text = demoScript();
    }
    auto parsed = parseScript(text, name);
    if (const auto* e = std::get_if<ScriptError>(&parsed)) {
        err << e->message() << '\n';
        return std::nullopt;
    }
    return std::get<Script>(std::move(parsed));
}

// --data-dir, a fresh folder for the demo, or the application's own. False (and a message) when
// the folder can't be used.
bool chooseDataFolder(const Options& o, engine::EngineSettings& settings, std::unique_ptr<TemporaryFolder>& temporary,
                      std::ostream& err) {
    if (o.dataDir) {
        if (auto why = prepareDataFolder(*o.dataDir)) {
            err << "trellis: --data-dir " << o.dataDir->string() << ": " << *why << '\n';
            return false;
        }
        // The autoplay starts from a fresh install, and must not play over someone's progress.
        std::error_code ec;
        if (o.autoplay && !fs::is_empty(*o.dataDir, ec)) {
            err << "trellis: --data-dir " << o.dataDir->string()
                << ": the autoplay plays from a fresh install, and this folder holds data already; name an empty "
                   "or new folder, or leave --data-dir out for a temporary one\n";
            return false;
        }
        settings.app.dataDirOverride = *o.dataDir;
    } else if (o.autoplay || (!o.script && !o.frames && !o.interactive && (!o.window || o.record))) {
        std::string why;
        temporary = TemporaryFolder::create(why);
        if (!temporary) {
            err << "trellis: " << why << '\n';
            return false;
        }
        settings.app.dataDirOverride = temporary->path();
    }
    return true;
}

}  // namespace

int run(const Options& o, std::ostream& out, std::ostream& err, std::istream& in, const PresenterMaker& presenters) {
    // The script first: a bad one is refused before anything is created. Interactive runs read
    // theirs line by line later.
    std::optional<Script> script = o.interactive || o.autoplay ? Script{} : chooseScript(o, err);
    if (!script) return kExitBadInput;
    std::error_code ec;  // a name too long or a folder that can't be searched is an answer too
    if (o.assets && !fs::is_directory(*o.assets, ec)) {
        err << "trellis: --assets " << o.assets->string() << ": "
            << (ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "not a folder") << '\n';
        return kExitBadInput;
    }
    engine::EngineSettings settings;
    settings.assetRoot = o.assets;
    settings.app.isDevelopment = o.devTools;
    if (o.captureDir) {
        if (auto why = prepareDataFolder(*o.captureDir)) {
            err << "trellis: --capture-dir " << o.captureDir->string() << ": " << *why << '\n';
            return kExitBadInput;
        }
    }
    std::unique_ptr<TemporaryFolder> temporary;
    if (!chooseDataFolder(o, settings, temporary, err)) return kExitBadInput;

    // The interface toggles read the fight flag of the level controller, a layer they don't link.
    UIToggleHandler::canFightSource = [] { return GameController::canFight; };
    // The result screen shows how the last level ended, which the level controller keeps.
    Trellis::GameCompleteButtonHandler::levelCompleteStatusSource = [] {
        return static_cast<int>(GameController::levelCompleteStatus);
    };

    Transcript transcript(out, o.quiet);
    auto game = std::make_unique<engine::Engine>(settings);
    transcript.attach(*game);
    std::string analyticsProblem;
    if (auto firestore = o.analytics.firestore(analyticsProblem)) {
        // The counters go to Cloud Firestore through the engine's HTTP client.
        FlurryEventsHandler::useBackend([settings = *firestore] {
            return std::make_unique<store::FirestoreStore>(settings, engine::http(), engine::log());
        });
    }
    // The size belongs to the engine, so it is set once the engine exists; parsing checked it.
    engine::Screen::setSize(o.screen.width, o.screen.height);
    engine::ScreenCapture::setFolder(o.captureDir);
    // Headless there are no pictures: the screenshot tool writes the screen dump; a window's
    // presenter replaces this with its PNG writer.
    engine::ScreenCapture::setCapturer(screenDumpCapturer());
    std::unique_ptr<Presenter> presenter;
    if (o.window || o.screenshots) {
        std::string why = "this program has no window";
        if (presenters) presenter = presenters(o, *game, why);
        if (!presenter) {
            err << "trellis: " << (o.window ? "--window" : "--screenshots") << ": " << why << '\n';
            return kExitBadInput;
        }
        const engine::ScreenSize size = presenter->screenSize();
        engine::Screen::setSize(size.width, size.height);
    }
    if (const std::string& why = game->resources().rootError(); !why.empty()) {
        err << "trellis: " << (o.assets ? "--assets " : "the asset folder ") << game->resources().root().string()
            << ": " << why << '\n';
        return kExitBadInput;
    }
    if (!game->scenes().sceneExists(o.scene)) {
        err << "trellis: --scene " << o.scene << ": there is no scene of that name in "
            << (game->resources().root() / "scenes").string() << '\n';
        return kExitBadInput;
    }
    std::optional<AutoplayPlans> plans;
    if (o.autoplay) {
        auto loaded = loadPlans(game->resources().root() / "autoplay");
        if (const auto* e = std::get_if<ScriptError>(&loaded)) {
            err << "trellis: --autoplay: " << (e->line > 0 ? e->message() : e->file + ": " + e->reason) << '\n';
            return kExitBadInput;
        }
        plans = std::get<AutoplayPlans>(std::move(loaded));
    }
    if (temporary)
        transcript.event(std::string("note: the ") + (o.autoplay ? "autoplay" : "demo") +
                         " keeps its data in a fresh temporary folder, removed at the end");
    if (!o.network.empty())
        engine::networkStatus().setOverride(o.network == "none"     ? engine::NetworkReachability::NotReachable
                                            : o.network == "mobile" ? engine::NetworkReachability::ReachableViaCarrierDataNetwork
                                                                    : engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    if (!game->scenes().openNow(o.scene)) {
        err << "trellis: the launch scene " << o.scene << " couldn't be opened (the log line above says why)\n";
        return kExitBadInput;
    }

    engine::HeadlessDriver headless(*game, o.fps);
    engine::RealtimeDriver realtime(*game, o.fps);
    std::function<void()> step = [&] {
        o.realtime ? realtime.step() : headless.step();
        if (presenter) presenter->afterFrame();
    };
    ScriptRunner runner(*game, step, transcript, o.frames.value_or(kDefaultFrameLimit));
    // At the prompt every step is followed by a dump already.
    runner.setScreenDumps(o.screens && !o.interactive);
    if (presenter) runner.setScreenMoments([&] { presenter->screenMoment(); });
    const Outcome outcome = o.autoplay                     ? runAutoplay(runner, *plans)
                            : o.interactive                  ? runInteractive(runner, in, out)
                            : o.window && !o.script && !o.frames ? presenter->play(runner)
                                                              : runner.run(*script);
    // The process ends here, whatever the outcome: the components hear of it as a quit.
    game->notifyQuit();

    RunSummary summary;
    summary.frames = game->time().frameCount;
    summary.gameTime = game->time().time;
    summary.realTime = game->time().unscaledTime;
    summary.expectationsMet = runner.expectationsMet();
    summary.result = outcome == Outcome::Failed ? RunSummary::Result::Failed : RunSummary::Result::Passed;
    presenter.reset();  // the window goes before the engine whose objects it shows
    game.reset();

    if (temporary) {
        // The demo ends with its own counters, as `trellis analytics` would show them.
        if (!o.quiet && !o.autoplay && !o.analytics.firestore(analyticsProblem))
            printEmbeddedReport(temporary->path(), out);
        const std::string whose = o.autoplay ? "autoplay's" : "demo's";
        if (temporary->remove()) transcript.event("note: removed the " + whose + " temporary data folder");
        else transcript.failure("could not remove the " + whose + " temporary data folder");
    }
    transcript.summary(summary);
    return outcome == Outcome::Failed ? kExitFailed : kExitPassed;
}

}  // namespace app
