// The local date and time: parsing, calendar arithmetic, and a set clock advancing with real time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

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

// The system's local time is converted by the zone's rules once a quarter hour and moved on with
// the seconds in between: every reading must still be the zone's own, also across midnight, across
// changes of offset (here made at midnight, so one turns the date back) and when the system's
// clock is set back or forward.
TEST(LocalClockTest, TheSystemsLocalTimeIsTheZonesOwnReadingAtEverySecond) {
    struct Case {
        const char* zone;     // POSIX TZ rules, so no zone files are needed
        const char* around;   // the wall time (UTC) the sweep is centred on
    };
    const Case cases[] = {
        {"UTC0", "2026-12-31 23:00:00"},
        {"ZST-5:45", "2026-03-07 18:00:00"},                         // a quarter-hour offset
        {"XST3XDT,M10.1.0/0,M2.3.0/0", "2026-10-04 03:00:00"},       // 00:00 -> 01:00
        {"XST3XDT,M10.1.0/0,M2.3.0/0", "2027-02-21 02:00:00"},       // 00:00 -> 23:00 the day before
        {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-10-25 01:00:00"},       // 03:00 -> 02:00
    };
    const char* saved = std::getenv("TZ");
    const std::string before = saved ? saved : "";
    testing_support::TestEngine t;
    auto& clock = t.engine().clock();
    std::int64_t now = 0;
    clock.readSystemTimeFrom([&] { return now; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " around " + c.around);
        setenv("TZ", c.zone, 1);
        tzset();
        const std::int64_t centre = DateTime::parse(c.around)->toSeconds();
        // Every second of two hours, then jumps back and forth across them.
        std::vector<std::int64_t> readings;
        for (std::int64_t s = centre - 3600; s <= centre + 3600; ++s) readings.push_back(s);
        for (std::int64_t jump : {centre + 3600, centre - 3599, centre + 1, centre - 1, centre + 7 * 86400, centre})
            readings.push_back(jump);
        int wrong = 0;
        for (std::int64_t s : readings) {
            now = s;
            const std::time_t raw = static_cast<std::time_t>(s);
            std::tm local{};
            localtime_r(&raw, &local);
            const DateTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                    local.tm_hour,        local.tm_min,     local.tm_sec};
            const DateTime got = clock.now();
            if (got != expected && wrong++ < 3)
                ADD_FAILURE() << "at " << s << ": " << got.toString() << " instead of " << expected.toString();
        }
        EXPECT_EQ(wrong, 0);
        clock.readSystemTimeFrom([&] { return now; });  // the next zone's readings start afresh
    }
    if (saved) setenv("TZ", before.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
