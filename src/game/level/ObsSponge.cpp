/*
 * Ends the life of liquid particles that touch the sponge and starts its colour change on the
 * first one. Register prepares the tweens with their start and end colours, then trigger and
 * collision contacts both lead to Soak. The isChange flag makes the colour change run once per
 * registration, while later particles are still absorbed.
 */
#include "game/level/ObsSponge.h"

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"

namespace Game {

Engine::Color ObsSponge::SelectedWaterColor() {
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    const auto water = items ? items->GetSelectData(ItemTempType::Water) : nullptr;
    if (!water) {
        Engine::Log::Warning("ObsSponge: no selected water colour; the sponge turns white");
        return Engine::Color::White();
    }
    return CommonTools::HexToColor(water->Data().Icon());
}

void ObsSponge::Register() {
    isChange = false;
    // Read once per registration, so a water colour selected later shows only after the sponge is
    // enabled again.
    const Engine::Color water = SelectedWaterColor();
    for (auto& tween : listChange) {
        if (!tween) continue;
        // Taken from the sprite as it looks now, so a sponge enabled again after soaking starts
        // from its soaked colour. Without a sprite renderer the tween keeps its template value.
        if (const auto* renderer = tween->GetComponent<Engine::SpriteRenderer>()) tween->from = renderer->color;
        tween->to = water;
    }
}

void ObsSponge::OnTriggerEnter2D(Engine::Collider2D* other) { Soak(other); }

void ObsSponge::OnCollisionEnter2D(const Engine::Collision2D& collision) { Soak(collision.collider); }

void ObsSponge::Soak(Engine::Collider2D* other) {
    if (!other || !IsActiveAndEnabled()) return;
    // The particle is the tagged object that carries the collider or its body.
    Engine::GameObject* particle = other->gameObject();
    // The tag is tried on the collider's own object first, then on the object holding its body,
    // which covers colliders placed on children.
    if (!particle->CompareTag(ParticleTag)) {
        Engine::Rigidbody2D* body = other->AttachedRigidbody();
        particle = body ? body->gameObject() : nullptr;
        if (!particle || !particle->CompareTag(ParticleTag)) return;
    }
    ObsBase* life = particle->GetComponent<ObsBase>();
    // A particle can report several contacts; one that has already died is ignored.
    if (!life || life->IsDiedObj) return;
    life->EndLife();
    // Comes after EndLife, so later particles still die without restarting the tweens.
    if (isChange) return;
    isChange = true;
    for (auto& tween : listChange) {
        if (!tween) continue;
        // The reset comes first because PlayForward alone continues from the current factor and
        // would do nothing on a finished tween.
        tween->ResetToBeginning();
        tween->PlayForward();
    }
}

INKBLOOM_REGISTER_COMPONENT(ObsSponge, [](ObsSponge& c, Engine::FieldReader& f) {
    ObsBase::ReadFields(c, f);
    const std::string where = f.Where();
    const auto paths = f.StringList("listChange");
    // Sized up front because each callback writes to its own index, which keeps the template's
    // order whatever order they run in.
    c.listChange.resize(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The index and location text are captured by value because they go out of scope before a
        // pending entry is resolved; the component is captured by reference and must still exist
        // then.
        f.Pending().push_back({paths[i], "listChange", [&c, i, where](Engine::GameObject* target) {
                                   auto* tween = target ? target->GetComponent<ObjTweenColor>() : nullptr;
                                   if (!tween)
                                       throw Engine::TemplateError(where + ": field \"listChange\": no ObjTweenColor on " +
                                                                   (target ? target->Name() : std::string("(none)")));
                                   c.listChange[i] = tween;
                               }});
    }
});

}  // namespace Game
