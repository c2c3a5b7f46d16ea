// The obstacle layout record: one obstacle's model name, its index and its parent
// obstacle's index, and its local position, rotation (Euler degrees) and scale in the 3D
// point text form. Obstacles can export it (ObsBase::GetJson); the game never reads a
// layout back, its levels are map templates.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"
#include "game/level/JsonBase.h"

namespace Game {

class JsonMapElement : public JsonBase {
public:
    int index = 0;
    int parentIndex = 0;  // 0 when the parent is no obstacle
    std::string pos;
    std::string euler;
    std::string scale;

    // Each parses its text (JsonFormatError when it is not a point text).
    Engine::Vector3 Pos() const;
    Engine::Vector3 Euler() const;
    Engine::Vector3 Scale() const;

    nlohmann::json ToJson() const override;
};

// A whole layout: {"data": [records...]}, kept under the resource folder "Json/Map".
struct MapJson {
    std::vector<JsonMapElement> data;

    nlohmann::json ToJson() const;
};

}  // namespace Game
