#pragma once
// The local date and time. Normally the system's; a test or an input script may set it, after
// which it advances with the engine's real time, so day roll-overs and expiries are testable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct DateTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Seconds since 1970-01-01 00:00:00 of this wall-clock reading (no time zone applied).
    std::int64_t toSeconds() const;
    static DateTime fromSeconds(std::int64_t seconds);
    // "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD", midnight); nullopt when malformed or out of range.
    static std::optional<DateTime> parse(const std::string& text);
    std::string toString() const;
    bool operator==(const DateTime&) const = default;
};

class LocalClock {
public:
    explicit LocalClock(const double& realTime) : realTime_(realTime) {}

    DateTime now() const;
    void set(DateTime at);
    void useSystemTime() { setAt_.reset(); }
    bool isSet() const { return setAt_.has_value(); }
    // Where the system's time comes from (seconds since 1970, read as the zone's local time);
    // empty: the system's clock. For tests of the conversion.
    void readSystemTimeFrom(std::function<std::int64_t()> source) {
        source_ = std::move(source);
        until_ = from_;  // nothing converted from the other source is reused
    }

private:
    const double& realTime_;  // the engine's unscaled time
    std::optional<std::int64_t> setAt_;
    double setAtRealTime_ = 0;
    // The system's local time, as last converted: a reading of `from` (time_t) valid until `until`
    // (the next quarter hour of that reading; time zones change offset only on a quarter hour).
    // So the zone's rules are consulted four times an hour, not at every call.
    mutable std::int64_t from_ = 0, until_ = 0;
    mutable DateTime fromReading_;
    std::function<std::int64_t()> source_;
};

}  // namespace engine
