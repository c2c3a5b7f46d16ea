/*
 * Moves hint strokes between three forms: JSON text, lists of point strings, and decoded vectors.
 * Parse checks the structure and keeps the point strings untouched, Data decodes them on demand
 * and caches the result, and ToJson writes the strings back. The strings are the master copy and
 * AddLine drops the cache when it appends to them. Code that changes lines directly after Data has
 * run still gets the old points.
 */
#include "game/level/JsonLinesPrompt.h"

#include "game/data/JsonTools.h"

namespace Game {

namespace {
// {"lines": [{"points": ["..."]}]} nests three deep; a little room for notes.
constexpr int MaxNesting = 6;
}  // namespace

const std::vector<std::vector<Engine::Vector2>>& JsonLinesPrompt::Data() {
    if (!data) {
        // Decoding fills a local list first, so a bad point leaves the cache empty and no
        // half-decoded strokes are ever returned.
        std::vector<std::vector<Engine::Vector2>> decoded;
        decoded.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::vector<Engine::Vector2>& points = decoded.emplace_back();
            points.reserve(lines[i].points.size());
            for (std::size_t j = 0; j < lines[i].points.size(); ++j) {
                try {
                    points.push_back(JsonTools::GetVector2ForJsonString(lines[i].points[j]));
                } catch (const JsonFormatError& error) {
                    // Both indexes count from 0: a bad second point in the first stroke is
                    // reported as stroke 0, point 1.
                    throw JsonFormatError(Where() + ": stroke " + std::to_string(i) + ", point " + std::to_string(j) +
                                          ": " + error.what());
                }
            }
        }
        data = std::move(decoded);
    }
    return *data;
}

std::string JsonLinesPrompt::Where() const {
    return source.empty() ? std::string("hint-line document") : "hint-line file " + source;
}

void JsonLinesPrompt::AddLine(const std::vector<Engine::Vector2>& points) {
    JsonLinePrompt& line = lines.emplace_back();
    line.points.reserve(points.size());
    for (Engine::Vector2 p : points) line.points.push_back(JsonTools::GetJsonStringForVector2(p));
    // Without this, Data would go on returning the strokes decoded before this one was added. It
    // also destroys the vectors Data handed out by reference, so callers must not hold on to them
    // across this call.
    data.reset();
}

JsonLinesPrompt JsonLinesPrompt::Parse(std::string_view text, std::string_view source) {
    JsonLinesPrompt prompt;
    prompt.source = std::string(source);
    // Must follow the assignment of source, which Where reads; the messages thrown below start
    // with this text.
    const std::string where = prompt.Where();
    const nlohmann::json document = JsonTools::ParseDocument(text, MaxNesting, where);
    if (!document.is_object()) throw JsonFormatError(where + ": not a JSON object");

    // The name is optional and stays empty when absent; it is not worked out from source.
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
        // An empty list passes and gives a stroke without points; only a missing or wrongly typed
        // member is refused.
        if (points == stroke.end() || !points->is_array()) throw JsonFormatError(at + " has no \"points\" list");
        JsonLinePrompt& line = prompt.lines.emplace_back();
        for (std::size_t j = 0; j < points->size(); ++j) {
            const nlohmann::json& point = (*points)[j];
            if (!point.is_string()) throw JsonFormatError(at + ", point " + std::to_string(j) + " is not a string");
            line.points.push_back(point.get<std::string>());
        }
    }
    return prompt;
}

// These paths expect name to hold the bare map number, such as 12, because Line is put in front of
// it.
std::string JsonLinesPrompt::GetJsonPath() const { return DataFolder().string() + "/Json/LinePrompt"; }
std::string JsonLinesPrompt::GetJsonFilePath() const { return GetJsonPath() + "/Line" + name + ".json"; }
std::string JsonLinesPrompt::GetJsonResourcePath() const { return "Json/LinePrompt/Line" + name; }

nlohmann::json JsonLinesPrompt::ToJson() const {
    nlohmann::json strokes = nlohmann::json::array();
    // The double braces make each stroke an object with a single "points" member, the shape Parse
    // expects, so the output can be read back.
    for (const JsonLinePrompt& line : lines) strokes.push_back({{"points", line.points}});
    return nlohmann::json{{"name", name}, {"lines", std::move(strokes)}};
}

}  // namespace Game
