// The hint-line file of a map: the prepared solution strokes the hint feature draws.
//
//     {"name": "12", "lines": [{"points": ["{\"x\":-1.5,\"y\":0.8}", "{\"x\":0.2,\"y\":-0.4}"]}]}
//
// Each point is a string holding a small JSON object, in level coordinates. Level
// coordinates are the world coordinates of the game camera (no offset is applied).
// Resource path: "Json/LinePrompt/Line" + map number (Json/LinePrompt/Line12).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "game/level/JsonBase.h"

namespace Game {

// One stroke as stored: its points in drawing order, each in the 2D point text form.
struct JsonLinePrompt {
    std::vector<std::string> points;
};

class JsonLinesPrompt : public JsonBase {
public:
    std::vector<JsonLinePrompt> lines;

    // The strokes decoded into points, parsed from the strings on the first request and
    // kept; the strings are not read again. A point string that is not a point text
    // throws JsonFormatError naming the source, the stroke and the point (the first
    // request fails, a later one tries again).
    const std::vector<std::vector<Engine::Vector2>>& Data();

    // Appends a stroke, each point written in the 2D text form (two decimals).
    void AddLine(const std::vector<Engine::Vector2>& points);

    // Reads a hint-line document read from `source` (the file's path under the resource
    // root). Text that is not JSON, nesting deeper than such a document has, or members
    // of the wrong kind ("lines" not a list, a stroke without a "points" list of
    // strings, a "name" that is not a string) throw JsonFormatError naming `source` and
    // never quoting the text. Point strings are checked only when Data() decodes them.
    static JsonLinesPrompt Parse(std::string_view text, std::string_view source);

    // The data folder followed by "/Json/LinePrompt".
    std::string GetJsonPath() const override;
    // GetJsonPath() + "/Line" + name + ".json".
    std::string GetJsonFilePath() const override;
    // "Json/LinePrompt/Line" + name.
    std::string GetJsonResourcePath() const override;

    nlohmann::json ToJson() const override;

private:
    // "hint-line file <source>", or "hint-line document" for one made in code.
    std::string Where() const;

    std::optional<std::vector<std::vector<Engine::Vector2>>> data;
    std::string source;
};

}  // namespace Game
