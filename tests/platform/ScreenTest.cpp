// The settable screen size and the canvas scaler's width-or-height match.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/widgets/CanvasScaler.h"
#include "platform/device/Screen.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// The inner scope destroys the first engine before the next is built, so the last check shows that
// 1600x1200 ends with its engine, even though Screen is reached through static calls.
TEST(Screen, StartsAsALandscapePhoneInEveryNewEngine) {
    {
        TestEngine t{testing_support::platformFixtures(), "screen"};
        EXPECT_EQ(Screen::size(), (ScreenSize{2400, 1080}));
        ASSERT_TRUE(Screen::setSize(1600, 1200));
        EXPECT_EQ(Screen::width(), 1600);
        EXPECT_EQ(Screen::height(), 1200);
    }
    TestEngine next{testing_support::platformFixtures(), "screen"};
    EXPECT_EQ(Screen::size(), (ScreenSize{2400, 1080}));
}

TEST(Screen, ImpossibleSizesAreRefusedAndLogged) {
    TestEngine t{testing_support::platformFixtures(), "screen"};
    // Each pair breaks one side only: zero, negative, one past kMaxSide. Errors are cleared on
    // every pass, so the count of 1 belongs to that size alone.
    for (auto [w, h] : {std::pair{0, 1080}, {2400, -1}, {Screen::kMaxSide + 1, 1080}}) {
        t.errors.clear();
        EXPECT_FALSE(Screen::setSize(w, h));
        EXPECT_EQ(t.errors.size(), 1u);
    }
    EXPECT_EQ(Screen::size(), Screen::kDefault);
}

struct ParseCase {
    const char* text;
    std::optional<ScreenSize> size;
};

TEST(Screen, ParsesWidthByHeight) {
    // The whole text has to match, so a leading space or a trailing "x2" fails. "0x10" and
    // "99999x10" have the right form and are refused for their values.
    const ParseCase cases[] = {
        {"2400x1080", ScreenSize{2400, 1080}}, {"1600X1200", ScreenSize{1600, 1200}}, {"1x1", ScreenSize{1, 1}},
        {"2400", std::nullopt},     {"x1080", std::nullopt},       {"2400x", std::nullopt},
        {"24o0x1080", std::nullopt}, {"2400x1080x2", std::nullopt}, {"-5x10", std::nullopt},
        {"0x10", std::nullopt},     {"99999x10", std::nullopt},    {" 2400x1080", std::nullopt},
        {"", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        std::string error;
        EXPECT_EQ(Screen::parse(c.text, &error), c.size) << c.text;
        // The error is filled exactly when parse returns nothing, and a success leaves it empty.
        EXPECT_EQ(error.empty(), c.size.has_value()) << c.text;
    }
    std::string error;
    Screen::parse("big", &error);
    EXPECT_EQ(error, "expected WIDTHxHEIGHT in pixels, such as 2400x1080, found 'big'");
}

struct ScaleCase {
    int width, height;
    float match;
    float scale;
};

TEST(CanvasScaler, BlendsTheWidthAndHeightRatiosOnALogScale) {
    TestEngine t{testing_support::platformFixtures(), "scaler"};
    CanvasScaler* s = t.engine().world().createObject("Canvas")->addComponent<CanvasScaler>();
    s->referenceResolution = {1920, 1080};
    // 2400x1080 gives ratios of 1.25 for width and 1 for height. Match 0 takes the first, 1 the
    // second, and 0.5 gives 1.25^0.5 * 1^0.5, about 1.118, not the plain average 1.125.
    const ScaleCase cases[] = {
        {2400, 1080, 0, 1.25f},  {2400, 1080, 1, 1.0f},  {2400, 1080, 0.5f, std::sqrt(1.25f)},
        {1920, 1080, 0.8f, 1.0f}, {960, 1080, 0, 0.5f},   {3840, 2160, 0.3f, 2.0f},
        {2400, 1080, 7, 1.0f},   {2400, 1080, -1, 1.25f},  // the match is used within 0..1
    };
    for (const ScaleCase& c : cases) {
        ASSERT_TRUE(Screen::setSize(c.width, c.height));
        s->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(s->scaleFactor(), c.scale, 1e-5) << c.width << "x" << c.height << " match " << c.match;
    }
}

TEST(CanvasScaler, AReferenceResolutionThatIsNoSizeIsLoggedOnceAndDoesNotScale) {
    TestEngine t{testing_support::platformFixtures(), "scaler"};
    CanvasScaler* s = t.engine().world().createObject("Menu")->addComponent<CanvasScaler>();
    s->referenceResolution = {0, 1080};
    EXPECT_EQ(s->scaleFactor(), 1.0f);
    // A repeated read gives the same fallback of 1 and adds no second error.
    EXPECT_EQ(s->scaleFactor(), 1.0f);
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find("CanvasScaler on 'Menu': referenceResolution"), std::string::npos);
    // NaN compares false with everything, so a plain "<= 0" test would let it through. It has to
    // fall back to 1 as well.
    s->referenceResolution = {NAN, 1080};
    EXPECT_EQ(s->scaleFactor(), 1.0f);
}

}  // namespace
