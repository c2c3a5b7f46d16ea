// The root component of every map template: the map's emission points, its cups (found
// when the map starts) with the flower planted in each, and the level's data record
// once the flow controller has set it.
//
// Map templates ("Prefabs/Map/map<N>") are laid out in level coordinates, which are the
// game camera's world coordinates: the camera shows about 5.6 x 10 units around the
// origin on a 9:16 screen.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/level/FlowerInfo.h"
#include "game/level/ObsCup.h"
#include "game/liquid/FlowEmissionInfo.h"

namespace Game {

class LevelDataItem;

class MapElement : public Engine::Component {
public:
    static constexpr const char* FlowerTemplate = "Prefabs/Obs/flower";
    static constexpr const char* FlowerIconName = "hua (2)";

    // The map's main emitter, then further emitters (possibly none).
    FlowEmissionInfo emission;
    std::vector<FlowEmissionInfo> emissList;
    // Filled when the map starts: every cup in hierarchy order, one flower per cup.
    std::vector<Engine::Ref<ObsCup>> listCup;
    std::vector<std::shared_ptr<FlowerInfo>> flowers;

    const std::shared_ptr<LevelDataItem>& LevelData() const { return levelData; }
    void SetData(std::shared_ptr<LevelDataItem> data) { levelData = std::move(data); }

    // Destroys its own object, with the whole map.
    void DestorySelf();

    // The icon name of the player's selected flower; empty (logged) without item data.
    static std::string SelectedFlowerIcon();

protected:
    // The map's first frame: collects the cups and plants the flowers.
    void Start() override;

private:
    std::shared_ptr<FlowerInfo> PlantFlower(ObsCup& cup);

    std::shared_ptr<LevelDataItem> levelData;
};

}  // namespace Game
