// Shared by the result, wheel and reward-view tests: the shipped templates, pictures and
// sounds under a resource root of the test's own, whose config tables are the shipped
// ones unless a test writes its own; a fresh preference store; the real ad facade over
// the desktop test network (videos pay after two seconds); the sound player; and, when
// asked, the flow controller with the map loader and line drawer. A 720x1280 screen at
// 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/data/DataFixtures.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsTestSupport.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/FlowStartup.h"
#include "game/core/GameApp.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlaySoundManager.h"
#include "game/data/ResourceManager.h"
#include "game/level/LevelHooks.h"
#include "game/level/MapControl.h"
#include "game/liquid/DrawLineManager.h"
#include "game/liquid/FlowObjectGenerator.h"
#include "game/liquid/LiquidHooks.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/ResultViewStartup.h"
#include "game/ui/ScoreView.h"
#include "game/ui/TurntableView.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMediator.h"

namespace RewardViewsTest {

// Every sound effect the sound player starts, with the game time it started at.
class SoundJournal : public Engine::Component {
public:
    struct Entry {
        std::string clip;
        float time;
    };
    std::vector<Entry> entries;

    void LateUpdate() override { Scan(); }
    void Scan() {
        Game::PlaySoundManager* player = Game::PlaySoundManager::Instance.Get();
        if (!player || !player->AudioObj()) return;
        // Weak references: a finished effect's source is removed, and a new one may
        // reuse its address.
        std::erase_if(seen, [](const Engine::Ref<Engine::AudioSource>& s) { return !s; });
        for (Engine::AudioSource* source : player->AudioObj()->GetComponents<Engine::AudioSource>()) {
            if (source == player->Sound() || !source->clip()) continue;
            if (std::any_of(seen.begin(), seen.end(), [source](const auto& s) { return s.Get() == source; })) continue;
            seen.emplace_back(source);
            entries.push_back({source->clip()->name(), Engine::Time::time});
        }
    }
    // The clips whose name ends with `name`, in order of starting.
    std::vector<float> TimesOf(const std::string& name) const {
        std::vector<float> times;
        for (const auto& e : entries) {
            if (e.clip.size() >= name.size() && e.clip.compare(e.clip.size() - name.size(), name.size(), name) == 0) {
                times.push_back(e.time);
            }
        }
        return times;
    }

private:
    std::vector<Engine::Ref<Engine::AudioSource>> seen;
};

class RewardViewsFixture : public AdsTest::AdsFixture {
protected:
    static constexpr float Dt = 1.0f / 60.0f;
    static constexpr int StartGold = 500;

    RewardViewsFixture() : previousRoot(Engine::Resources::Root()) {
        // The shipped resource root, with a table folder of the test's own.
        const std::filesystem::path shipped = INKBLOOM_TEST_RESOURCE_ROOT;
        std::filesystem::create_directories(Root() / "Pack" / "ExcelData");
        for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
            if (entry.path().filename() == "Pack") continue;
            std::filesystem::create_directory_symlink(entry.path(), Root() / entry.path().filename());
        }
        for (const auto& table : std::filesystem::directory_iterator(shipped / "Pack" / "ExcelData")) {
            std::filesystem::copy_file(table.path(), Root() / "Pack" / "ExcelData" / table.path().filename());
        }
        Engine::Resources::SetRoot(Root());
        Engine::Template::ClearCache();  // the engine's templates come from this root
        Engine::Screen::width = 720;
        Engine::Screen::height = 1280;
        Engine::Input::SetScreenSize(720, 1280);
        Game::CommonTools::SeedRandom(7u);
    }
    ~RewardViewsFixture() override {
        scene.UnloadAll(false);
        Engine::Template::ClearCache();
        Engine::Resources::SetRoot(previousRoot);
    }

    std::filesystem::path Root() const { return dir.path() / "assets"; }
    // Replaces a shipped table before Build.
    void WriteTable(std::string_view table, const std::vector<DataFixtures::Cells>& rows) {
        std::filesystem::remove(Root() / "Pack" / "ExcelData" / (std::string(table) + ".bytes"));
        DataFixtures::WriteTable(Root(), table, rows);
    }

    // The game's pieces the views use; `controller` adds the flow controller with the map
    // loader, line drawer and emitter.
    void Build(bool controller = false) {
        Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Engine::Camera>()->orthographicSize = 5;
        canvas = Game::UIManager::CreateRootCanvas(scene);
        scene.CreateGameObject("UIManager")->AddComponent<Game::UIManager>();
        Game::InstallFlowStartup();
        Game::InstallResultViewStartup();
        Game::DataModuleManager::Instance().RegisterDataModule();
        scene.CreateGameObject("PlaySoundManager")->AddComponent<Game::PlaySoundManager>();
        sounds = scene.CreateGameObject("SoundJournal")->AddComponent<SoundJournal>();
        scene.CreateGameObject("IronsourceSDK")->AddComponent<Game::IronsourceSDK>();
        scene.CreateGameObject("SDKManager")->AddComponent<Game::SDKManager>();
        if (controller) {
            scene.CreateGameObject("MapControl")->AddComponent<Game::MapControl>();
            scene.CreateGameObject("DrawLineManager")->AddComponent<Game::DrawLineManager>();
            scene.CreateGameObject("FlowObjectGenerator")->AddComponent<Game::FlowObjectGenerator>();
            scene.CreateGameObject("GameControl")->AddComponent<Game::GameControl>();
        }
        StepSeconds(0.6f);  // every Start has run and the first video is loaded
        Game::GameManager::Instance().DoConsume(Game::ItemType::Gold, StartGold, true);
    }

    template <class T>
    T* Open(std::string_view name) {
        return dynamic_cast<T*>(Game::UIManager::Instance()->OpenUI(name, "Prefabs/UI/"));
    }
    template <class T>
    T* Live(std::string_view className) const {
        return Game::MediatorMgr::Instance().GetMediator<T>(className);
    }

    std::shared_ptr<Game::ItemTempDataModule> Items() const {
        return Game::DataModuleManager::Instance().GetDataModule<Game::ItemTempDataModule>();
    }
    std::shared_ptr<Game::LevelDataModule> Levels() const {
        return Game::DataModuleManager::Instance().GetDataModule<Game::LevelDataModule>();
    }
    int Gold() const { return Game::GameManager::Instance().Gold(); }

    // Publishes a paying video result, as the ad facade does.
    static void PublishReward() {
        Game::EventDispatcher::Instance().InvokeTrigger(Game::EventNameList::OnViewVideo, Game::VideoCallBack::Reward);
    }

    static bool Active(const Engine::Ref<Engine::GameObject>& go) { return go && go->ActiveInHierarchy(); }
    static bool Active(const Engine::GameObject* go) { return go && go->ActiveInHierarchy(); }
    template <class T>
    static bool Active(const Engine::Ref<T>& c) {
        return c && c->gameObject()->ActiveInHierarchy();
    }
    // The button's click, as a tap gives it (nothing when it cannot be tapped).
    static void Tap(const Engine::Ref<Engine::Button>& button) {
        ASSERT_TRUE(button) << "no such button";
        if (button->gameObject()->ActiveInHierarchy()) button->Click();
    }
    static std::string SpriteName(const Engine::Image* image) {
        return image && image->sprite ? image->sprite->Name() : std::string();
    }

    // Every analytics event of the given channel ("logByFlurry", "logClick") in order.
    std::vector<std::string> Events(const std::string& type) const {
        std::vector<std::string> names;
        for (const auto& line : AnalyticsLines()) {
            if (line.value("type", "") == type) names.push_back(line.value("event", ""));
        }
        return names;
    }
    int CountEvent(const std::string& type, const std::string& name) const {
        const auto names = Events(type);
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    // Objects directly under the root canvas named like `name`.
    std::vector<Engine::GameObject*> CanvasChildren(const std::string& name) const {
        std::vector<Engine::GameObject*> found;
        if (!canvas) return found;
        for (Engine::Transform* child : canvas->transform()->Children()) {
            if (child->gameObject()->Name() == name) found.push_back(child->gameObject());
        }
        return found;
    }

    Engine::GameObject* canvas = nullptr;
    SoundJournal* sounds = nullptr;

private:
    std::filesystem::path previousRoot;
};

}  // namespace RewardViewsTest
