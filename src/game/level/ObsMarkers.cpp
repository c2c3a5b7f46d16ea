/*
 * Supplies the model names of the marker obstacles and switches two kinds off on registration. The
 * names end up in the layout record that ObsBase builds.
 */
#include "game/level/ObsMarkers.h"

#include <typeinfo>

#include "engine/ComponentRegistry.h"

namespace Game {

std::string ObsPoint::GetModelName() const { return typeid(*this) == typeid(ObsPoint) ? "Point" : ""; }
std::string ObsYellow::GetModelName() const { return typeid(*this) == typeid(ObsYellow) ? "Obs_yellow" : ""; }
std::string ObsBule::GetModelName() const { return typeid(*this) == typeid(ObsBule) ? "Obs_bule" : ""; }

// Runs from OnEnable, so enabling the component again just switches it off again; the inherited
// Unregister that follows does nothing.
void ObsBule::Register() { SetEnabled(false); }
void ObsGroup::Register() { SetEnabled(false); }

INKBLOOM_REGISTER_COMPONENT(ObsPoint, [](ObsPoint& c, Engine::FieldReader& f) { ObsBase::ReadFields(c, f); });
INKBLOOM_REGISTER_COMPONENT(ObsYellow, [](ObsYellow& c, Engine::FieldReader& f) { ObsBase::ReadFields(c, f); });
INKBLOOM_REGISTER_COMPONENT(ObsBule, [](ObsBule& c, Engine::FieldReader& f) { ObsBase::ReadFields(c, f); });
INKBLOOM_REGISTER_COMPONENT(ObsGroup, [](ObsGroup& c, Engine::FieldReader& f) { ObsBase::ReadFields(c, f); });

}  // namespace Game
