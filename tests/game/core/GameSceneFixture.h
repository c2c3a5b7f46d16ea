// The game scene as the game builds it, played by a finger: steps until a condition
// holds, the views' and the flow controller's state, strokes through level points. Shared
// by the round tests and the soak bot.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/core/GameControl.h"
#include "game/level/JsonControl.h"
#include "game/liquid/DrawLineManager.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/UIMediator.h"

namespace GameSceneTest {

class GameSceneFixture : public RewardViewsTest::RewardViewsFixture {
protected:
    // Steps frames until the condition holds, at most `seconds` of game time.
    bool StepUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            if (done()) return true;
            Engine::Input::BeginFrame();
            scene.Step(Dt);
        }
        return done();
    }
    bool IsOpen(const char* className) const {
        const Game::UIMediator* view = Game::MediatorMgr::Instance().GetMediator(className);
        return view && view->IsOpened && Active(view->ViewComponent());
    }
    static Game::GameControl* Control() { return Game::GameControl::Instance(); }
    static Game::DrawLineManager* Drawer() { return Game::DrawLineManager::Instance.Get(); }
    static bool InState(Game::GameState state) { return Control()->GameSte() == state; }

    // The finger that draws at this level point.
    static Engine::Vector2 RawFor(Engine::Vector2 level) {
        const Engine::Vector3 pixels = Engine::Camera::main()->WorldToScreenPoint({level.x, level.y, 0});
        return {pixels.x, pixels.y - Drawer()->OffsetTouchPos().y};
    }
    // A stroke through these level points, one frame per point.
    void Stroke(const std::vector<Engine::Vector2>& points) {
        using Engine::Input;
        using Engine::PointerAction;
        if (points.empty()) return;
        Input::BeginFrame();
        Input::SimulateMouse(PointerAction::Down, RawFor(points.front()));
        scene.Step(Dt);
        for (std::size_t i = 1; i < points.size(); ++i) {
            Input::BeginFrame();
            Input::SimulateMouse(PointerAction::Move, RawFor(points[i]));
            scene.Step(Dt);
        }
        Input::BeginFrame();
        Input::SimulateMouse(PointerAction::Up, RawFor(points.back()));
        scene.Step(Dt);
        Input::BeginFrame();
        scene.Step(Dt);
    }

    // The level's hint strokes as the file holds them.
    static std::vector<std::vector<Engine::Vector2>> HintOf(int map) {
        return Game::JsonControl::Instance().GetLinePrompt(map)->Data();
    }
};

}  // namespace GameSceneTest
