// Loads the hint-line files of the maps from the resource root.
#pragma once

#include <memory>
#include <vector>

#include "game/core/SingletonClass.h"
#include "game/level/JsonLinesPrompt.h"

namespace Game {

class JsonControl : public SingletonClass<JsonControl> {
public:
    // Resource folder of obstacle layouts (never loaded by the game).
    static constexpr const char* mapJsonPath = "Json/Map";
    // Resource folder of the hint-line files.
    static constexpr const char* linePromptPath = "Json/LinePrompt";

    // The hint-line file of that map number (Json/LinePrompt/Line<mapID>), or empty when
    // the map has none. A file that cannot be read as a hint-line document throws
    // JsonFormatError naming the file ("Json/LinePrompt/Line<mapID>.json"); the caller
    // decides whether the level goes on without it.
    std::shared_ptr<JsonLinesPrompt> GetLinePrompt(int mapID) const;
    // Every hint-line file of the folder, ordered by map number (then by file name).
    std::vector<std::shared_ptr<JsonLinesPrompt>> GetAllLinePrompt() const;
    // Hands each document to the save operation, which writes nothing in the game.
    void SaveAllLinePrompt(const std::vector<std::shared_ptr<JsonLinesPrompt>>& list) const;

private:
    friend class SingletonClass<JsonControl>;
    JsonControl() = default;
};

}  // namespace Game
