// Reads a date and time written by a server or a person, the same way on every device:
// no locale, no current culture, English month and day names only. The wall-clock fields
// are taken as they stand; a zone or offset is read (so it must be well formed) and then
// ignored, never converted.
//
// Accepted forms (ASCII white space around the whole text is allowed, so a server's
// trailing newline does no harm; names compare without case):
//
//   HTTP dates
//     RFC 1123   "Fri, 25 Dec 2026 08:30:00 GMT"   (weekday optional; day 1 or 2 digits;
//                                                  zone GMT, UT, UTC, Z, +hhmm, -hhmm or none)
//     RFC 850    "Friday, 25-Dec-26 08:30:00 GMT"  (two-digit years: 00-49 are 20xx,
//                                                  50-99 are 19xx; four digits also read)
//     asctime    "Fri Dec 25 08:30:00 2026"        (day may be space-padded: "Dec  5")
//     A weekday, when given, must be the date's own (a corrupted date is refused).
//   ISO 8601
//     "2026-12-25T08:30:00", "2026-12-25 08:30:00", "2026-12-25T08:30",
//     "2026-12-25T08:30:00.123Z" (fraction "." or ",", 1 to 7 digits are kept, more are
//     cut), then optional "Z", "+01:00", "-0530", "+01"; a date alone "2026-12-25" is
//     midnight.
//   Invariant culture
//     "12/25/2026 8:30:00 AM" (M/d/yyyy h:mm:ss tt; AM/PM any case, hour 1..12),
//     "12/25/2026 08:30:00" (24-hour without AM/PM), "12/25/2026" (midnight).
//
// Refused (nullopt): an empty text, anything else, trailing characters (a NUL byte
// included), fields that do not exist ("Feb 30", 24:00, second 60), a year outside
// 1..9999, numbers with more digits than their field has, and any text longer than
// maxDateTimeTextLength. Never throws.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/DateTime.h"

namespace Engine {

// Longer texts are refused before they are looked at: no date needs a tenth of this.
inline constexpr std::size_t maxDateTimeTextLength = 256;

std::optional<DateTime> ParseDateTime(std::string_view text) noexcept;

}  // namespace Engine
