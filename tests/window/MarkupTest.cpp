// The game's colour mark-up as the window reads it: colour runs, the tags it drops, and what is not
// mark-up after all (shown as written).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Render.h"

namespace {

// Holds the text and colour of one run, so a case can list its expected runs and compare them as a
// whole vector.
struct Piece {
    std::u32string text;
    engine::Color color;
    bool operator==(const Piece&) const = default;
};

// White is passed as the base colour, so text outside a colour tag is expected as kWhite.
std::vector<Piece> runs(const char* text) {
    std::vector<Piece> out;
    for (const engine::TextRun& r : engine::parseMarkup(text, {1, 1, 1, 1})) out.push_back({r.text, r.color});
    return out;
}

constexpr engine::Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1};

}  // namespace

TEST(Markup, ColourRunsDroppedTagsAndTextThatIsNotMarkup) {
    struct Case {
        const char* text;
        std::vector<Piece> expected;
    };
    // Closing a nested colour returns to the enclosing one: after green "c", "d" is red again and
    // only "e" is white. Dropped tags don't split a run, so "bold big" is one piece. The two bytes
    // of é become one code point, while the stray \xff becomes U+FFFD.
    const Case cases[] = {
        {"plain", {{U"plain", kWhite}}},
        {"<color=red>Hurry</color> up", {{U"Hurry", kRed}, {U" up", kWhite}}},
        {"<color=#00FF00>go", {{U"go", kGreen}}},
        {"<color=\"red\">q</color>", {{U"q", kRed}}},
        {"a<color=red>b<color=#00ff00>c</color>d</color>e",
         {{U"a", kWhite}, {U"b", kRed}, {U"c", kGreen}, {U"d", kRed}, {U"e", kWhite}}},
        {"<b>bold</b> <size=40>big</size>", {{U"bold big", kWhite}}},
        {"<color=nope>x", {{U"<color=nope>x", kWhite}}},
        {"1 < 2 and <unknown>", {{U"1 < 2 and <unknown>", kWhite}}},
        {"</color>extra close", {{U"extra close", kWhite}}},
        {"caf\xc3\xa9 \xff!", {{U"caf\u00e9 \uFFFD!", kWhite}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(runs(c.text), c.expected);
    }
}
