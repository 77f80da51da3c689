/*
 * Checks which addresses an Application agrees to open, that quitting is only a request, and how
 * the data folder is chosen and created. An address is never really opened: a subscribed hook
 * receives it, and the tests look at what the hook was given. Failures show up as error messages,
 * collected by a subscriber on the Log that is passed to the Application. The folder depends on
 * environment variables shared by the whole process, so a fixture saves them, restores them and
 * gives each test a temporary folder of its own.
 */
#include "platform/device/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Application;
using engine::ApplicationSettings;
using engine::Log;
using engine::LogLevel;

// Accepted are http, https and market in upper or lower case. Refused are other schemes, a scheme
// with nothing behind it, and addresses holding spaces or control characters.
TEST(ApplicationTest, OpenUrlAcceptsOnlyWebAndStoreAddresses) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"http://example.com", true},
        {"https://example.com/path?q=1#top", true},
        {"market://details?id=com.trellis.schoollife", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"Market://details?id=x", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:x", false},
        {"tel:1", false},
        {"", false},
        {"http:", false},
        {"https://a b", false},
        {"; rm -rf /", false},
        {"$(reboot)", false},
        {" http://example.com", false},
        {"https://example.com/\nforged line", false},
        {"https://example.com/\x7f", false},
        {"httpx://example.com", false},
        {"example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address \"" + c.address + "\"");
        // A new Log and Application for each case keep the counts below to one address. The Log is
        // declared first, so it outlives the Application that uses it.
        Log log;
        std::vector<std::string> errors;
        log.subscribe([&](LogLevel level, std::string_view m) {
            if (level == LogLevel::Error) errors.emplace_back(m);
        });
        Application app({}, log);
        std::vector<std::string> opened;
        app.subscribeOpenUrl([&](std::string_view a) { opened.emplace_back(a); });

        EXPECT_EQ(app.openUrl(c.address), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(opened, std::vector<std::string>{c.address});
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(errors.size(), 1u);
            // Named in the message, with anything that could start a new line escaped.
            const std::string shown = c.address.substr(0, c.address.find_first_of("\n\x7f"));
            EXPECT_NE(errors[0].find("\"" + shown), std::string::npos) << errors[0];
            EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
        }
    }
}

TEST(ApplicationTest, UnsubscribedHookHearsNothing) {
    Log log;
    Application app({}, log);
    int calls = 0;
    const int id = app.subscribeOpenUrl([&](std::string_view) { ++calls; });
    app.openUrl("https://example.com");
    // The call before this proves that the hook was connected, so the final count of 1 means it
    // was heard once and then no more.
    app.unsubscribeOpenUrl(id);
    app.openUrl("https://example.com");
    EXPECT_EQ(calls, 1);
}

TEST(ApplicationTest, QuitIsARequestTheLoopReads) {
    Log log;
    ApplicationSettings settings;
    settings.identifier = "com.example.game";
    settings.isDevelopment = true;
    Application app(settings, log);
    EXPECT_EQ(app.identifier(), "com.example.game");
    EXPECT_TRUE(app.isDevelopment());
    EXPECT_FALSE(app.quitRequested());
    // Quitting only sets a flag; the call returns and the test goes on to read it.
    app.quit();
    EXPECT_TRUE(app.quitRequested());
}

// Sets the variables the data folder depends on for one test and puts them back afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    // Drives both saving and restoring. A variable that a test sets but that isn't listed here
    // would leak into the tests that follow.
    static constexpr const char* kVariables[] = {"TRELLIS_DATA_DIR", "XDG_DATA_HOME", "HOME"};

    void SetUp() override {
        // Only variables that exist get an entry, so TearDown can tell an unset one from an empty
        // one. The value is copied, because a later setenv may invalidate the pointer from getenv.
        for (const char* name : kVariables)
            if (const char* value = std::getenv(name)) saved_[name] = value;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() /
               ("trellis-" + std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        for (const char* name : kVariables) {
            if (auto it = saved_.find(name); it != saved_.end())
                setenv(name, it->second.c_str(), 1);
            else
                unsetenv(name);
        }
        fs::remove_all(dir_);
    }

    // No value unsets the variable, while an empty string sets it to empty. The cases below need
    // both.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::map<std::string, std::string> saved_;
    fs::path dir_;
};

// Each case adds or removes one source of the folder, from the strongest to the weakest, and
// expects the strongest usable one to win.
TEST_F(DataFolderTest, OverrideThenEnvironmentThenXdgThenHome) {
    const std::string id = "com.example.game";
    const fs::path override = dir_ / "override";
    const fs::path env = dir_ / "env";
    const fs::path xdg = dir_ / "xdg";
    const fs::path home = dir_ / "home";
    struct Case {
        const char* name;
        bool useOverride;
        std::optional<std::string> trellisDataDir;
        std::optional<std::string> xdgDataHome;
        fs::path expected;
    };
    // The override and TRELLIS_DATA_DIR are used as they are, while the XDG and home folders get
    // "trellis" and the identifier appended.
    const std::vector<Case> cases = {
        {"override wins", true, env.string(), xdg.string(), override},
        {"environment beats XDG", false, env.string(), xdg.string(), env},
        {"empty environment is unset", false, "", xdg.string(), xdg / "trellis" / id},
        {"XDG", false, std::nullopt, xdg.string(), xdg / "trellis" / id},
        {"relative XDG is ignored", false, std::nullopt, "relative/xdg", home / ".local/share/trellis" / id},
        {"empty XDG is unset", false, std::nullopt, "", home / ".local/share/trellis" / id},
        {"home", false, std::nullopt, std::nullopt, home / ".local/share/trellis" / id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("TRELLIS_DATA_DIR", c.trellisDataDir);
        set("XDG_DATA_HOME", c.xdgDataHome);
        set("HOME", home.string());
        Log log;
        ApplicationSettings settings;
        settings.identifier = id;
        if (c.useOverride) settings.dataDirOverride = override;
        Application app(settings, log);

        EXPECT_EQ(app.dataFolder(), c.expected);
        // Asking for the folder also creates it; nothing else in the test does.
        EXPECT_TRUE(fs::is_directory(c.expected));
        // Several cases expect the same path, so a folder left standing would let the next case
        // pass without creating its own.
        fs::remove_all(c.expected);
    }
}

TEST_F(DataFolderTest, ChosenOnceForTheRun) {
    set("TRELLIS_DATA_DIR", (dir_ / "first").string());
    Log log;
    Application app({}, log);
    // This first call settles the answer. The variable changes only afterwards, and the second
    // call must not notice.
    const fs::path first = app.dataFolder();
    set("TRELLIS_DATA_DIR", (dir_ / "second").string());
    EXPECT_EQ(app.dataFolder(), first);
    EXPECT_EQ(first, dir_ / "first");
}

TEST_F(DataFolderTest, FolderThatCannotBeCreatedIsReported) {
    // A plain file takes the place of the parent folder, so no folder can be created beneath it.
    const fs::path blocker = dir_ / "blocker";
    { std::ofstream(blocker) << "a file"; }
    set("TRELLIS_DATA_DIR", (blocker / "data").string());
    Log log;
    std::vector<std::string> errors;
    // Subscribed before the Application exists, so an error is caught whether the constructor or
    // dataFolder() logs it.
    log.subscribe([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    Application app({}, log);
    // The chosen path is still returned when it can't be created; the logged error is the only
    // sign of the failure.
    EXPECT_EQ(app.dataFolder(), blocker / "data");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((blocker / "data").string()), std::string::npos) << errors[0];
}

}  // namespace
