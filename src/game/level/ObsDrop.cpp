/*
 * Holds a rigid piece until the pouring event makes its body dynamic. The listener lasts only
 * while the piece is enabled, since Register adds it and Unregister removes it.
 */
#include "game/level/ObsDrop.h"

#include "engine/ComponentRegistry.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"

namespace Game {

void ObsDrop::Register() {
    ObsRigidbody::Register();
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_StartGeneratorFlowObj,
                                                   EventHandler::Bind(this, &ObsDrop::OnGeneratorFlowObj));
}

void ObsDrop::Unregister() {
    SetRigidbodyState(false);
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_StartGeneratorFlowObj,
                                                      EventHandler::Bind(this, &ObsDrop::OnGeneratorFlowObj));
}

// Adds a body if the object has none, so a drop's template can leave it out.
void ObsDrop::OnGeneratorFlowObj() { SetRigidbodyState(true); }

INKBLOOM_REGISTER_COMPONENT(ObsDrop, [](ObsDrop& c, Engine::FieldReader& f) { ObsRigidbody::ReadFields(c, f); });
// This type listens to no event, so its body state on enabling comes from onStartBody alone.
INKBLOOM_REGISTER_COMPONENT(ObsFlower, [](ObsFlower& c, Engine::FieldReader& f) { ObsRigidbody::ReadFields(c, f); });

}  // namespace Game
