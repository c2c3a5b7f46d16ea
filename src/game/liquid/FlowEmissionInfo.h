// The settings of one emission point of a map: how many particles it pours, how fast,
// of which kind, and where. Maps carry them in their template (MapElement's "emission"
// and "emissList"); the emitter reads them and counts what it poured in spawnedNum.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/Transform.h"

namespace Engine {
class FieldReader;
}

namespace Game {

// Kinds of liquid particle; FlowObject names this type STATES.
enum class FlowObjectState : int {
    WATER = 0,
    GAS = 1,
    LAVA = 2,
    NONE = 3,
};

// "WATER", "GAS", "LAVA", "NONE"; empty for other values.
std::string_view FlowObjectStateName(FlowObjectState state);

struct FlowEmissionInfo {
    // Seconds the judge waits after the last particle before its final count-down.
    int waitTime = 10;
    // Particles this point pours per attempt.
    int spawnNum = 50;
    // Particles per burst, an inclusive random range.
    int minNumPer = 1;
    int maxNumPer = 1;
    // Seconds between bursts, at least.
    float spawn_interval = 0.015f;
    // Game time of the last burst; the lowest float until the first.
    float lastSpawnTime = std::numeric_limits<float>::lowest();
    FlowObjectState particlesState = FlowObjectState::WATER;
    // Where particles appear; the turn of its parent sets their launch direction.
    Engine::Ref<Engine::Transform> emissPoint;

    int SpawnedNum() const { return spawnedNum; }
    void SetSpawnedNum(int value) { spawnedNum = value; }
    void Init() { spawnedNum = 0; }

    // Reads a point from a template field holding
    //     {"emissPoint": "Spouts/spout1/point", "spawnNum": 60, "waitTime": 6,
    //      "minNumPer": 1, "maxNumPer": 2, "spawn_interval": 0.02, "particlesState": "WATER"}
    // (every member optional). The emissPoint path is resolved with the template's other
    // references, relative to the object that carries the field; `assignPoint` receives
    // the transform then (the caller stores it where the info now lives). Errors are
    // template errors naming the field.
    static FlowEmissionInfo FromTemplate(Engine::FieldReader& owner, std::string_view key, const nlohmann::json& value,
                                         std::function<void(Engine::Transform*)> assignPoint);

private:
    int spawnedNum = 0;
};

}  // namespace Game
