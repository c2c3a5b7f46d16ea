/*
 * Stores callbacks only: no module is registered and no object created until the start-up steps
 * run them.
 */
#include "game/data/DataStartup.h"

#include "engine/GameObject.h"
#include "game/core/GameApp.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/WWWJsonData.h"

namespace Game {

void InstallDataStartup() {
    auto& steps = GameApp::Steps();
    steps.registerDataModules = [] { DataModuleManager::Instance().RegisterDataModule(); };
    steps.startRemoteSettings = [] { Engine::GameObject::Create("WWW")->AddComponent<WWWJsonData>(); };

    CommonTools::SetIsGetAllItemHook([] {
        // Looked up at each call, so the answer is false until the item module is registered.
        const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
        return items && items->IsGetAllItem();
    });
}

}  // namespace Game
