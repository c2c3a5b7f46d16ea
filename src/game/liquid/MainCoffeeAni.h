// The start menu's decoration: a cup with the chosen flower into which an emission point
// pours the chosen water colour, with the game's own particles but no cup counting, no
// sound and no judge. It lives in world space away from the level area
// ("Prefabs/Menu/MainCoffeeAni") and is filmed by a camera of its own; the flow
// controller shows it whenever the start menu is up (GameControl::ShowMainCoffeeAni).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/liquid/FlowEmissionInfo.h"

namespace Engine {
class GameObject;
class Material;
class SpriteRenderer;
class UITween;
}  // namespace Engine

namespace Game {

class FlowObject;

class MainCoffeeAni : public Engine::Component {
public:
    // The child whose tweens animate the flower.
    static constexpr const char* FlowerChild = "flower";

    FlowEmissionInfo emission;
    bool isCanGeneratoring = false;
    // Keyed by the particle (identity only; the value tells whether it still exists).
    std::map<const FlowObject*, Engine::Ref<Engine::GameObject>> allFlows;
    std::vector<Engine::Ref<Engine::UITween>> tws;
    // Its "_Color" is the water colour of the menu's liquid plane.
    std::shared_ptr<Engine::Material> waterMaterial;
    Engine::Ref<Engine::SpriteRenderer> picFlowerIcon;

    // Empties the cup and pours again; shows the selected flower.
    void StartGenerator();
    // Handler of Event_SelectWaterColorChange: the value is a hexadecimal colour string.
    void SetWaterColor(const EventData& value);
    void SetWaterColor(const std::string& hex);
    // Plays the flower's tweens from their start.
    void RestartFlowerTweens();

    // Particles of the pour that still exist.
    int ParticleCount() const;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ClearFlows();
    void Burst();
    void FindTweens();

    bool started = false;
    bool listening = false;
    bool tweensFound = false;
};

}  // namespace Game
