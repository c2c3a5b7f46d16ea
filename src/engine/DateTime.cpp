/*
 * Turns calendar fields into a single tick count and back with integer arithmetic only. FromTicks
 * and FromParts check their input and return nullopt when it is out of range, while AddSeconds
 * clamps instead, so results stay within 0..MaxTicks. Year, Month, Day and ToIsoText each work the
 * date out again through Civil, as nothing but the tick count is stored. LocalNow passes the
 * system clock's local fields through FromParts unless the override is set.
 */
#include "engine/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Engine {
namespace {

std::optional<DateTime> localNowOverride;

// Days from 0001-01-01 to the given civil date (Howard Hinnant's days_from_civil,
// shifted from the Unix epoch to year 1).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years start in March here, so January and February belong to the year before and a leap day
    // falls at the year's end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: for 25 December the month term is (153 * 9 + 2) / 5 = 275, and 24 more
    // give 299.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysSince1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return daysSince1970 + 719162;  // 719162 days from 0001-01-01 to 1970-01-01
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<DateTime> DateTime::FromTicks(std::int64_t value) {
    if (value < 0 || value > MaxTicks) return std::nullopt;
    return DateTime(value);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fraction) {
    // The month is checked before DaysInMonth runs, because that indexes a twelve-entry table with
    // month - 1.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (fraction < 0 || fraction >= TicksPerSecond) return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime(days * TicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond + fraction);
}

void DateTime::Civil(int& year, int& month, int& day) const {
    // civil_from_days, from days since 1970-01-01.
    const std::int64_t z = ticks / TicksPerDay - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Needs month already set: January and February get back the year that the March-based count
    // took off.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}

int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}

int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
    constexpr std::int64_t maxSeconds = MaxTicks / TicksPerSecond;
    // Bounding the seconds first keeps the product and sum below within 64 bits: at most twice
    // MaxTicks, about 6.3e18.
    if (seconds > maxSeconds) return DateTime(MaxTicks);
    if (seconds < -maxSeconds) return DateTime(0);
    const std::int64_t moved = ticks + seconds * TicksPerSecond;
    return DateTime(moved < 0 ? 0 : moved > MaxTicks ? MaxTicks : moved);
}

std::string DateTime::ToIsoText() const {
    int y, m, d;
    Civil(y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, Hour(), Minute(), Second());
    return text;
}

DateTime DateTime::LocalNow() {
    if (localNowOverride) return *localNowOverride;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    // 250 ms is 250,000,000 ns, so 2,500,000 ticks.
    const std::int64_t fraction =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sinceSecond).count() / 100;
    // A leap second reported as 60 is stored as 59, since FromParts refuses 60. A year outside
    // 1..9999 ends up as the default value, tick 0.
    const auto value = FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                 local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                                 fraction >= 0 && fraction < TicksPerSecond ? fraction : 0);
    return value.value_or(DateTime());
}

void DateTime::SetLocalNowOverride(std::optional<DateTime> now) { localNowOverride = now; }

}  // namespace Engine
