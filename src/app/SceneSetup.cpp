#include "app/SceneSetup.h"

#include "app/PhysicsDemo.h"
#include "engine/Scene.h"
#include "game/ads/AdsDemo.h"
#include "game/core/GameScene.h"
#include "game/liquid/DrawLineManager.h"
#include "game/ui/UiDemo.h"

namespace App {
namespace {

void BuildGame(Engine::Scene& scene, const Options& options) {
    // The hint recorder writes into the asset sources only in runs started for it.
    Game::DrawLineManager::SetRecordHints(options.recordHints);
    Game::BuildGameScene(scene, options.level);
}

}  // namespace

bool SetUpScene(Engine::Scene& scene, const Options& options, std::string& error) {
    if (options.demo == "physics") {
        PhysicsDemo::Build(scene);
        return true;
    }
    if (options.demo == "ui") {
        Game::BuildUiDemo(scene);
        return true;
    }
    if (options.demo == "ads") {
        Game::BuildAdsDemo(scene);
        return true;
    }
    if (!options.demo.empty()) {
        error = "unknown demo " + options.demo;
        return false;
    }
    BuildGame(scene, options);
    return true;
}

}  // namespace App
