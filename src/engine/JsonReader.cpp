/*
 * Wraps the nlohmann parser so that callers meet one exception type and a bounded nesting depth.
 * Parse does the work and turns each failure into a JsonReadError that starts with the caller's
 * label; TryParse runs it and hands that message back as text. KindOf and FiniteFloat then help a
 * reader check the values it got.
 */
#include "engine/JsonReader.h"

#include <cmath>
#include <limits>

namespace Engine {
namespace {
// Thrown from the parser's callback: stops parsing at the first container too deep, so
// a document of 100000 brackets costs no more than the bytes up to the cap.
struct TooDeep {};
}  // namespace

nlohmann::json JsonReader::Parse(std::string_view text, std::string_view where, int maxDepth) {
    using Event = nlohmann::json::parse_event_t;
    try {
        return nlohmann::json::parse(text, [maxDepth](int depth, Event event, nlohmann::json&) {
            // The depth counts the containers already open, so the root arrives as 0. With
            // maxDepth 1, "[[[]]]" stops at its third bracket, which arrives as depth 2.
            if ((event == Event::object_start || event == Event::array_start) && depth > maxDepth) throw TooDeep{};
            return true;
        });
    } catch (const TooDeep&) {
        throw JsonReadError(std::string(where) + ": nested deeper than " + std::to_string(maxDepth) +
                            (maxDepth == 1 ? " level" : " levels"));
    } catch (const nlohmann::json::parse_error& error) {
        // The library's own text quotes the input: only the position is kept.
        throw JsonReadError(std::string(where) + ": malformed JSON at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::out_of_range&) {
        // This handler and the one for parse_error must stay above the one for the base exception,
        // which would otherwise take their cases.
        throw JsonReadError(std::string(where) + ": a number out of range");
    } catch (const nlohmann::json::exception&) {
        throw JsonReadError(std::string(where) + ": unreadable JSON");
    }
}

std::optional<nlohmann::json> JsonReader::TryParse(std::string_view text, std::string_view where, std::string& error,
                                                   int maxDepth) {
    try {
        return Parse(text, where, maxDepth);
    } catch (const JsonReadError& e) {
        // Written on failure only: after a success, error still holds whatever the caller had in
        // it.
        error = e.what();
        return std::nullopt;
    }
}

const char* JsonReader::KindOf(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return "true or false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::binary: return "binary data";
        case nlohmann::json::value_t::discarded: return "nothing";
    }
    return "something else";
}

std::optional<float> JsonReader::FiniteFloat(const nlohmann::json& value) {
    if (!value.is_number()) return std::nullopt;
    const double wide = value.get<double>();
    // The range is checked while the value is still a double: 3.5e38 is finite there but above the
    // float maximum of about 3.4e38, so it is refused.
    if (!std::isfinite(wide) || std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
        return std::nullopt;
    }
    return static_cast<float>(wide);
}

}  // namespace Engine
