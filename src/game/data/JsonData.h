// The remote-settings document that retunes interstitial pacing:
//     {"GameLevelPoints":[5,10],"GameTimesInteral":[1,3,2]}
// Either member may be missing; a missing one leaves the built-in array in force.
#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Game {

// The text is not a JSON object, or a member is not an array of integers.
class JsonDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JsonData {
    std::optional<std::vector<int>> GameLevelPoints;
    std::optional<std::vector<int>> GameTimesInteral;

    // Throws JsonDataError with the reason.
    static JsonData Parse(std::string_view text);
};

}  // namespace Game
