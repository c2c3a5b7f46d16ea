// Shared by the tests of the loading screen, the start menu and the level list: a fresh
// scene, data folder, preference store and settings per test; the built resource root
// seen through an overlay folder (every file a link to the built one), so that a test
// can replace a table or add a template without touching the build; the data modules
// registered from it; the root canvas and the view manager; every "Click" counted, every
// "Event_RefreshGameState" written down and every web address that would be opened.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataPaths.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventHandler.h"
#include "game/core/EventNameList.h"
#include "game/core/GameApp.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/data/ResourceManager.h"
#include "game/ui/LoadMask.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMediator.h"
#include "game/ui/UrlOpener.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace StartScreens {

constexpr const char* TermsUrl = "https://legal.inkbloom.test/terms";
constexpr const char* PrivacyUrl = "https://legal.inkbloom.test/privacy";

class Fixture : public TestSupport::SceneFixture {
protected:
    Fixture() : savedRoot(Engine::Resources::Root()), savedWidth(Engine::Screen::width), savedHeight(Engine::Screen::height) {
        Engine::Log::SetEchoToStderr(false);
        LinkTree(INKBLOOM_TEST_RESOURCE_ROOT, Root());
        Engine::Resources::SetRoot(Root());
        ClearCaches();
        Engine::DataPaths::SetUserDataDir(dir.path() / "data");
        std::filesystem::create_directories(dir.path() / "data");
        EXPECT_TRUE(Engine::PlayerPrefs::Open(dir.path() / "data" / "prefs.sqlite"));
        Engine::Settings::LoadFromText(std::string(R"({"legal": {"termsUrl": ")") + TermsUrl + R"(", "privacyUrl": ")" +
                                       PrivacyUrl + R"("}, "publisher": {"isEurope": false}})");
        Engine::Screen::width = 720;
        Engine::Screen::height = 1280;
        Engine::Input::Reset();
        Engine::Input::SetScreenSize(720, 1280);

        CountClicks();
        Game::UrlOpener::SetHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        Game::EventDispatcher::Instance().AddListenerTrigger(Game::EventNameList::Event_RefreshGameState, stateHandler);
    }
    ~Fixture() override {
        // The hooks and the listener above act on this fixture: the scene that could call
        // them goes first.
        scene.UnloadAll(false);
        Engine::Input::Reset();
        Engine::Screen::width = savedWidth;
        Engine::Screen::height = savedHeight;
        Engine::Settings::Clear();
        Engine::PlayerPrefs::Close();
        Engine::DataPaths::SetUserDataDir({});
        Engine::Resources::SetRoot(savedRoot);
        ClearCaches();
        Engine::Log::SetEchoToStderr(true);
    }

    // Counts every "Click" (again after a sound player, which installs its own hook).
    void CountClicks() {
        Game::CommonTools::SetPlayButtonSoundHook([this] { ++clicks; });
    }

    // The resource root of this test.
    std::filesystem::path Root() const { return dir.path() / "assets"; }

    // Replaces (or adds) one file of the resource root.
    void WriteResource(const std::string& path, std::string_view text) {
        const auto file = Root() / path;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::remove(file);
        std::ofstream(file, std::ios::binary) << text;
    }

    void RemoveResource(const std::string& path) { std::filesystem::remove(Root() / path); }

    // What a start of the game reads: the tables and the saved progress (read again,
    // over the modules of an earlier call).
    void RegisterData() { Game::DataModuleManager::Instance().RegisterDataModule(); }
    std::shared_ptr<Game::LevelDataModule> Levels() const {
        return Game::DataModuleManager::Instance().GetDataModule<Game::LevelDataModule>();
    }

    // The root canvas and the view manager, as the game scene has them.
    // A phone screen of this size as the screenshot tests draw it: a headless display,
    // the layout adapted to it, the game camera on the menu's cream and the root canvas.
    // False when the display cannot start.
    bool MakePhoneScreen(int width, int height) {
        if (!Engine::Display::Init(true, width, height)) return false;
        Engine::Input::SetScreenSize(width, height);
        Engine::Screen::width = width;
        Engine::Screen::height = height;
        Game::GameApp::AdaptScreen(width, height);
        Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Engine::Camera>()->backgroundColor = Engine::Color(0.96f, 0.93f, 0.87f, 1.0f);
        MakeCanvas();
        return true;
    }

    Game::UIManager* MakeCanvas() {
        canvas = Game::UIManager::CreateRootCanvas(scene);
        return Game::UIManager::Instance();
    }

    template <class View>
    View* Open(std::string_view name) {
        return dynamic_cast<View*>(Game::UIManager::Instance()->OpenUI(name, "Prefabs/UI/"));
    }
    template <class View>
    View* Live(const std::string& className) const {
        return Game::MediatorMgr::Instance().GetMediator<View>(className);
    }
    bool IsOpen(const std::string& className) const {
        Game::UIMediator* view = Game::MediatorMgr::Instance().GetMediator(className);
        return view && view->IsOpened && view->ViewComponent() && view->ViewComponent()->ActiveInHierarchy();
    }

    void StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // A tap at the centre of a rectangle through the real touch path (event system).
    void Tap(Engine::Vector2 at) {
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Down, at);
        StepFrames(1);
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Up, at);
        StepFrames(1);
        Engine::Input::BeginFrame();
        StepFrames(1);
    }
    static Engine::Vector2 Centre(const Engine::GameObject* go) {
        const auto* rect = dynamic_cast<const Engine::RectTransform*>(go->transform());
        const Engine::Rect r = rect->WorldBounds();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    // The game states asked for, in order.
    std::vector<int> States() const { return states; }

    TempDir dir{"inkbloom-start-screens"};
    Engine::GameObject* canvas = nullptr;
    int clicks = 0;
    std::vector<std::string> opened;

private:
    static void ClearCaches() {
        Engine::Template::ClearCache();
        Engine::Sprite::ClearCache();
        Engine::AudioClip::ClearCache();
    }
    // Mirrors a folder tree with one link per file.
    static void LinkTree(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::create_directories(to);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
            const auto target = to / std::filesystem::relative(entry.path(), from);
            if (entry.is_directory()) {
                std::filesystem::create_directories(target);
            } else {
                std::filesystem::create_symlink(entry.path(), target);
            }
        }
    }

    std::vector<int> states;
    Game::EventHandler stateHandler{this, "states", [this](const Game::EventData& data) {
                                        if (const auto* s = data.TryGet<Game::GameState>()) {
                                            states.push_back(static_cast<int>(*s));
                                        } else if (const auto* i = data.TryGet<int>()) {
                                            states.push_back(*i);
                                        } else {
                                            states.push_back(-1);
                                        }
                                    }};
    std::filesystem::path savedRoot;
    int savedWidth, savedHeight;
};

}  // namespace StartScreens
