// Instantiates the map of the selected level and destroys maps again. A map is the
// template "Prefabs/Map/map<N>"; several levels may share one map.
#pragma once

#include <map>
#include <string>

#include "engine/Object.h"
#include "game/core/Singleton.h"
#include "game/level/MapElement.h"

namespace Game {

class MapControl : public Singleton<MapControl> {
public:
    static constexpr const char* MapTemplateFormat = "Prefabs/Map/map{0}";

    // Map number -> the loaded map; at most one in practice (the flow controller clears
    // every map before it loads one).
    std::map<int, Engine::Ref<MapElement>> mapDic;

    // The selected level's map number; 0 (logged) without level data.
    static int MapID();
    // "Prefabs/Map/map<mapID>".
    static std::string MapPath(int mapID);

    // Instantiates the map, replaces (destroys) a still existing map of the same number,
    // and returns the new map at scale 1 where its template puts it. Empty (logged) when
    // there is no such template or its root carries no MapElement.
    MapElement* LoadMap(int mapID);
    // Destroys every loaded map.
    void ClearAll();
};

}  // namespace Game
