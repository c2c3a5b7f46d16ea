/*
 * Converts between the text form of a date and two counts: milliseconds since 1970 when parsing,
 * ticks since year 1 when formatting. ParseDateMillis checks the shape of the text first, then the
 * calendar date, then the time of day, and does its arithmetic last, so each kind of mistake gets
 * its own message. Formatting splits the count with floor division so that times before 1970 come
 * out right.
 */
#include "tablepack/DateText.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "game/data/LocalModels/LocalBean.h"

namespace Tablepack {
namespace {

// Exactly `digits` decimal digits at text[pos].
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t digits, int& value) {
    if (pos + digits > text.size()) return false;
    for (std::size_t i = 0; i < digits; ++i) {
        // from_chars alone would take a minus sign or stop early at a non-digit, so the characters
        // are checked first.
        if (text[pos + i] < '0' || text[pos + i] > '9') return false;
    }
    const char* first = text.data() + pos;
    return std::from_chars(first, first + digits, value).ec == std::errc{};
}

constexpr std::string_view kForm = "a date is YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS or YYYY-MM-DDTHH:MM:SS.fff";

}  // namespace

std::optional<std::int64_t> ParseDateMillis(std::string_view text, std::string& error) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    const bool dateOk = text.size() >= 10 && ReadDigits(text, 0, 4, year) && text[4] == '-' &&
                        ReadDigits(text, 5, 2, month) && text[7] == '-' && ReadDigits(text, 8, 2, day);
    bool timeOk = true;
    if (dateOk && text.size() > 10) {
        timeOk = text.size() >= 19 && text[10] == 'T' && ReadDigits(text, 11, 2, hour) && text[13] == ':' &&
                 ReadDigits(text, 14, 2, minute) && text[16] == ':' && ReadDigits(text, 17, 2, second);
        // After the seconds only a full stop and three digits are accepted, so the whole text has
        // 10, 19 or 23 characters.
        if (timeOk && text.size() > 19) {
            timeOk = text.size() == 23 && text[19] == '.' && ReadDigits(text, 20, 3, millis);
        }
    }
    if (!dateOk || !timeOk) {
        error = "'" + std::string(text) + "' is not a date (" + std::string(kForm) + ")";
        return std::nullopt;
    }

    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    // ok() rejects days such as 30 February, but year 0 is valid to chrono and needs its own test.
    if (year < 1 || !ymd.ok()) {
        error = "'" + std::string(text) + "' is not a calendar date (years 0001 to 9999)";
        return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59) {
        error = "'" + std::string(text) + "' is not a time of day (00:00:00 to 23:59:59)";
        return std::nullopt;
    }
    const std::int64_t days = sys_days{ymd}.time_since_epoch().count();
    // 1969-12-31T23:59:59.999 has days = -1, which gives -1 minute, then -60000 + 59000 + 999 =
    // -1.
    return ((days * 24 + hour) * 60 + minute) * std::int64_t{60000} + second * std::int64_t{1000} + millis;
}

std::string FormatDateTicks(std::int64_t ticks) {
    using Game::LocalModels::LocalBean;
    using namespace std::chrono;
    const std::int64_t sinceEpoch = ticks - LocalBean::t19700101;
    // Floor division: dates before 1970 are negative.
    std::int64_t millis = sinceEpoch / LocalBean::time_factor;
    // Division truncates towards zero: one tick before 1970 gives 0 with a negative remainder and
    // is moved down to -1.
    if (sinceEpoch % LocalBean::time_factor < 0) --millis;
    constexpr std::int64_t msPerDay = 86'400'000;
    std::int64_t days = millis / msPerDay;
    std::int64_t inDay = millis % msPerDay;
    // With millis = -1, day 0 and -1 ms become day -1 and 86399999 ms, printed as
    // 1969-12-31T23:59:59.999.
    if (inDay < 0) {
        inDay += msPerDay;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(inDay / 3'600'000), static_cast<int>(inDay / 60'000 % 60),
                  static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
    return text;
}

}  // namespace Tablepack
