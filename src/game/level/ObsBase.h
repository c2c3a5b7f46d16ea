// Base of every obstacle of a map (and of the liquid particle). An obstacle registers
// when it is switched on and unregisters when it is switched off; both do nothing here,
// derived obstacles take their body, listen to events and so on.
//
// Overridable, in this order: GetModelName, Register, Unregister, Init, EndLife.
#pragma once

#include <any>
#include <string>

#include "game/level/JsonMapElement.h"
#include "game/level/ObjModel.h"

namespace Game {

class ObsBase : public ObjModel {
public:
    // The obstacle's number within its map (set in the template).
    int index = 0;
    bool IsDiedObj = false;

    // By the exact class: "base" for ObsBase itself, "Point", "Cup", "Obs_yellow",
    // "Obs_bule" for those obstacles, empty for every other class.
    virtual std::string GetModelName() const;
    virtual void Register() {}
    virtual void Unregister() {}
    // Set-up data from whoever made the obstacle (the emitter hands a particle its
    // emission point); nothing here.
    virtual void Init(const std::any& /*objs*/) {}
    // Marks the obstacle died and switches it off, so Unregister follows.
    virtual void EndLife();

    // The layout record: model name, index, the index of an obstacle on the parent object
    // (0 without one), local position, Euler angles and scale in the 3D text form.
    JsonMapElement GetJson() const;
    std::string GetJsonData() const { return GetJson().GetJsonData(); }

    // objName, index.
    static void ReadFields(ObsBase& obstacle, Engine::FieldReader& fields);

protected:
    void OnEnable() override { Register(); }
    void OnDisable() override { Unregister(); }
};

}  // namespace Game
