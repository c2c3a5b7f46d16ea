// The screens around the puzzle as a player sees them, on two phone screens: the consent
// page, the loading bar, the start menu and the level list (some levels passed with
// crowns, the rest locked). Each is kept as a screenshot in the build folder
// (screenshots/start/<screen>-<W>x<H>.png beside the game binary) and checked for the
// colours that must be there: the cream consent panel with its green accept button, the
// gold bar, the coral title and gold start button, sky-blue open levels with gold crowns
// and grey padlocks on locked ones.
#include <gtest/gtest.h>

#include "support/FrameShot.h"

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "StartScreensFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/LoopListView.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/GroupItem.h"
#include "game/ui/LevelItem.h"
#include "game/ui/LevelView.h"
#include "game/ui/LoadingView.h"
#include "game/ui/ProcessItem.h"
#include "game/ui/StartView.h"

namespace {

using namespace Game;
using Engine::Rect;

struct ScreenSize {
    int width, height;
};

class StartScreensShots : public StartScreens::Fixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        const ScreenSize size = GetParam();
        ASSERT_TRUE(Engine::Display::Init(true, size.width, size.height));
        Engine::Input::SetScreenSize(size.width, size.height);
        GameApp::AdaptScreen(size.width, size.height);
        Engine::GameObject* cameraObject = scene.CreateGameObject("GameCamera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<Engine::Camera>()->backgroundColor = Engine::Color(0.96f, 0.93f, 0.87f, 1.0f);
        MakeCanvas();
    }
    void TearDown() override {
        Engine::Display::Shutdown();
    }

    static std::filesystem::path ShotFolder() {
        return std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "start";
    }
    void Render(const std::string& name) {
        shot.Render(scene, ShotFolder() / (name + "-" + std::to_string(GetParam().width) + "x" +
                                           std::to_string(GetParam().height) + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);
    }
    double Share(const Rect& box, bool (*test)(const std::uint8_t*)) const { return shot.Share(box, test); }
    static Rect Bounds(Engine::GameObject* go) {
        return dynamic_cast<Engine::RectTransform*>(go->transform())->WorldBounds();
    }

    TestSupport::FrameShot shot;
};

bool Cream(const std::uint8_t* p) { return p[0] > 245 && p[1] > 238 && p[2] > 222 && p[2] < 245; }
bool Mint(const std::uint8_t* p) { return p[0] < 130 && p[1] > 190 && p[2] > 140 && p[2] < 200; }
bool Gold(const std::uint8_t* p) { return p[0] > 235 && p[1] > 180 && p[1] < 215 && p[2] < 90; }
bool Coral(const std::uint8_t* p) { return p[0] > 235 && p[1] > 100 && p[1] < 140 && p[2] > 100 && p[2] < 140; }
bool Sky(const std::uint8_t* p) { return p[0] > 90 && p[0] < 130 && p[1] > 180 && p[1] < 215 && p[2] > 230; }
bool Steel(const std::uint8_t* p) { return p[0] > 120 && p[0] < 150 && p[1] > 135 && p[1] < 160 && p[2] > 160 && p[2] < 185; }

TEST_P(StartScreensShots, ConsentLoadingStartMenuAndLevelList) {
    // Four levels passed: crowns on them, the fifth open, the rest locked.
    for (int id = 1; id <= 4; ++id) PlayerPrefsTools::SetData(PlayerPrefsTools::LevelCrownCountKey(id), id % 3 + 1);
    PlayerPrefsTools::SetData(PlayerPrefsTools::MaxUnLockLevel, 4);
    RegisterData();
    Engine::Settings::Set("publisher.isEurope", true);

    LoadingView* loading = LoadingView::CreateInScene()->GetComponent<LoadingView>();
    StepFrames(2);
    Render("consent");
    EXPECT_GT(Share(Bounds(loading->gdprView->transform()->Find("Panel")->gameObject()), Cream), 0.5);
    EXPECT_GT(Share(Bounds(loading->btnStart->gameObject()), Mint), 0.5);

    loading->btnStart->Click();
    StepFrames(25);
    Render("loading");
    EXPECT_GT(Share(Bounds(loading->process->image_process->gameObject()), Gold), 0.6);

    StepSeconds(2);
    auto* start = Live<StartView>("StartView");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(IsOpen("StartView"));
    Render("start");
    EXPECT_GT(Share(Bounds(start->FindElement("btnStartGame")), Gold), 0.5);
    EXPECT_GT(Share(Bounds(start->FindElement("lblTitle")), Coral), 0.05);

    start->FindComponet<Engine::Button>("btnLevel")->Click();
    StepSeconds(1.2f);
    auto* levels = Live<LevelView>("LevelView");
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(IsOpen("LevelView"));
    Render("levels");
    auto* row = levels->List()->GetShownItemByItemIndex(0)->GetComponent<GroupItem>();
    auto* open = dynamic_cast<LevelItem*>(row->mItemList[0].Get());
    EXPECT_GT(Share(Bounds(open->gameObject()), Sky), 0.3);
    auto* uncrowned = dynamic_cast<LevelItem*>(levels->List()->GetShownItemByItemIndex(1)->GetComponent<GroupItem>()->mItemList[1].Get());
    ASSERT_EQ(uncrowned->ShownCrowns(), 0);  // level 5: open, not passed
    EXPECT_GT(Share(Bounds(open->groupCrown.Get()), Gold), 0.03);
    EXPECT_LT(Share(Bounds(uncrowned->groupCrown.Get()), Gold), 0.005) << "empty crown slots are not gold";
    auto* locked = dynamic_cast<LevelItem*>(levels->List()->GetShownItemByItemIndex(2)->GetComponent<GroupItem>()->mItemList[0].Get());
    ASSERT_TRUE(locked->ShowsLocked());
    EXPECT_GT(Share(Bounds(locked->picLock->gameObject()), Steel), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Phones, StartScreensShots, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
