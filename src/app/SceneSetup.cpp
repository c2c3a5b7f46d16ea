/*
 * Chooses what to put into the scene: one of three demos by name, or the game when no demo is
 * named. Both public functions report failure by returning false with one line in error.
 * SetUpScene passes the level on without testing it, so CheckStartLevel has to be called
 * separately.
 */
#include "app/SceneSetup.h"

#include <algorithm>
#include <string>

#include "app/PhysicsDemo.h"
#include "engine/Scene.h"
#include "game/ads/AdsDemo.h"
#include "game/core/GameScene.h"
#include "game/data/LocalModels/LocalModelManager.h"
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

bool CheckStartLevel(const Options& options, std::string& error) {
    // Zero or less counts as no level asked for, and the demos take no level, so the tables are
    // not read in either case.
    if (options.level <= 0 || !options.demo.empty()) return true;
    Game::LocalModels::LocalModelManager tables;
    int first = 0, last = 0;
    bool any = false;
    bool found = false;
    for (const auto& row : tables.GetLevel_ItemModelInstance().GetAllElements()) {
        // The first row seeds both ends of the range. Levels 3, 1 and 7 give "1 to 7" in the
        // message, yet 5 is still refused, because only an exact match sets found.
        first = any ? std::min(first, row->Level()) : row->Level();
        last = any ? std::max(last, row->Level()) : row->Level();
        any = true;
        found = found || row->Level() == options.level;
    }
    if (found) return true;
    error = any ? "there is no level " + std::to_string(options.level) + ": --level takes " + std::to_string(first) +
                      " to " + std::to_string(last)
                : "the level table holds no level; --level cannot open one";
    return false;
}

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
