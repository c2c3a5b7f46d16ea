/*
 * At start, collects the map's cups, plants a flower template in each and passes on the name of
 * the selected flower's picture, if there is one. PlantFlower builds the FlowerInfo that ties cup,
 * flower object, picture and tweens together, and the map and the cup then share that one object.
 * The registration at the end reads the map's emission points from its template.
 */
#include "game/level/MapElement.h"

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/UITween.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataItem.h"

namespace Game {

void MapElement::DestorySelf() {
    if (gameObject()) Engine::Destroy(gameObject());
}

std::string MapElement::SelectedFlowerIcon() {
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    const auto flower = items ? items->GetSelectData(ItemTempType::Flower) : nullptr;
    if (!flower) {
        Engine::Log::Warning("MapElement: no selected flower; the cups keep the template's picture");
        return {};
    }
    return flower->Data().Icon();
}

void MapElement::Start() {
    for (ObsCup* cup : gameObject()->GetComponentsInChildren<ObsCup>()) listCup.emplace_back(cup);
    // Looked up once for all cups, so a missing selection is logged once per map and not once per
    // cup.
    const std::string icon = SelectedFlowerIcon();
    for (auto& cup : listCup) {
        if (!cup) continue;
        std::shared_ptr<FlowerInfo> flower = PlantFlower(*cup);
        // A cup whose flower could not be instantiated is left without one, and the remaining cups
        // are still planted.
        if (!flower) continue;
        flowers.push_back(flower);
        cup->SetFlower(flower);
        if (!icon.empty()) cup->SetFlowerIcon(icon);
    }
}

std::shared_ptr<FlowerInfo> MapElement::PlantFlower(ObsCup& cup) {
    auto flower = std::make_shared<FlowerInfo>();
    flower->own = &cup;
    Engine::GameObject* go = Engine::Template::Instantiate(FlowerTemplate, cup.transform());
    if (!go) return nullptr;  // the loader has said why
    // Overrides the template's own placement, so the flower sits unturned at its parent's origin.
    // The scale stays as the template has it.
    go->transform()->SetLocalPosition({0, 0, 0});
    go->transform()->SetLocalEulerAngles({0, 0, 0});
    flower->go = go;
    for (Engine::SpriteRenderer* renderer : go->GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
        // The first renderer whose object has this name wins. With no match picFlowerIcon stays
        // empty, and FlowerInfo::SetFlowerIcon logs an error instead of showing a picture.
        if (renderer->gameObject()->Name() == FlowerIconName) {
            flower->picFlowerIcon = renderer;
            break;
        }
    }
    // The flower blooms only when its cup is full.
    for (Engine::UITween* tween : go->GetComponentsInChildren<Engine::UITween>(true)) {
        // Stays off until FlowerInfo::Play switches it on again; a tween left out of tws here
        // would never be started by Play.
        tween->SetEnabled(false);
        flower->tws[tween->group].emplace_back(tween);
    }
    return flower;
}

INKBLOOM_REGISTER_COMPONENT(MapElement, [](MapElement& c, Engine::FieldReader& f) {
    // Both keys are optional: an absent one leaves the component's values as they are.
    if (const nlohmann::json* main = f.Raw("emission")) {
        c.emission = FlowEmissionInfo::FromTemplate(f, "emission", *main,
                                                    [&c](Engine::Transform* point) { c.emission.emissPoint = point; });
    }
    if (const nlohmann::json* more = f.Raw("emissList")) {
        if (!more->is_array()) f.Fail("emissList", "expected a list of emission points");
        // Emptied first so that element i of the template lands at index i, which the setters
        // below rely on.
        c.emissList.clear();
        c.emissList.reserve(more->size());
        for (std::size_t i = 0; i < more->size(); ++i) {
            const std::string key = "emissList[" + std::to_string(i) + "]";
            // The setter finds its element by index because the element is not in the list yet
            // when the setter is made. It may therefore run only after the push_back, and the list
            // must not be shortened or reordered before it has run.
            c.emissList.push_back(FlowEmissionInfo::FromTemplate(
                f, key, (*more)[i], [&c, i](Engine::Transform* point) { c.emissList[i].emissPoint = point; }));
        }
    }
});

}  // namespace Game
