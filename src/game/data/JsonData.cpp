/*
 * Turns settings text into two optional int lists, all or nothing. The JSON reader checks syntax
 * and depth, IntArray then checks each known member, and the first failure throws before a
 * JsonData is returned.
 */
#include "game/data/JsonData.h"

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/JsonReader.h"

namespace Game {
namespace {

// A missing member gives no value, while an empty array gives an empty list, so callers can tell
// them apart. A null member counts as present and throws.
std::optional<std::vector<int>> IntArray(const nlohmann::json& document, const char* member) {
    const auto it = document.find(member);
    if (it == document.end()) return std::nullopt;
    if (!it->is_array()) throw JsonDataError(std::string("\"") + member + "\" is not an array");
    std::vector<int> values;
    values.reserve(it->size());
    for (const auto& value : *it) {
        // Unsigned values are compared unsigned because 18446744073709551615 read as a signed
        // 64-bit number would be -1 and pass. 2147483647 fits, 2147483648 does not, and 5.0 is
        // refused as a floating-point value.
        const bool fits = value.is_number_integer() &&
                          (value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                                      : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                            value.get<std::int64_t>() <= std::numeric_limits<int>::max());
        // The value itself is never printed: it comes from the network and may be anything.
        if (!fits) {
            throw JsonDataError(std::string("\"") + member + "\" holds " + Engine::JsonReader::KindOf(value) +
                                ", not a whole number in int range");
        }
        values.push_back(static_cast<int>(value.get<std::int64_t>()));
    }
    return values;
}

}  // namespace

JsonData JsonData::Parse(std::string_view text) {
    // Flat lists in one object: anything nested deeper is not a settings document.
    constexpr int maxNesting = 1;
    nlohmann::json document;
    try {
        // The root object is depth 0 and its lists depth 1. The limit covers members that are not
        // read too, so an unknown member holding [[1]] refuses the document.
        document = Engine::JsonReader::Parse(text, "the document", maxNesting);
    } catch (const Engine::JsonReadError& e) {
        throw JsonDataError(e.what());
    }
    if (!document.is_object()) throw JsonDataError("the document is not a JSON object");
    JsonData data;
    data.GameLevelPoints = IntArray(document, "GameLevelPoints");
    data.GameTimesInteral = IntArray(document, "GameTimesInteral");
    return data;
}

}  // namespace Game
