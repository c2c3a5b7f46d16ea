// The HTTP date of RFC 1123 ("Fri, 25 Dec 2026 08:30:00 GMT"), always in UTC and in
// English whatever the machine's locale, as HTTP clients expect it.
#pragma once

#include <chrono>
#include <string>

namespace Services {

std::string FormatHttpDate(std::chrono::system_clock::time_point time);

}  // namespace Services
