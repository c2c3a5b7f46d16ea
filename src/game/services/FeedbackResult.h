// The feedback service's answer: {"log_id":"..","error_code":"0","error_msg":""}.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace RateSystem {

struct FeedbackResult {
    std::string log_id;
    std::string error_code;
    std::string error_msg;

    // The answer read from an untrusted body: a JSON object (nesting capped) whose three
    // fields, where present, are texts; absent fields stay empty. Nullopt for anything
    // else (not JSON, not an object, a field of another type, too deep).
    static std::optional<FeedbackResult> Parse(std::string_view body);
};

}  // namespace RateSystem
