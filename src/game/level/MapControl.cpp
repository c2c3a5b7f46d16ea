/*
 * Turns a level selection into a live map: MapID asks the level data for a number, MapPath makes
 * the template path from it, and LoadMap instantiates that template and records it in mapDic.
 * ClearAll destroys what mapDic still refers to and then empties it.
 */
#include "game/level/MapControl.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"

namespace Game {

int MapControl::MapID() {
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    if (!levels) {
        Engine::Log::Error("MapControl: no level data, so no map is selected");
        return 0;
    }
    return levels->NowSelectLevelMapID();
}

std::string MapControl::MapPath(int mapID) {
    std::string path = MapTemplateFormat;
    path.replace(path.find("{0}"), 3, std::to_string(mapID));
    return path;
}

MapElement* MapControl::LoadMap(int mapID) {
    Engine::GameObject* go = Engine::Template::Instantiate(MapPath(mapID));
    if (!go) return nullptr;  // the loader has logged which template is missing or broken
    auto* map = go->GetComponent<MapElement>();
    if (!map) {
        Engine::Log::Error("MapControl: " + MapPath(mapID) + " has no MapElement at its root");
        // The instance already exists at this point and is not recorded in mapDic, so ClearAll
        // would never remove it.
        Engine::DestroyImmediate(go);
        return nullptr;
    }
    // The old map goes only after the new one has loaded, so a failed load leaves it in place and
    // still recorded. An entry can outlive its map, hence the check on the reference.
    if (const auto it = mapDic.find(mapID); it != mapDic.end() && it->second) it->second->DestorySelf();
    mapDic[mapID] = map;
    go->transform()->SetLocalScale({1, 1, 1});
    return map;
}

void MapControl::ClearAll() {
    for (auto& [id, map] : mapDic) {
        if (map) map->DestorySelf();
    }
    mapDic.clear();
}

INKBLOOM_REGISTER_COMPONENT(MapControl, nullptr);

}  // namespace Game
