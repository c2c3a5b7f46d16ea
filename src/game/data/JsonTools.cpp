#include "game/data/JsonTools.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Coordinates.h"
#include "engine/JsonReader.h"

namespace Game {

std::string JsonTools::FormatNumber(double value) {
    if (!std::isfinite(value)) throw std::domain_error("JsonTools: a point component is not a finite number");
    // Fixed notation with a precision rounds the exact binary value, ties to even, and
    // ignores the locale. The largest double needs 309 integer digits.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) throw std::domain_error("JsonTools: number too long to format");
    std::string text(buffer, end);
    // "12.50" -> "12.5", "2.00" -> "2".
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string JsonTools::GetJsonStringForVector2(Engine::Vector2 v) {
    return "{\"x\":" + FormatNumber(v.x) + ",\"y\":" + FormatNumber(v.y) + "}";
}

std::string JsonTools::GetJsonStringForVector3(Engine::Vector3 v) {
    return "{\"x\":" + FormatNumber(v.x) + ",\"y\":" + FormatNumber(v.y) + ",\"z\":" + FormatNumber(v.z) + "}";
}

namespace {
// A point is one flat object; a little room for members we do not read.
constexpr int PointNesting = 2;

float ReadMember(const nlohmann::json& object, const char* name, const char* operation) {
    auto it = object.find(name);
    if (it == object.end()) return 0.0f;
    if (!it->is_number()) throw JsonFormatError(std::string(operation) + ": member \"" + name + "\" is not a number");
    // A point far outside any level (1e300, or beyond float range) would reach the
    // physics as an infinity or a huge body: refused here, read as a double first.
    const double value = it->get<double>();
    if (!Engine::IsSaneCoordinate(value)) {
        throw JsonFormatError(std::string(operation) + ": member \"" + name + "\" is not a finite number within " +
                              JsonTools::FormatNumber(Engine::MaxCoordinate));
    }
    return static_cast<float>(value);
}

nlohmann::json ParsePointObject(std::string_view json, const char* operation) {
    nlohmann::json document = JsonTools::ParseDocument(json, PointNesting, operation);
    if (!document.is_object()) throw JsonFormatError(std::string(operation) + ": not a JSON object");
    return document;
}
}  // namespace

nlohmann::json JsonTools::ParseDocument(std::string_view text, int maxDepth, std::string_view where) {
    try {
        return Engine::JsonReader::Parse(text, where, maxDepth);
    } catch (const Engine::JsonReadError& error) {
        throw JsonFormatError(error.what());
    }
}

Engine::Vector2 JsonTools::GetVector2ForJsonString(std::string_view json) {
    constexpr const char* op = "GetVector2ForJsonString";
    const nlohmann::json document = ParsePointObject(json, op);
    return {ReadMember(document, "x", op), ReadMember(document, "y", op)};
}

Engine::Vector3 JsonTools::GetVector3ForJsonString(std::string_view json) {
    constexpr const char* op = "GetVector3ForJsonString";
    const nlohmann::json document = ParsePointObject(json, op);
    return {ReadMember(document, "x", op), ReadMember(document, "y", op), ReadMember(document, "z", op)};
}

void JsonTools::SaveJsonData(const JsonBase& /*document*/) {}

}  // namespace Game
