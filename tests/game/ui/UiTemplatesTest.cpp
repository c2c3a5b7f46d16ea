// The shipped UI templates load without an error and name pictures that exist, and the
// start-up step fills the view registry.
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/ui/CanvasScaler.h"
#include "game/core/GameApp.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/UIManager.h"
#include "game/ui/ViewStartup.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace Game;

namespace {

// Fixture that points Resources at the shipped assets for one test and puts the former root back
// afterwards.
class UiTemplates : public TestSupport::SceneFixture {
protected:
    UiTemplates() : savedRoot(Resources::Root()) {
        Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        // Templates are looked up by path, so the cache is emptied whenever the root changes;
        // otherwise a template loaded under one root could be handed out under the other.
        Template::ClearCache();
    }
    ~UiTemplates() override {
        Template::ClearCache();
        Resources::SetRoot(savedRoot);
    }
    std::filesystem::path savedRoot;
};

TEST_F(UiTemplates, EveryShippedUiTemplateValidates) {
    for (const char* path : {"Prefabs/UI/SampleView", "Prefabs/UI/UIItem/SampleCell", "Prefabs/UI/Canvas_Loading",
                             "Prefabs/UI/Panel_StartMenu", "RateCanvas"}) {
        SCOPED_TRACE(path);
        TestSupport::LogCatcher log;
        auto t = Template::Load(path);
        // A null template ends the whole test here, so the paths after it are not tried in that
        // run.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Validate(), "");
        EXPECT_FALSE(log.Contains("Texture not found"));
        EXPECT_FALSE(log.Contains("not found"));
    }
}

TEST_F(UiTemplates, TheStartUpStepRegistersTheViewsWithTheAdaptedResolution) {
    const int savedWidth = Screen::width, savedHeight = Screen::height;
    Screen::width = 1080;
    Screen::height = 2400;
    // The steps must be installed before the GameApp component is added below, because adding it
    // is what runs them.
    InstallViewStartup();
    GameObject* canvas = UIManager::CreateRootCanvas(scene);
    GameObject::Create("GameApp")->AddComponent<GameApp>();  // its creation runs the steps
    ASSERT_TRUE(UIManager::HasInstance());
    EXPECT_EQ(UIManager::Instance()->RegisteredTypes().size(), 9u);
    EXPECT_EQ(UIManager::Instance()->root(), canvas);
    // 2400 / 1080 is about 2.22, taller than 1920 / 1080 at about 1.78, so the reference height
    // has to grow beyond 1920.
    EXPECT_GT(GameApp::referenceResolution().y, 1920);  // a tall phone gets the taller layout
    EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->referenceResolution, GameApp::referenceResolution());
    Screen::width = savedWidth;
    Screen::height = savedHeight;
}

}  // namespace
