// The text form of points inside level and hint files: {"x":X,"y":Y} (and "z" for 3D
// points), no spaces, each number rounded to two decimals.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace Game {

class JsonBase;

// A point text that is not a JSON object with numeric members, or a level or hint
// document that cannot be read. The message never quotes the text: it may be anything.
class JsonFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonTools {
public:
    static std::string GetJsonStringForVector2(Engine::Vector2 v);
    static std::string GetJsonStringForVector3(Engine::Vector3 v);

    // Reads {"x":..,"y":..}; a missing member reads 0, other members are ignored.
    // Malformed JSON, a non-object, or a member that is not a finite number within
    // Engine::MaxCoordinate (no level reaches further) throws JsonFormatError.
    static Engine::Vector2 GetVector2ForJsonString(std::string_view json);
    // The same for {"x":..,"y":..,"z":..}.
    static Engine::Vector3 GetVector3ForJsonString(std::string_view json);

    // Parses the text of a file from outside through Engine::JsonReader. Text that is
    // not JSON, a number out of range and containers nested deeper than maxDepth (the
    // root is depth 0) throw JsonFormatError, its message starting with `where`.
    static nlohmann::json ParseDocument(std::string_view text, int maxDepth, std::string_view where);

    // Where a design-time document (a recorded hint file) would be written. The game
    // writes nothing: its documents ship with it, so this does nothing.
    static void SaveJsonData(const JsonBase& document);

    // One number as written in point texts: the value rounded to two decimals, ties to
    // the even neighbour, decided on the exact binary value (0.125 -> "0.12" because
    // 0.125 is exact; 0.135 -> "0.14" because the double is slightly above 0.135);
    // shortest form without trailing zeros ("2", "1.5"); a result that rounds to zero is
    // written "0", never "-0". NaN and infinities have no JSON form: std::domain_error.
    static std::string FormatNumber(double value);
};

}  // namespace Game
