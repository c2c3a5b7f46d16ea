#include "game/data/JsonTools.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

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
float ReadMember(const nlohmann::json& object, const char* name, std::string_view text, const char* operation) {
    auto it = object.find(name);
    if (it == object.end()) return 0.0f;
    if (!it->is_number()) {
        throw JsonFormatError(std::string(operation) + ": member \"" + std::string(name) + "\" is not a number in " +
                              std::string(text));
    }
    return it->get<float>();
}

nlohmann::json ParsePointObject(std::string_view json, const char* operation) {
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& error) {
        throw JsonFormatError(std::string(operation) + ": malformed JSON \"" + std::string(json) + "\": " + error.what());
    }
    if (!document.is_object()) {
        throw JsonFormatError(std::string(operation) + ": not a JSON object: " + std::string(json));
    }
    return document;
}
}  // namespace

Engine::Vector2 JsonTools::GetVector2ForJsonString(std::string_view json) {
    constexpr const char* op = "GetVector2ForJsonString";
    const nlohmann::json document = ParsePointObject(json, op);
    return {ReadMember(document, "x", json, op), ReadMember(document, "y", json, op)};
}

Engine::Vector3 JsonTools::GetVector3ForJsonString(std::string_view json) {
    constexpr const char* op = "GetVector3ForJsonString";
    const nlohmann::json document = ParsePointObject(json, op);
    return {ReadMember(document, "x", json, op), ReadMember(document, "y", json, op), ReadMember(document, "z", json, op)};
}

void JsonTools::SaveJsonData(const JsonBase& /*document*/) {}

}  // namespace Game
