/*
 * Keeps position, rotation and scale as text and parses them on each call, so nothing is cached
 * and a changed string takes effect at once.
 */
#include "game/level/JsonMapElement.h"

#include "game/data/JsonTools.h"

namespace Game {

Engine::Vector3 JsonMapElement::Pos() const { return JsonTools::GetVector3ForJsonString(pos); }
Engine::Vector3 JsonMapElement::Euler() const { return JsonTools::GetVector3ForJsonString(euler); }
Engine::Vector3 JsonMapElement::Scale() const { return JsonTools::GetVector3ForJsonString(scale); }

nlohmann::json JsonMapElement::ToJson() const {
    return nlohmann::json{{"name", name},   {"index", index}, {"parentIndex", parentIndex},
                          {"pos", pos},     {"euler", euler}, {"scale", scale}};
}

nlohmann::json MapJson::ToJson() const {
    // Starting from an explicit array makes a layout without records come out as [] and not as
    // null.
    nlohmann::json records = nlohmann::json::array();
    for (const JsonMapElement& element : data) records.push_back(element.ToJson());
    return nlohmann::json{{"data", std::move(records)}};
}

}  // namespace Game
