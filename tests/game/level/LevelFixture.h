// Shared by the level tests: a fresh scene on the shipped resource root, a fresh
// preference store with the real config tables and data modules, and no flow controller
// or line drawer (their hooks start empty).
#pragma once

#include <filesystem>
#include <string>

#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/physics/Physics2D.h"
#include "game/core/EventDispatcher.h"
#include "game/data/DataModuleManager.h"
#include "game/level/LevelHooks.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace LevelTests {

class LevelTest : public TestSupport::SceneFixture {
protected:
    LevelTest() {
        previousRoot = Engine::Resources::Root();
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::Template::ClearCache();
        Engine::PlayerPrefs::Open(prefsDir.path() / "prefs.sqlite");
        Engine::Physics2D::SetGravity({0, -9.81f});
        Game::DataModuleManager::Instance().RegisterDataModule();
    }
    ~LevelTest() override {
        scene.UnloadAll(false);  // obstacles unregister while the dispatcher still knows them
        Engine::PlayerPrefs::Close();
        Engine::Template::ClearCache();
        Engine::Resources::SetRoot(previousRoot);
    }

    // Listeners of an event on the trigger channel.
    static std::size_t Listeners(std::string_view eventName) {
        return Game::EventDispatcher::Instance().ListenerCount(Game::RSEventType::eTriggerEvent, eventName);
    }

    TempDir prefsDir{"level-prefs"};
    std::filesystem::path previousRoot;
};

}  // namespace LevelTests
