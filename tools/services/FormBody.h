// Reading an application/x-www-form-urlencoded body with its fields in the order they
// were sent (the feedback service's records keep that order; a map would sort them).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Services {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct FormParseResult {
    FormFields fields;
    std::string error;  // empty when the body is a form; otherwise our own words, never the body's
};

// Strict: the body is printable ASCII without blanks, fields are joined by '&', every
// name is non-empty, every '%' starts two hexadecimal digits; '+' reads as a space. A
// field without '=' has an empty value. More than maxFields fields is refused.
FormParseResult ParseFormBody(std::string_view body, std::size_t maxFields = 64);

// The value of the first field of that name, or nullptr.
const std::string* FindField(const FormFields& fields, std::string_view name);

}  // namespace Services
