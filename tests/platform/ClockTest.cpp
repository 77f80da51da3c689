// The local date and time: parsing, calendar arithmetic, and a set clock advancing with real time.
#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "support/TestEngine.h"

using engine::DateTime;

namespace {

TEST(DateTimeText, ParsesValidReadingsAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"2026-12-22 10:00:00", true}, {"2026-12-22", true},          {"2024-02-29 23:59:59", true},
        {"2026-02-29 00:00:00", false}, {"2026-13-01 00:00:00", false}, {"2026-12-22 24:00:00", false},
        {"2026-12-22 10:00", false},    {"2026-12-22 10:00:00x", false}, {"yesterday", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTime::parse(c.text).has_value(), c.ok) << c.text;
    EXPECT_EQ(DateTime::parse("2026-12-22")->hour, 0);
}

TEST(DateTimeText, SecondsRoundTripAcrossMonthYearAndLeapDays) {
    for (const char* text : {"1970-01-01 00:00:00", "2024-02-29 12:34:56", "2026-12-31 23:59:59", "2100-03-01 00:00:00"}) {
        DateTime t = *DateTime::parse(text);
        EXPECT_EQ(DateTime::fromSeconds(t.toSeconds()), t) << text;
        EXPECT_EQ(t.toString(), text);
    }
    EXPECT_EQ(DateTime::fromSeconds(DateTime::parse("2026-12-31 23:59:59")->toSeconds() + 1).toString(),
              "2027-01-01 00:00:00");
}

TEST(LocalClockTest, ASetClockAdvancesWithRealTimeNotGameTime) {
    testing_support::TestEngine t;
    auto& clock = t.engine().clock();
    clock.set(*DateTime::parse("2026-12-22 23:59:58"));
    t.engine().setTimeScale(0.01);  // paused game time must not slow the wall clock
    t.driver().advanceReal(2);
    EXPECT_EQ(clock.now().toString(), "2026-12-23 00:00:00");
    t.driver().advanceReal(4 * 3600);
    EXPECT_EQ(clock.now().toString(), "2026-12-23 04:00:00");
}

}  // namespace
