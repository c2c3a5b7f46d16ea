/*
 * Names a module by its runtime class, through typeid of *this.
 */
#include "game/data/DataModule.h"

#include <typeinfo>

#include "engine/TypeName.h"

namespace Game {

std::string DataModule::GetName() const { return Engine::ReadableTypeName(typeid(*this)); }

}  // namespace Game
