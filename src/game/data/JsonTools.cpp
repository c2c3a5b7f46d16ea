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
// A point is one flat object; a little room for members we do not read.
constexpr int PointNesting = 2;

float ReadMember(const nlohmann::json& object, const char* name, const char* operation) {
    auto it = object.find(name);
    if (it == object.end()) return 0.0f;
    if (!it->is_number()) throw JsonFormatError(std::string(operation) + ": member \"" + name + "\" is not a number");
    const float value = it->get<float>();
    // Beyond float range a level point would be infinite, and no physics survives that.
    if (!std::isfinite(value)) {
        throw JsonFormatError(std::string(operation) + ": member \"" + name + "\" is not a finite number");
    }
    return value;
}

nlohmann::json ParsePointObject(std::string_view json, const char* operation) {
    nlohmann::json document = JsonTools::ParseDocument(json, PointNesting, operation);
    if (!document.is_object()) throw JsonFormatError(std::string(operation) + ": not a JSON object");
    return document;
}
}  // namespace

nlohmann::json JsonTools::ParseDocument(std::string_view text, int maxDepth, std::string_view where) {
    using Event = nlohmann::json::parse_event_t;
    bool tooDeep = false;
    nlohmann::json document;
    try {
        // The parser keeps its own stack; refusing deep containers keeps a hostile file
        // from costing memory or a deep destruction.
        document = nlohmann::json::parse(text, [&tooDeep, maxDepth](int depth, Event event, nlohmann::json&) {
            if ((event == Event::object_start || event == Event::array_start) && depth > maxDepth) tooDeep = true;
            return !tooDeep;
        });
    } catch (const nlohmann::json::parse_error& error) {
        throw JsonFormatError(std::string(where) + ": malformed JSON at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::out_of_range&) {
        throw JsonFormatError(std::string(where) + ": a number out of range");
    } catch (const nlohmann::json::exception&) {
        throw JsonFormatError(std::string(where) + ": unreadable JSON");
    }
    if (tooDeep) {
        throw JsonFormatError(std::string(where) + ": nested deeper than " + std::to_string(maxDepth) + " levels");
    }
    return document;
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
