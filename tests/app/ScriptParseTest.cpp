// Parsing input scripts: what is refused (and where), and how arguments are read.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Script.h"
#include "app/Session.h"

using namespace app;

namespace {

// Checks the script parser without running a step. Whole texts go through parseScript, which
// returns either a Script or a ScriptError; errorOf keeps just the error, for the large table of
// refused lines. Finer tests call tokenize and hand its tokens to Args, together with the line
// they came from, then read an argument as a preference value, as a JSON literal or as raw text.
// The last tests tie the parser to what ships beside it, the built-in demo script and the command
// document. The tests share no mutable state, so their order doesn't matter.
std::optional<ScriptError> errorOf(std::string_view text) {
    auto parsed = parseScript(text, "bad.script");
    // Returns a copy of the error, because `parsed`, which holds it, ends with this function. An
    // empty result means the text parsed, which the caller treats as a failure.
    if (auto* e = std::get_if<ScriptError>(&parsed)) return *e;
    return std::nullopt;
}

struct BadCase {
    const char* text;
    int line;
    const char* reason;  // a fragment of the message
};

// Walks one table of texts that must be refused. Matching a fragment of the message rather than
// the whole lets a row pin the part it is about, while the line number and the script name are
// checked separately for each row.
TEST(ScriptParse, RefusesBadLinesNamingTheLineAndTheReason) {
    // In the UTF-8 rows the column counts from 1 up to the first bad byte. For set-pref K "a\xFF"
    // the command fills columns 1 to 8, K is at 10, the quote at 12, the letter a at 13, and so
    // 0xFF is at 14.
    const BadCase cases[] = {
        {"jump 3", 1, "unknown command 'jump'"},
        {"wait 1\n\n# fine\nhop", 4, "unknown command 'hop'"},
        {"\"wait\" 1", 1, "must start with a command"},
        {"expect", 1, "expect needs one of: scene, text, pref"},
        {"expect colour red", 1, "unknown expect 'colour'"},
        {"wait", 1, "wait: missing SECONDS (usage: wait SECONDS)"},
        {"wait soon", 1, "SECONDS must be a number, found 'soon'"},
        {"wait -1", 1, "must not be negative"},
        {"wait nan", 1, "must be a number"},
        {"wait inf", 1, "must be a number"},
        {"wait \"1\"", 1, "must be a number"},
        {"wait 1 2", 1, "unexpected '2' after the arguments"},
        {"wait-real 1s", 1, "must be a number, found '1s'"},
        {"frames 1.5", 1, "N must be a whole number"},
        {"frames -2", 1, "N must be a whole number"},
        {"frames +2", 1, "N must be a whole number"},
        {"frames 0x10", 1, "N must be a whole number"},
        // Large counts are refused with the range, not wrapped when added to the frames run so far.
        {"frames 18446744073709551615", 1, "N must be a whole number from 0 to 1000000000000, found '18446744"},
        {"frames 18446744073709551616", 1, "N must be a whole number from 0 to 1000000000000"},
        {"frames 1000000000001", 1, "N must be a whole number from 0 to 1000000000000"},
        {"wait 1e400", 1, "SECONDS must be a number, found '1e400'"},
        {"wait-real -inf", 1, "must be a number"},
        {"wait-scene MainMenu nan", 1, "MAX_REAL_SECONDS must be a number"},
        {"walk-to Gate -5", 1, "MAX_SECONDS must not be negative"},
        {"stick nan 0 1", 1, "X must be a number"},
        {"resize 0x100", 1, "each side must be 1..16384"},
        {"resize 640", 1, "resize: expected WIDTHxHEIGHT in pixels, such as 2400x1080, found '640' (usage: resize WxH)"},
        {"resize", 1, "resize: missing WxH"},
        {"timescale 1e20", 1, "timescale: X must be within 0..100, found 1e+20"},
        {"timescale 100.5", 1, "X must be within 0..100"},
        {"timescale inf", 1, "X must be a number"},
        {"timescale nan", 1, "X must be a number"},
        {"call Canvas Slider.SetValue 1e39", 1, "Slider.SetValue: 1e+39 is out of the float range"},
        {"call Canvas Slider.SetValue -1e300", 1, "is out of the float range"},
        {"call Canvas Slider.SetValue 1e400", 1, "'1e400' is not a number"},
        // Broken UTF-8 anywhere in a command line, named by its first bad byte.
        {"set-pref K \"a\xFF\"", 1, "the line is not valid UTF-8: byte 0xFF at column 14"},
        {"expect pref K \"\xC0\xAF\"", 1, "byte 0xC0 at column 16"},                 // overlong '/'
        {"call Canvas/Title Text.SetText \"\xED\xA0\x80\"", 1, "byte 0xED at column 33"},  // a surrogate
        {"expect text A \"\xF4\x90\x80\x80\"", 1, "byte 0xF4 at column 16"},        // above U+10FFFF
        {"note caf\xC3", 1, "byte 0xC3 at column 9"},                                   // cut short
        {"wait 1\npress \x80", 2, "byte 0x80 at column 7"},
        {"set-pref Coins -99999999999", 1, "out of the integer range"},
        {"wait-scene", 1, "missing NAME"},
        {"wait-scene MainMenu 0", 1, "MAX_REAL_SECONDS must be above 0"},
        {"press", 1, "missing PATH"},
        {"back now", 1, "unexpected 'now'"},
        {"call Canvas", 1, "missing COMPONENT.OPERATION"},
        {"call Canvas SetActive true", 1, "expected COMPONENT.OPERATION, found 'SetActive'"},
        {"call Canvas Nope.Run", 1, "unknown component 'Nope'"},
        {"call Canvas GameSettings.Run", 1, "'GameSettings' is an asset class"},
        {"call Canvas Text.Shout", 1, "Text has no operation 'Shout' (operations: SetText"},
        {"call Canvas GameObject.SetActive", 1, "GameObject.SetActive takes a boolean"},
        {"call Canvas GameObject.SetActive 1", 1, "argument must be a boolean, found a number"},
        {"call Canvas GameObject.SetActive yes", 1, "argument must be a boolean, found a string"},
        {"call Canvas GameObject.Destroy true", 1, "GameObject.Destroy takes no argument"},
        {"call Canvas Slider.SetValue 1.2.3", 1, "'1.2.3' is not a number"},
        {"call Canvas/Title Text.SetText 5", 1, "argument must be a string, found a number"},
        {"expect text Canvas/Title \"Main Menu", 1, "quoted text is not closed"},
        {"expect text Canvas/Title \"Main\"Menu", 1, "a space must follow the closing"},
        {"expect text Canvas/Title \"a\\qb\"", 1, "unknown escape '\\q'"},
        {"wait \"1", 1, "wait: quoted text is not closed"},
        {"expect scene \"Main\" \"Menu", 1, "quoted text is not closed"},
        {"expect pref Coins", 1, "missing VALUE"},
        {"expect pref Coins 1.5", 1, "'1.5' is not an integer (quote it to give a string)"},
        {"set-pref Coins 99999999999", 1, "out of the integer range"},
        {"set-pref Coins", 1, "missing VALUE"},
        {"delete-prefs all", 1, "unexpected 'all'"},
        {"date 2024-13-01 10:00:00", 1, "is not a date and time"},
        {"date 2024-02-30", 1, "is not a date and time"},
        {"date", 1, "missing YYYY-MM-DD"},
        {"timescale -0.5", 1, "must not be negative"},
        {"note", 1, "note: missing TEXT"},
        {"load", 1, "missing SCENE"},
        {"quit now", 1, "unexpected 'now'"},
        {"stick 1 0", 1, "stick: missing SECONDS (usage: stick X Y SECONDS)"},
        {"stick 1.5 0 1", 1, "X and Y must be within -1..1"},
        {"stick 0 -1.01 1", 1, "X and Y must be within -1..1"},
        {"stick left 0 1", 1, "X must be a number, found 'left'"},
        {"stick 0 1 -2", 1, "SECONDS must not be negative, found '-2'"},
        {"walk-to", 1, "walk-to: missing PATH (usage: walk-to PATH [MAX_SECONDS])"},
        {"key", 1, "key: missing KEY (usage: key KEY)"},
        {"key KK", 1, "KEY is one letter, A to Z: 'KK'"},
        {"key 7", 1, "KEY is one letter, A to Z: '7'"},
        {"key-hold WA", 1, "KEY is one letter, A to Z: 'WA'"},
        {"key-release", 1, "key-release: missing KEY (usage: key-release KEY)"},
        {"scroll", 1, "scroll: missing AMOUNT (usage: scroll AMOUNT)"},
        {"scroll 101", 1, "AMOUNT must be within -100..100"},
        {"scroll nan", 1, "AMOUNT"},
        {"mouse 1 2", 1, "mouse: missing SECONDS (usage: mouse DX DY SECONDS)"},
        {"mouse 0 -101 1", 1, "DX and DY must be within -100..100"},
        {"mouse-move 100.5 0", 1, "DX and DY must be within -100..100"},
        {"drag-move 1", 1, "drag-move: missing DY (usage: drag-move DX DY)"},
        {"mouse-still now", 1, "unexpected 'now'"},
        {"aim Level6/Spawn", 1, "aim: missing TARGET (usage: aim PATH TARGET)"},
        {"walk-to Gate 0", 1, "MAX_SECONDS must be above 0"},
        {"walk-to Gate soon", 1, "MAX_SECONDS must be a number"},
        {"screen now", 1, "unexpected 'now'"},
        {"wait-until", 1, "wait-until: missing EXPECTATION (usage: wait-until [MAX_SECONDS] EXPECTATION)"},
        {"wait-until 5", 1, "missing EXPECTATION"},
        {"wait-until 0 active Canvas", 1, "MAX_SECONDS must be above 0"},
        {"wait-until press Canvas/Button", 1, "expected an expectation (active PATH, text PATH TEXT"},
        {"wait-until \"active\" Canvas", 1, "expected an expectation"},
        {"wait-until text Canvas/Title", 1, "wait-until: text: missing TEXT (usage: text PATH TEXT)"},
        {"wait-until active Canvas extra", 1, "unexpected 'extra' after the arguments"},
        {"follow-line 0", 1, "MAX_SECONDS must be above 0"},
        {"follow-line soon", 1, "MAX_SECONDS must be a number"},
        {"follow-line 5 6", 1, "unexpected '6'"},
    };
    for (const auto& c : cases) {
        auto e = errorOf(c.text);
        // Must be an ASSERT: the lines below dereference `e`, which is empty when the text parsed.
        // It also leaves the test, so the rows after the first accepted text aren't tried.
        ASSERT_TRUE(e) << c.text;
        EXPECT_EQ(e->line, c.line) << c.text;
        EXPECT_NE(e->message().find(c.reason), std::string::npos) << c.text << "\n  got: " << e->message();
        EXPECT_TRUE(e->message().starts_with("bad.script:" + std::to_string(c.line) + ": ")) << e->message();
    }
}

TEST(ScriptParse, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    auto parsed =
        parseScript("\xEF\xBB\xBF# heading\r\n\r\n   wait 1\r\n\t# indented comment\nframes 2  \n", "ok.script");
    // The message after << is evaluated when the check fails and not otherwise. That is why
    // std::get<ScriptError> can stand here, although it would throw on a variant that holds a
    // Script.
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message();
    const Script& s = std::get<Script>(parsed);
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].line, 3);
    EXPECT_EQ(s.steps[0].source, "wait 1");
    EXPECT_EQ(s.steps[1].line, 5);
    EXPECT_EQ(s.steps[1].source, "frames 2");
}

// The accepting side of the UTF-8 rows in the refusal table. ED 9F BF is the last code point
// before the surrogates and F4 8F BF BF is U+10FFFF; one step further, ED A0 80 and F4 90 80 80
// are refused there.
TEST(ScriptParse, WellFormedUtf8IsTakenAsWritten) {
    // Two, three and four bytes, the edges of the ranges; and a comment line is never read.
    const std::string text = "expect text A \"Caf\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x98\x80 \xED\x9F\xBF "
                             "\xF4\x8F\xBF\xBF\"\n# \xFF latin-1 in a comment\n";
    auto parsed = parseScript(text, "ok.script");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message();
    // One step, not two, and no error: the bad byte on the second line does no harm, because that
    // line is skipped as a comment before its bytes are checked.
    EXPECT_EQ(std::get<Script>(parsed).steps.size(), 1u);
}

TEST(ScriptParse, QuotedTextKeepsSpacesAndEscapes) {
    auto tokens = tokenize(R"(expect text A/B "Say \"hi\"\tnow \\ ok" tail)");
    // The quoted part counts as one token despite its spaces: expect, text, A/B, the quoted text
    // and tail make five. ASSERT guards the indexing of tokens 3 and 4.
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[3].text, "Say \"hi\"\tnow \\ ok");
    // The flag has to survive tokenizing, since the quotes themselves are removed from the text.
    // Without it, a quoted "12" and a bare 12 would look the same to the code that picks a value's
    // type.
    EXPECT_TRUE(tokens[3].quoted);
    EXPECT_EQ(tokens[4].text, "tail");
    EXPECT_FALSE(tokens[4].quoted);
    EXPECT_EQ(tokenize(R"("")").at(0).text, "");
}

struct ValueCase {
    const char* token;
    PrefValue expected;
};

// The spelling of the token picks the type: digits with an optional minus give an integer, while
// quotes or a bare word give a string. 2147483647 is the largest 32-bit integer and must still be
// accepted as one.
TEST(ScriptParse, PreferenceValuesAreIntegersOrStrings) {
    const ValueCase cases[] = {
        {"12", 12},
        {"-3", -3},
        {"2147483647", 2147483647},
        {"\"12\"", std::string("12")},
        {"GamePlay", std::string("GamePlay")},
        {"\"two words\"", std::string("two words")},
    };
    for (const auto& c : cases) {
        // Args reads arguments after a command word, so a filler word goes first: for the token 12
        // the line is "x 12" and value must return 12, not x.
        std::string line = std::string("x ") + c.token;
        Args a(line, tokenize(line), 1);
        EXPECT_EQ(a.value("VALUE"), c.expected) << c.token;
    }
}

// A token that reads as JSON keeps its JSON type, so true is a boolean and a quoted "3" a string.
// A bare word such as Garage isn't valid JSON and becomes a string instead of an error.
TEST(ScriptParse, OperationArgumentsAreJsonLiteralsOrBareWords) {
    const std::pair<const char*, nlohmann::json> cases[] = {
        {"true", true},   {"false", false},       {"3", 3},          {"-1.5", -1.5},
        {"\"3\"", "3"}, {"Garage", "Garage"}, {"null", nullptr},
    };
    for (const auto& [token, expected] : cases) {
        std::string line = std::string("x ") + token;
        Args a(line, tokenize(line), 1);
        nlohmann::json got = a.literal("ARG");
        EXPECT_EQ(got, expected) << token;
        EXPECT_STREQ(got.type_name(), expected.type_name()) << token;
        // Needed besides the two checks above: nlohmann::json compares 3 equal to 3.0 and names
        // both types "number". This line alone would notice an integer literal that was read as a
        // float.
        EXPECT_EQ(got.is_number_float(), expected.is_number_float()) << token;
    }
}

// A note is free text, so rest returns the characters of the line and not its tokens. The run of
// spaces, the # and the quotes stay, and a stray quote or \q, refused in other commands, must not
// stop the parse.
TEST(ScriptParse, NoteKeepsTheRestOfTheLineAsWritten) {
    for (std::string text : {R"(the "loading" scene   # waits)", R"(a stray " quote and a \q)"}) {
        std::string line = "note  " + text;
        Args a(line, tokenize(line), 1);
        EXPECT_EQ(a.rest("TEXT"), text);
        EXPECT_TRUE(std::holds_alternative<Script>(parseScript(line, "n.script"))) << line;
    }
}

TEST(ScriptParse, TheBuiltInDemoParses) {
    auto parsed = parseScript(demoScript(), kDemoScriptName);
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message();
    // A lower bound rather than an exact count, so the demo can be edited freely while a demo that
    // has lost most of its steps still fails.
    EXPECT_GT(std::get<Script>(parsed).steps.size(), 20u);
}

TEST(ScriptParse, EveryCommandIsDocumented) {
    std::ifstream in(std::string(TRELLIS_DOCS_DIR) + "/input-scripts.md");
    // Stops here if the document can't be opened; otherwise `doc` would stay empty and the loop
    // would report each command as undocumented, hiding the real cause.
    ASSERT_TRUE(in) << "docs/input-scripts.md is missing";
    std::stringstream doc;
    doc << in.rdbuf();
    // Looks for the usage text between backticks, exactly as the command table spells it, for
    // example `resize WxH`. The closing backtick keeps a longer usage from counting for a shorter
    // one, so changing a usage means changing the document too.
    for (const Command& c : commands())
        EXPECT_NE(doc.str().find("`" + std::string(c.usage) + "`"), std::string::npos)
            << "docs/input-scripts.md doesn't show `" << c.usage << "`";
}

}  // namespace
