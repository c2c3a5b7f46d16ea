// Obstacles that carry only their name and index: static blocks of a map (their colliders
// do the work) and grouping objects. ObsBule and ObsGroup switch themselves off as soon as
// they register.
#pragma once

#include <string>

#include "game/level/ObsBase.h"

namespace Game {

class ObsPoint : public ObsBase {
public:
    std::string GetModelName() const override;
};

class ObsYellow : public ObsBase {
public:
    std::string GetModelName() const override;
};

class ObsBule : public ObsBase {
public:
    std::string GetModelName() const override;
    void Register() override;
};

class ObsGroup : public ObsBase {
public:
    void Register() override;
};

}  // namespace Game
