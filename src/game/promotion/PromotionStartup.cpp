/*
 * Plugs the promotion container into the start view, the score view and the level data's ranking
 * hook, and builds the objects behind those hooks. The hooks find the container through its
 * Instance() at call time and hold no pointer, so they can be set before it exists.
 * CreatePromotionObjects then makes the activity object first and the container under the UI root
 * second.
 */
#include "game/promotion/PromotionStartup.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/platform/DesktopGameCenter.h"
#include "game/core/GameContext.h"
#include "game/data/ResourceManager.h"
#include "game/promotion/GameCenterActivity.h"
#include "game/promotion/GameCenterContainer.h"
#include "game/ui/UIManager.h"

namespace Game {

namespace {

// The hook passes the position first and the callback last, while the container takes them the
// other way round. With no container, coinUpdate is dropped without being called.
void MoveIn(float x, float y, std::function<void()> coinUpdate) {
    if (GameCenterContainer* container = GameCenterContainer::Instance()) container->MoveIn(std::move(coinUpdate), x, y);
}

void MoveOut() {
    if (GameCenterContainer* container = GameCenterContainer::Instance()) container->MoveOut();
}

}  // namespace

void InstallPromotionStartup() {
    GameContext& context = GameContext::Current();
    context.startViewPromotion.moveIn = MoveIn;
    context.startViewPromotion.moveOut = MoveOut;
    context.scoreViewPromotion.moveIn = MoveIn;
    context.scoreViewPromotion.moveOut = MoveOut;
    context.dataModuleHooks.updateRankingScore = [](int score) { GameCenterContainer::UpdateRankingScore(score); };
}

Engine::GameObject* CreatePromotionObjects(Engine::Scene& scene) {
    // Made before the template is looked up, so the activity object stays in place even when the
    // container cannot be built and nullptr is returned.
    Engine::GameObject* activity = scene.CreateGameObject(Engine::DesktopGameCenter::MessageTarget);
    activity->SetSurvivesSceneChange(true);
    activity->AddComponent<GameCenterActivity>();

    const auto tpl = ResourceManager::Load<Engine::Template>(GameCenterContainer::TemplatePath);
    Engine::GameObject* canvas = UIManager::Instance()->root();
    Engine::GameObject* container = tpl && canvas ? tpl->Instantiate(canvas->transform()) : nullptr;
    if (!container) {
        Engine::Log::Error(std::string("Game: no promotion entry (") + GameCenterContainer::TemplatePath +
                           " or no root canvas)");
        return nullptr;
    }
    container->transform()->SetLocalScale({1, 1, 1});
    return container;
}

}  // namespace Game
