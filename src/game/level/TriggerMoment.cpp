/*
 * Ties an object's role to its name: Awake writes the name, and the two static checks read names
 * back, so renaming an object can change how it is classified. The remaining handlers only log,
 * and the registrations read the shared ObjModel fields before their own.
 */
#include "game/level/TriggerMoment.h"

#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"

namespace Game {

void TriggerMoment::Awake() {
    if (objName != ObjName::None && gameObject()) gameObject()->SetName(std::string(ObjNameText(objName)));
}

// A case-sensitive search anywhere in the name: "Player2" matches and "player" does not. A null
// object is no player.
bool TriggerMoment::IsPlayer(const Engine::GameObject* obj) {
    return obj && obj->Name().find("Player") != std::string::npos;
}

bool TriggerMoment::IsEnemy(const Engine::GameObject* obj) {
    return obj && obj->Name().find("Enemy") != std::string::npos;
}

void TriggerMoment::OnTriggerEnter(Engine::GameObject* other) {
    if (isEnableLog) Engine::Log::Info("TriggerMoment: enter " + (other ? other->Name() : std::string()));
}

void TriggerMoment::OnTriggerStay(Engine::GameObject* other) {
    if (isEnableLog) Engine::Log::Info("TriggerMoment: stay " + (other ? other->Name() : std::string()));
}

void TriggerMoment::OnTriggerExit(Engine::GameObject* other) {
    if (isEnableLog) Engine::Log::Info("TriggerMoment: exit " + (other ? other->Name() : std::string()));
}

INKBLOOM_REGISTER_COMPONENT(TriggerMoment, [](TriggerMoment& c, Engine::FieldReader& f) {
    ObjModel::ReadFields(c, f);
    c.isEnableLog = f.Bool("isEnableLog", c.isEnableLog);
});
INKBLOOM_REGISTER_COMPONENT(CollisionMoment, [](CollisionMoment& c, Engine::FieldReader& f) { ObjModel::ReadFields(c, f); });

}  // namespace Game
