/*
 * Pours a limited number of particles in timed bursts and matches the flower picture and the
 * liquid colour to the player's selection. Start subscribes to colour changes, begins the pour and
 * applies the colour already selected; from then on Update decides when Burst runs and ends the
 * pour at the limit. The emission record carries the running count and the last spawn time from
 * frame to frame, while allFlows remembers what has to be destroyed before a new pour or together
 * with the component.
 */
#include "game/liquid/MainCoffeeAni.h"

#include <random>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UITween.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/liquid/FlowObject.h"

namespace Game {
namespace {

// The cast picks the EventData overload, since SetWaterColor also takes a plain string. Adding and
// removing the listener both build their handler here, so the two name the same object and method.
EventHandler ColourHandler(MainCoffeeAni* self) {
    return EventHandler::Bind(self, static_cast<void (MainCoffeeAni::*)(const EventData&)>(&MainCoffeeAni::SetWaterColor));
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(MainCoffeeAni, [](MainCoffeeAni& c, Engine::FieldReader& f) {
    if (const nlohmann::json* point = f.Raw("emission")) {
        c.emission = FlowEmissionInfo::FromTemplate(f, "emission", *point,
                                                    [&c](Engine::Transform* t) { c.emission.emissPoint = t; });
    }
    f.ObjectReference("picFlowerIcon", [&c](Engine::GameObject* o) {
        c.picFlowerIcon = o ? o->GetComponent<Engine::SpriteRenderer>() : nullptr;
    });
});

// Entries of vanished particles stay in the map until ClearFlows, so its size can be larger than
// this count.
int MainCoffeeAni::ParticleCount() const {
    int count = 0;
    for (const auto& [flow, object] : allFlows) count += object ? 1 : 0;
    return count;
}

void MainCoffeeAni::OnEnable() {
    // The first run restarts them itself, once everything is in place.
    if (started) RestartFlowerTweens();
}

void MainCoffeeAni::Start() {
    started = true;
    if (!listening) {
        EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_SelectWaterColorChange, ColourHandler(this));
        listening = true;
    }
    StartGenerator();
    RestartFlowerTweens();
    // The listener hears only later changes, so a colour selected before it was added is fetched
    // here.
    if (const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>()) {
        if (const auto water = items->GetSelectData(ItemTempType::Water)) SetWaterColor(water->Data().Icon());
    }
}

void MainCoffeeAni::OnDestroy() {
    if (listening) {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_SelectWaterColorChange, ColourHandler(this));
        listening = false;
    }
    ClearFlows();
}

void MainCoffeeAni::ClearFlows() {
    for (auto& [flow, object] : allFlows) {
        if (object) Engine::Destroy(object.Get());
    }
    allFlows.clear();
}

void MainCoffeeAni::StartGenerator() {
    ClearFlows();
    // With the count back at zero Update pours the full spawnNum again, also after a pour that
    // ended early in Burst.
    emission.SetSpawnedNum(0);
    isCanGeneratoring = true;
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    const auto flower = items ? items->GetSelectData(ItemTempType::Flower) : nullptr;
    if (Engine::SpriteRenderer* icon = picFlowerIcon.Get(); icon && flower) {
        icon->sprite = Engine::Sprite::Load(std::string(AssetsMgr::TexturePath) + flower->Data().Icon());
    }
}

void MainCoffeeAni::FindTweens() {
    // Set before the lookup, so a missing flower child is searched for once and not at every
    // restart.
    tweensFound = true;
    tws.clear();
    Engine::Transform* flower = transform()->Find(FlowerChild);
    if (!flower) return;
    for (Engine::UITween* tween : flower->gameObject()->GetComponentsInChildren<Engine::UITween>(true))
        tws.emplace_back(tween);
}

void MainCoffeeAni::RestartFlowerTweens() {
    if (!tweensFound) FindTweens();
    for (const auto& ref : tws) {
        if (Engine::UITween* tween = ref.Get()) {
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    }
}

void MainCoffeeAni::SetWaterColor(const EventData& value) {
    if (const auto* text = value.TryGet<std::string>()) {
        SetWaterColor(*text);
    } else {
        Engine::Log::Warning("MainCoffeeAni: Event_SelectWaterColorChange carried " + value.TypeName() + ", not a colour");
    }
}

void MainCoffeeAni::SetWaterColor(const std::string& hex) {
    // Without a material the colour is dropped, not stored for later.
    if (!waterMaterial) return;
    waterMaterial->SetColor("_Color", CommonTools::HexToColor(hex));
}

void MainCoffeeAni::Update() {
    if (!isCanGeneratoring) return;
    if (emission.SpawnedNum() >= emission.spawnNum) {
        isCanGeneratoring = false;
        return;
    }
    // The comparison is strict: with the last spawn at 2.0 and an interval of 0.5, a frame at 2.5
    // still waits and one at 2.6 bursts.
    if (Engine::Time::time > emission.lastSpawnTime + emission.spawn_interval) Burst();
}

void MainCoffeeAni::Burst() {
    Engine::Transform* point = emission.emissPoint.Get();
    // Straight from the resources: the menu's particles do not share the game's cache.
    const auto file = Engine::Resources::Find(FlowObject::TemplatePath, {".json"});
    const auto text = file ? Engine::Resources::ReadFile(*file) : std::nullopt;
    if (!point || !text) {
        Engine::Log::Warning(std::string("MainCoffeeAni: ") +
                             (point ? "no particle template " + std::string(FlowObject::TemplatePath)
                                    : std::string("no point to pour from")));
        // Ends the pour until the next StartGenerator. The spawn time has not moved, so otherwise
        // Update would come back and warn on every frame.
        isCanGeneratoring = false;
        return;
    }
    const auto flowTemplate = Engine::Template::FromText(FlowObject::TemplatePath, *text);
    if (!flowTemplate) {
        isCanGeneratoring = false;
        return;
    }
    // Both ends can be drawn; the distribution requires minNumPer not to exceed maxNumPer.
    std::uniform_int_distribution<int> burst(emission.minNumPer, emission.maxNumPer);
    const int n = burst(CommonTools::Random());
    // The total limit cuts the last burst short: with spawnNum 50, 48 already spawned and n at 5,
    // only two more are made.
    for (int k = 0; k < n && emission.SpawnedNum() < emission.spawnNum; ++k) {
        Engine::GameObject* go = flowTemplate->Instantiate(point->Parent());
        FlowObject* flow = go ? go->GetComponent<FlowObject>() : nullptr;
        if (!flow) {
            if (go) Engine::DestroyImmediate(go);
            Engine::Log::Warning("MainCoffeeAni: " + std::string(FlowObject::TemplatePath) + " has no FlowObject");
            isCanGeneratoring = false;
            return;
        }
        flow->Init(&emission);
        flow->SetState(emission.particlesState);
        go->transform()->SetPosition(point->Position());
        emission.SetSpawnedNum(emission.SpawnedNum() + 1);
        allFlows[flow] = go;
        // Moved only when a particle is made, so a draw of zero leaves the burst due and the next
        // frame draws again.
        emission.lastSpawnTime = Engine::Time::time;
    }
}

}  // namespace Game
