// The date form of table sources: YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS or
// YYYY-MM-DDTHH:MM:SS.fff, years 0001 to 9999, no time zone (the game's dates have none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tablepack {

// Milliseconds since 1970-01-01 00:00:00, the stored form; empty with error set when the
// text is not a real date in the form above.
std::optional<std::int64_t> ParseDateMillis(std::string_view text, std::string& error);

// Ticks (100 ns since 0001-01-01) as YYYY-MM-DDTHH:MM:SS.fff, the form dump prints.
std::string FormatDateTicks(std::int64_t ticks);

}  // namespace Tablepack
