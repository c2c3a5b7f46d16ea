/*
 * Converts playfield object names between enum values and template text through one shared table,
 * then uses that lookup to fill a component's name when a template is read.
 */
#include "game/level/ObjModel.h"

#include <array>
#include <string>

#include "engine/ComponentRegistry.h"

namespace Game {
namespace {
// Indexed by the enum's number, so the order must match ObjName: Cup is 3 and finds "Cup".
constexpr std::array<std::string_view, 8> kNames = {"None",     "Player", "Enemy", "Cup",
                                                    "Obstacle", "Sponge", "Bound", "Emitter"};
}

std::string_view ObjNameText(ObjName name) {
    const auto i = static_cast<std::size_t>(name);
    // A negative value becomes a huge unsigned index, so it also gets the empty text.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<ObjName> ObjNameFromText(std::string_view text) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == text) return static_cast<ObjName>(i);
    }
    return std::nullopt;
}

void ObjModel::ReadFields(ObjModel& model, Engine::FieldReader& f) {
    if (!f.Has("objName")) return;
    const std::string text = f.String("objName", "None");
    const auto name = ObjNameFromText(text);
    // The dereference below relies on Fail not returning.
    if (!name) f.Fail("objName", "unknown object name \"" + text + "\"");
    model.objName = *name;
}

INKBLOOM_REGISTER_COMPONENT(ObjModel, [](ObjModel& c, Engine::FieldReader& f) { ObjModel::ReadFields(c, f); });

}  // namespace Game
