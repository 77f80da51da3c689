/*
 * Converts between calendar readings and seconds since 1970-01-01, and gives the current local
 * reading. DateTime carries no time zone, so its arithmetic treats every day as 86400 s. now()
 * answers from the time given to set() plus the realTime_ elapsed since, or else from source_ or
 * the system clock by way of localtime_r. That last result is kept until the next quarter hour,
 * and readings inside the span are made by adding seconds.
 */
#include "platform/core/Clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {
// Days from 1970-01-01 to a civil date, and back (Howard Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months count from March, so the leap day comes last in the year: 1 March gives 0 and 1
    // January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 counts in year 1969 here: era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365: doe 1460, the last day of a four-year span,
    // becomes 1459 / 365 = 3 and not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}
}  // namespace

std::int64_t DateTime::toSeconds() const {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

DateTime DateTime::fromSeconds(std::int64_t s) {
    // Rounds down for times before 1970: -1 gives day -1 and a rest of 86399, which is 23:59:59.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rest = s - days * 86400;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::optional<DateTime> DateTime::parse(const std::string& text) {
    DateTime t;
    char tail = 0;
    // The final %c catches trailing text: a character after the seconds makes n 7, which is
    // refused below.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                        &t.second, &tail);
    if (n == 3) {
        t.hour = t.minute = t.second = 0;
        if (text.size() != 10) return std::nullopt;
    } else if (n != 6) {
        return std::nullopt;
    }
    // The month is checked before daysInMonth() runs, because that indexes its table with it.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    return t;
}

std::string DateTime::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

DateTime LocalClock::now() const {
    if (setAt_) {
        auto elapsed = static_cast<std::int64_t>(std::floor(realTime_ - setAtRealTime_ + 1e-9));
        return DateTime::fromSeconds(*setAt_ + elapsed);
    }
    const std::time_t raw = source_ ? static_cast<std::time_t>(source_()) : std::time(nullptr);
    if (raw >= from_ && raw < until_) {
        // The same quarter hour of the same day: the reading moves on with the seconds.
        DateTime t = fromReading_;
        const std::int64_t second = t.hour * 3600 + t.minute * 60 + t.second + (raw - from_);
        t.hour = static_cast<int>(second / 3600);
        t.minute = static_cast<int>(second % 3600 / 60);
        t.second = static_cast<int>(second % 60);
        return t;
    }
    std::tm local{};
    localtime_r(&raw, &local);
    const DateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    // A leap second's reading (:60) is not extended.
    const int intoQuarter = t.minute % 15 * 60 + t.second;
    from_ = raw;
    // At 10:07:30 intoQuarter is 450, so the reading serves for 450 s, up to 10:15:00. A
    // daylight-saving jump on the hour is therefore met by a fresh localtime_r.
    until_ = t.second < 60 ? raw + (900 - intoQuarter) : raw;
    fromReading_ = t;
    return t;
}

void LocalClock::set(DateTime at) {
    setAt_ = at.toSeconds();
    setAtRealTime_ = realTime_;
}

}  // namespace engine
