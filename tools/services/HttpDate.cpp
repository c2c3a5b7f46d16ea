/*
 * Formats a time point as an HTTP date by splitting it into a calendar day and the time since
 * midnight.
 */
#include "services/HttpDate.h"

#include <cstdio>

namespace Services {

std::string FormatHttpDate(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Day and month names are spelled out here: strftime would follow LC_TIME.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // floor rounds towards the past, so times before 1970 work too: one second before the epoch
    // gives 31 Dec 1969, 23:59:59.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<seconds>(time - day)};
    const weekday weekDay{day};
    char text[40];
    // c_encoding counts from Sunday as 0, while months count from 1, hence the - 1.
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", kDays[weekDay.c_encoding()],
                  static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return text;
}

}  // namespace Services
