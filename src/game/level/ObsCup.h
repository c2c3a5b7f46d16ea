// A target cup. It hangs still while the player draws and becomes a simulated body when
// the pouring starts. Its counting zone is a trigger child named "area" (the judge counts
// particles in it through EnterNum); its face shows how it is doing:
//   count 1 -> face 1, count 0 -> face 2, first time at or above succeedNum -> face 3 and
//   the flower blooms; other counts keep the face as it is.
#pragma once

#include <memory>
#include <string_view>

#include "engine/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "game/level/ObsRigidbody.h"

namespace Game {

class FlowerInfo;

// Set in the template; nothing reads it.
enum class CupType : int { Cup1 = 0, Cup2 = 1, Cup3 = 2 };

class ObsCup : public ObsRigidbody {
public:
    static constexpr const char* ExpressionFormat = "{0}UI_expression_";
    static constexpr const char* ExpressionFolder = "Texture/";

    // The cup's face.
    Engine::Ref<Engine::SpriteRenderer> expression;
    // Particles needed.
    int succeedNum = 20;
    CupType cupType = CupType::Cup1;
    bool isSucceed = false;

    int EnterNum() const { return enterNum; }
    // Stores the count and updates the face (see above).
    void SetEnterNum(int value);

    std::string GetModelName() const override;
    // The rigid-body step, then listens to "Event_StartGeneratorFlowObj".
    void Register() override;
    // Held in place again, then stops listening.
    void Unregister() override;

    // "Event_StartGeneratorFlowObj": the cup starts to move with the liquid.
    void OnGeneratorFlowObj();

    void SetFlower(std::shared_ptr<FlowerInfo> flower);
    const std::shared_ptr<FlowerInfo>& Flower() const { return fi; }
    // Forwards to the flower record (nothing without a flower).
    void SetFlowerIcon(std::string_view iconName);

    // The face picture for 1, 2 or 3: "Texture/UI_expression_<n>".
    static std::string ExpressionPath(int face);

private:
    void ShowFace(int face);

    int enterNum = 0;
    std::shared_ptr<FlowerInfo> fi;
};

}  // namespace Game
