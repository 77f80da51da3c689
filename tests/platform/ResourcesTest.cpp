// The asset index: entries that can't be read are reported with their path and skipped, the rest of
// the folder is still found; asset files with bad JSON fail with the file and the place.
#include <optional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/data/Resources.h"
#include "support/TestEngine.h"
#include "support/Unprivileged.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// An asset that names another asset, as settings name their sounds.
class Chained : public Asset {
public:
    // This is the name that the JSON built by chained() gives as its "type", so a change here has
    // to be made in those texts too.
    static constexpr std::string_view kClassName = "Chained";
    // In a file "next" holds the name of another asset, and loading this field loads that asset.
    // That is how one load can start a chain, or come back to where it began.
    static void bind(ClassBuilder<Chained>& b) { b.field("next", &Chained::next); }
    const ClassInfo* classInfo() const override { return classInfoOf<Chained>(); }
    // Stays null where the file says null, which is how the long chain in the last test ends.
    Chained* next = nullptr;
};
TRELLIS_REGISTER(Chained)

struct AssetFolder : ::testing::Test {
    // A folder of its own for this test. It is made by the member initializer, so it exists before
    // the constructor body or a test writes into it.
    fs::path dir = testing_support::makeTempDir("resources");
    Log log;
    std::vector<std::string> errors;

    AssetFolder() {
        log.setEchoToStderr(false);
        // Only messages of level Error are kept, so the exact counts in the tests don't change
        // with warnings or notes. The text arrives as a view and is copied into a string, because
        // the tests read it after the callback has returned.
        log.subscribe([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    // Both calls report through the error_code: an exception leaving a destructor would end the
    // whole test run, and a failed cleanup isn't worth that.
    ~AssetFolder() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Writes one asset file, making its parent folders first. The stream is a temporary, so the
    // text is flushed and the file closed before clip() returns, and a Resources made next reads
    // it whole.
    void clip(const fs::path& file, const std::string& text = R"({"type": "AudioClip", "length": 1})") {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // True if one single message holds both the path in quotes and the fragment. The quotes make
    // the path match whole: '.../locked' is not found in a message about
    // '.../locked/Hidden.asset'.
    bool loggedFor(const fs::path& path, const std::string& fragment) const {
        for (auto& e : errors)
            if (e.find("'" + path.string() + "'") != std::string::npos && e.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(AssetFolder, EntriesThatCantBeReadAreLoggedAndTheRestIsIndexed) {
    clip(dir / "a" / "First.asset");
    clip(dir / "z" / "Last.asset");
    // Sorted between the two good folders, so a walk that stopped at them would miss "Last".
    fs::create_directories(dir / "m");
    // The link itself is listed by the folder, but its target was never created, so looking at
    // what it points to fails.
    fs::create_symlink(dir / "nowhere.asset", dir / "m" / "Dangling.asset");
    fs::create_directories(dir / "n");
    // The target is relative to the link's own folder, so this link leads to itself and following
    // it can't end.
    fs::create_symlink("Loop.asset", dir / "n" / "Loop.asset");
    fs::create_directory_symlink(dir, dir / "n" / "up");  // a folder link is not followed: no loop
    // A link to a file does count as an asset, under the name of the link: "Linked" is found
    // beside "Last", though both lead to the same text.
    fs::create_symlink(dir / "z" / "Last.asset", dir / "n" / "Linked.asset");

    Resources r(dir, log);
    EXPECT_TRUE(r.rootError().empty());
    for (const char* name : {"First", "Last", "Linked"}) EXPECT_TRUE(r.exists(name)) << name;
    EXPECT_FALSE(r.exists("Dangling"));
    EXPECT_FALSE(r.exists("Loop"));
    EXPECT_TRUE(loggedFor(dir / "m" / "Dangling.asset", "can't be read")) << ::testing::PrintToString(errors);
    EXPECT_TRUE(loggedFor(dir / "n" / "Loop.asset", "can't be read")) << ::testing::PrintToString(errors);
    // Exactly the dangling link and the looping link. The folder link and the good file link must
    // not add messages.
    EXPECT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
}

// What an authored file may be: a pipe would block the read and a huge file would fill memory.
TEST_F(AssetFolder, OnlySmallRegularFilesAreRead) {
    clip(dir / "Good.asset");
    fs::create_directories(dir / "Folder.asset");
    ASSERT_EQ(::mkfifo((dir / "Pipe.json").c_str(), 0600), 0);
    // Creates the empty file first, since resize_file only works on a file that exists.
    std::ofstream(dir / "Huge.json").close();
    // One byte past the limit, 16777217 in all, is the smallest size that has to be refused.
    fs::resize_file(dir / "Huge.json", Resources::kMaxFileBytes + 1);  // sparse: costs no disk
    struct Case {
        const char* file;
        bool reads;
        const char* why;
    };
    const Case cases[] = {
        {"Good.asset", true, ""},
        {"Folder.asset", false, "not a regular file"},
        {"Pipe.json", false, "not a regular file"},
        {"Huge.json", false, "more than the 16777216 an authored file may have"},
        {"Missing.json", false, "can't be read"},
    };
    for (const auto& c : cases) {
        // Fresh strings for each file, so a reason left by an earlier case can't satisfy a later
        // one.
        std::string text, why;
        EXPECT_EQ(Resources::readAuthoredFile(dir / c.file, text, why), c.reads) << c.file;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.file << ": " << why;
    }
}

// A folder full of unreadable entries (such as /proc) names the first ten and counts the rest.
TEST_F(AssetFolder, ManyUnreadableEntriesAreCountedAfterTheFirstTen) {
    clip(dir / "Good.asset");
    // The targets don't exist, so all 25 links fail. Ten are named one by one and the other 15
    // share a closing message, which makes the 11 errors expected below.
    for (int i = 0; i < 25; ++i)
        fs::create_symlink(dir / ("nowhere" + std::to_string(i)), dir / ("Dangling" + std::to_string(i) + ".asset"));
    Resources r(dir, log);
    EXPECT_TRUE(r.exists("Good"));
    ASSERT_EQ(errors.size(), 11u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors.back(), "Asset folder '" + dir.string() + "': 15 more entries can't be read; assets in them are missing");
}

TEST_F(AssetFolder, AnUnsearchableSubfolderIsLoggedAndTheRestIsIndexed) {
    clip(dir / "a" / "First.asset");
    clip(dir / "locked" / "Hidden.asset");
    clip(dir / "z" / "Last.asset");
    fs::permissions(dir / "locked", fs::perms::none);
    // Permission bits don't hold back root, so the folder is indexed under this guard. The
    // optional allows it to be ended by reset() right after the index is built, not at the end of
    // the test.
    std::optional<testing_support::Unprivileged> asUser(std::in_place);
    Resources r(dir, log);
    asUser.reset();
    // The rights come back so that the fixture can delete the folder. "Hidden" is still not found
    // afterwards, although its file can be read again: exists() answers from what was seen during
    // construction.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_TRUE(r.exists("First"));
    EXPECT_TRUE(r.exists("Last"));
    EXPECT_FALSE(r.exists("Hidden"));
    EXPECT_TRUE(loggedFor(dir / "locked", "can't be read")) << ::testing::PrintToString(errors);
}

TEST_F(AssetFolder, ARootThatCantBeUsedIsReported) {
    std::ofstream(dir / "file") << "x";
    struct Case {
        fs::path root;
        const char* why;
    };
    const Case cases[] = {{dir / "missing", "does not exist"}, {dir / "file", "is not a folder"}};
    for (const auto& c : cases) {
        // The log is shared by the cases, so messages of the previous root are dropped before the
        // next one is tried.
        errors.clear();
        Resources r(c.root, log);
        // rootError() holds the bare reason, while the logged message also has the quoted path.
        EXPECT_EQ(r.rootError(), c.why);
        EXPECT_TRUE(loggedFor(c.root, c.why)) << ::testing::PrintToString(errors);
    }
    // Root can read a folder whatever its mode, so this case would prove nothing there and is left
    // out.
    if (::geteuid() != 0) {
        fs::create_directories(dir / "locked");
        fs::permissions(dir / "locked", fs::perms::none);
        Resources r(dir / "locked", log);
        EXPECT_NE(r.rootError().find("can't be read"), std::string::npos) << r.rootError();
    }
}

TEST_F(AssetFolder, ASystemFolderIsIndexedWithoutAnException) {
    // /proc is full of entries that vanish or refuse a look while they are listed.
    if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc here";
    // Held by pointer so that construction can sit inside the no-throw check and the object is
    // still there for the check of rootError().
    std::unique_ptr<Resources> r;
    ASSERT_NO_THROW(r = std::make_unique<Resources>("/proc", log));
    EXPECT_TRUE(r->rootError().empty()) << r->rootError();
}

TEST_F(AssetFolder, BadAssetFilesFailWithTheFileAndThePlace) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // 1e400 is too large even for a double, so the parser itself refuses it; 1e300 parses and is
    // refused later, when it is stored in the field. That is why the two messages differ. The byte
    // 0xff can't occur in UTF-8, so that text is broken inside a string.
    const Case cases[] = {
        {"Huge", R"({"type": "AudioClip", "length": 1e400})",
         "Huge.asset: not valid JSON at length: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"TooLong", R"({"type": "AudioClip", "length": 1e300})", "TooLong.asset: length: number 1e+300 is out of the number range"},
        {"Cut", R"({"type": "AudioClip", "length": )", "Cut.asset: not valid JSON at length: "},
        {"Bytes", "{\"type\": \"Audio\xff\"}", "Bytes.asset: not valid JSON at type: "},
        {"Fine", R"({"type": "AudioClip", "length": 2.5})", ""},
    };
    for (const auto& c : cases) clip(dir / (std::string(c.name) + ".asset"), c.text);
    Resources r(dir, log);
    for (const auto& c : cases) {
        errors.clear();
        Asset* a = r.load(c.name);
        // A row without an expected text is one that must load, and the checks for a failure are
        // skipped.
        if (!*c.expected) {
            EXPECT_NE(a, nullptr) << ::testing::PrintToString(errors);
            continue;
        }
        EXPECT_EQ(a, nullptr) << c.name;
        ASSERT_EQ(errors.size(), 1u) << c.name;
        // The expected text begins with the file name, so joining it to the folder gives the full
        // path followed by the rest of the message.
        EXPECT_NE(errors[0].find((dir / c.expected).string()), std::string::npos) << errors[0];
        // dump() throws on text that isn't valid UTF-8, so this fails if raw bytes of the bad file
        // were copied into the message.
        EXPECT_NO_THROW((void)Json(errors[0]).dump()) << "the message is valid text";
    }
}

}  // namespace

namespace {

TEST_F(AssetFolder, AssetsThatNameThemselvesFailWithTheChain) {
    auto chained = [](const std::string& next) { return R"({"type": "Chained", "next": ")" + next + "\"}"; };
    clip(dir / "Self.asset", chained("Self"));
    clip(dir / "A.asset", chained("B"));
    clip(dir / "B.asset", chained("A"));
    const int n = Resources::kMaxAssetNesting + 4;  // a long chain of distinct assets, ending well
    // With the limit of 32, n is 36: L0 to L35 each name the next one, and L36 ends the chain.
    // That is 37 distinct assets without a cycle, so it is the depth that makes L0 fail.
    for (int i = 0; i < n; ++i) clip(dir / ("L" + std::to_string(i) + ".asset"), chained("L" + std::to_string(i + 1)));
    clip(dir / ("L" + std::to_string(n) + ".asset"), R"({"type": "Chained", "next": null})");
    Resources r(dir, log);
    const struct {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Self", (dir / "Self.asset").string() + ": asset cycle: Self -> Self"},
        {"A", (dir / "A.asset").string() + ": asset cycle: A -> B -> A"},
        {"L0", "assets name assets more than 32 deep: L0 -> L1 -> "},
    };
    for (const auto& c : cases) {
        errors.clear();
        EXPECT_EQ(r.load(c.name), nullptr) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name;
        // The first message is the cause, found at the deepest point. The last comes from the
        // asset that was asked for, which fails because its "next" did.
        EXPECT_NE(errors.front().find(c.expected), std::string::npos) << errors.front();
        EXPECT_NE(errors.back().find(std::string(c.name) + ".asset: next: asset '"), std::string::npos) << errors.back();
    }
    // Entered further down, in a run that hasn't given up on the chain, it is short enough.
    Resources fresh(dir, log);
    // 36 + 1 - 32 is 5, and L5 to L36 are 32 assets, exactly as many as allowed.
    EXPECT_NE(fresh.load("L" + std::to_string(n + 1 - Resources::kMaxAssetNesting)), nullptr)
        << ::testing::PrintToString(errors);
}

}  // namespace
