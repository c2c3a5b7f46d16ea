/*
 * Turns one emission field of a template into checked settings, so the emitter can count on
 * amounts that are not negative and a burst range that holds a value. Numbers and the kind are
 * settled at once. The pouring point is still only a path here and travels as a pending reference
 * through the owner's reader until it is resolved.
 */
#include "game/liquid/FlowEmissionInfo.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"

namespace Game {

std::string_view FlowObjectStateName(FlowObjectState state) {
    switch (state) {
        case FlowObjectState::WATER: return "WATER";
        case FlowObjectState::GAS: return "GAS";
        case FlowObjectState::LAVA: return "LAVA";
        case FlowObjectState::NONE: return "NONE";
    }
    return {};
}

FlowEmissionInfo FlowEmissionInfo::FromTemplate(Engine::FieldReader& owner, std::string_view key,
                                                const nlohmann::json& value,
                                                std::function<void(Engine::Transform*)> assignPoint) {
    if (!value.is_object()) owner.Fail(key, "expected an emission point {\"emissPoint\": path, ...}");
    Engine::FieldReader fields(value, owner.Where() + ": " + std::string(key));
    FlowEmissionInfo info;
    info.waitTime = fields.Int("waitTime", info.waitTime);
    info.spawnNum = fields.Int("spawnNum", info.spawnNum);
    // The range is checked after the defaults are filled in: a field with only "minNumPer": 3
    // keeps maxNumPer at 1 and fails.
    info.minNumPer = fields.Int("minNumPer", info.minNumPer);
    info.maxNumPer = fields.Int("maxNumPer", info.maxNumPer);
    info.spawn_interval = fields.Float("spawn_interval", info.spawn_interval);
    if (info.waitTime < 0) fields.Fail("waitTime", "must not be negative");
    if (info.spawnNum < 0) fields.Fail("spawnNum", "must not be negative");
    // The emitter draws a burst size from this range: an empty range has no value.
    if (info.minNumPer < 0 || info.maxNumPer < info.minNumPer)
        fields.Fail("maxNumPer", "need 0 <= minNumPer <= maxNumPer");
    if (fields.Has("particlesState")) {
        const std::string state = fields.String("particlesState", "WATER");
        bool known = false;
        // NONE is left out on purpose of the check below: FlowObject::SetState destroys a particle
        // given that kind.
        for (FlowObjectState s : {FlowObjectState::WATER, FlowObjectState::GAS, FlowObjectState::LAVA}) {
            if (state == FlowObjectStateName(s)) {
                info.particlesState = s;
                known = true;
            }
        }
        if (!known) fields.Fail("particlesState", "expected \"WATER\", \"GAS\" or \"LAVA\"");
    }
    // The callback must not capture info: it is a local returned by value, and the path is
    // resolved later.
    fields.ObjectReference("emissPoint", [assign = std::move(assignPoint)](Engine::GameObject* point) {
        if (assign) assign(point ? point->transform() : nullptr);
    });
    fields.Finish();
    // The nested reader ends with this call, so its references move to the owner, renamed for
    // error messages: under the key "emission" the field becomes "emission.emissPoint".
    for (auto& pending : fields.Pending()) {
        pending.field = std::string(key) + "." + pending.field;
        owner.Pending().push_back(std::move(pending));
    }
    return info;
}

}  // namespace Game
