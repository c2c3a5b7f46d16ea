// Common base of the level documents that have a name and a file location: the
// hint-line file of a map (JsonLinesPrompt) and the obstacle layout record
// (JsonMapElement). The game loads documents by resource path only; the two file paths
// name where the design-time source of a document lives.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace Game {

class JsonBase {
public:
    virtual ~JsonBase() = default;

    std::string name;

    // Folder of the design-time sources. Our sources sit in the asset folder of the source
    // tree (its Json/ folder holds the hint files), so the default is "assets" relative to
    // the current folder, like the resource root's default. Held by the game context.
    static const std::filesystem::path& DataFolder();
    static void SetDataFolder(std::filesystem::path folder);

    // The data folder followed by "/Json".
    virtual std::string GetJsonPath() const;
    // GetJsonPath() + "/" + name + ".json".
    virtual std::string GetJsonFilePath() const;
    // "Json".
    virtual std::string GetJsonResourcePath() const;

    // The document as JSON; the base writes only its name.
    virtual nlohmann::json ToJson() const;
    // ToJson() as text, without blanks.
    std::string GetJsonData() const { return ToJson().dump(); }
};

}  // namespace Game
