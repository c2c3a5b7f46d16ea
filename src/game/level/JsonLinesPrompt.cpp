#include "game/level/JsonLinesPrompt.h"

#include "game/data/JsonTools.h"

namespace Game {

const std::vector<std::vector<Engine::Vector2>>& JsonLinesPrompt::Data() {
    if (!data) {
        std::vector<std::vector<Engine::Vector2>> decoded;
        decoded.reserve(lines.size());
        for (const JsonLinePrompt& line : lines) {
            std::vector<Engine::Vector2>& points = decoded.emplace_back();
            points.reserve(line.points.size());
            for (const std::string& text : line.points) points.push_back(JsonTools::GetVector2ForJsonString(text));
        }
        data = std::move(decoded);
    }
    return *data;
}

void JsonLinesPrompt::AddLine(const std::vector<Engine::Vector2>& points) {
    JsonLinePrompt& line = lines.emplace_back();
    line.points.reserve(points.size());
    for (Engine::Vector2 p : points) line.points.push_back(JsonTools::GetJsonStringForVector2(p));
    data.reset();
}

JsonLinesPrompt JsonLinesPrompt::Parse(std::string_view text, std::string_view source) {
    const std::string where = "hint-line file " + std::string(source);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        throw JsonFormatError(where + ": malformed JSON: " + error.what());
    }
    if (!document.is_object()) throw JsonFormatError(where + ": not a JSON object");

    JsonLinesPrompt prompt;
    if (const auto it = document.find("name"); it != document.end()) {
        if (!it->is_string()) throw JsonFormatError(where + ": \"name\" is not a string");
        prompt.name = it->get<std::string>();
    }
    const auto lines = document.find("lines");
    if (lines == document.end()) return prompt;  // a file without strokes shows nothing
    if (!lines->is_array()) throw JsonFormatError(where + ": \"lines\" is not a list");
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const nlohmann::json& stroke = (*lines)[i];
        const std::string at = where + ": stroke " + std::to_string(i);
        if (!stroke.is_object()) throw JsonFormatError(at + " is not an object");
        const auto points = stroke.find("points");
        if (points == stroke.end() || !points->is_array()) throw JsonFormatError(at + " has no \"points\" list");
        JsonLinePrompt& line = prompt.lines.emplace_back();
        for (const nlohmann::json& point : *points) {
            if (!point.is_string()) throw JsonFormatError(at + ": a point is not a string: " + point.dump());
            line.points.push_back(point.get<std::string>());
        }
    }
    return prompt;
}

std::string JsonLinesPrompt::GetJsonPath() const { return DataFolder().string() + "/Json/LinePrompt"; }
std::string JsonLinesPrompt::GetJsonFilePath() const { return GetJsonPath() + "/Line" + name + ".json"; }
std::string JsonLinesPrompt::GetJsonResourcePath() const { return "Json/LinePrompt/Line" + name; }

nlohmann::json JsonLinesPrompt::ToJson() const {
    nlohmann::json strokes = nlohmann::json::array();
    for (const JsonLinePrompt& line : lines) strokes.push_back({{"points", line.points}});
    return nlohmann::json{{"name", name}, {"lines", std::move(strokes)}};
}

}  // namespace Game
