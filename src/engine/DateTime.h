// A calendar date and time of day without a time zone, counted in ticks of 100
// nanoseconds since 0001-01-01 00:00:00 of the proleptic Gregorian calendar (years 1 to
// 9999): the unit the game stores its install time in, and the clock the network time
// counts from.
//
// LocalNow() reads the device's wall clock in its own time zone. Tests and headless runs
// pin it (SetLocalNowOverride) so a reminder or a request time can be checked exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

class DateTime {
public:
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    // 9999-12-31 23:59:59.9999999.
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    DateTime() = default;
    // Nullopt outside 0..MaxTicks.
    static std::optional<DateTime> FromTicks(std::int64_t ticks);
    // Nullopt for a day, hour, minute or second that does not exist (1900-02-29, 24:00)
    // or a year outside 1..9999; fraction is in ticks (0..9999999).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, std::int64_t fraction = 0);

    std::int64_t Ticks() const { return ticks; }
    // Midnight of the same day.
    DateTime Date() const { return DateTime(ticks - ticks % TicksPerDay); }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks / (3600 * TicksPerSecond) % 24); }
    int Minute() const { return static_cast<int>(ticks / (60 * TicksPerSecond) % 60); }
    int Second() const { return static_cast<int>(ticks / TicksPerSecond % 60); }
    // The same moment plus whole seconds (clamped to the calendar's ends).
    DateTime AddSeconds(std::int64_t seconds) const;
    // "2026-12-25T08:30:00" (the fraction of a second is not shown).
    std::string ToIsoText() const;

    // The device's wall clock in local time.
    static DateTime LocalNow();
    // Pins LocalNow() (nullopt: the real clock again).
    static void SetLocalNowOverride(std::optional<DateTime> now);

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

private:
    explicit DateTime(std::int64_t value) : ticks(value) {}
    // Year, month and day of the ticks' day.
    void Civil(int& year, int& month, int& day) const;
    std::int64_t ticks = 0;
};

}  // namespace Engine
