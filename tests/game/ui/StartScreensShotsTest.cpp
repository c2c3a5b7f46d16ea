// The screens around the puzzle as a player sees them, on two phone screens: the consent
// page, the loading bar, the start menu with the game's menu pour and the level list
// (some levels passed with crowns, the rest locked). Each is kept as a screenshot in the
// build folder (screenshots/start/<screen>-<W>x<H>.png beside the game binary) and
// checked for the colours that must be there: the cream consent panel with its green
// accept button, the gold bar, the coral title and gold start button, the menu cup's
// flower and water in their own colours (not washed out by the menu's sky), sky-blue
// open levels with gold crowns and grey padlocks on locked ones.
#include <gtest/gtest.h>

#include "support/ErrorLines.h"
#include "support/FrameShot.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "StartScreensFixture.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CameraImage.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/Text.h"
#include "game/core/GameControl.h"
#include "game/core/GameScene.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/liquid/MainCoffeeAni.h"
#include "game/ui/GroupItem.h"
#include "game/ui/LevelItem.h"
#include "game/ui/LevelView.h"
#include "game/ui/LoadingView.h"
#include "game/ui/ProcessItem.h"
#include "game/ui/StartView.h"

namespace {

using namespace Game;
using Engine::Rect;

using TestSupport::ScreenSize;

class StartScreensShots : public StartScreens::Fixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        const ScreenSize size = GetParam();
        ASSERT_TRUE(MakePhoneScreen(size.width, size.height));
    }
    // The game's own menu pour, as the game scene has it.
    MainCoffeeAni* AddMenuPour() {
        auto* control = scene.CreateGameObject("GameControl")->AddComponent<GameControl>();
        Engine::GameObject* pour = CreateMenuPour(scene, *control, nullptr);
        return pour ? pour->GetComponent<MainCoffeeAni>() : nullptr;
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
    void ExpectTheMenuPourInFullColour(StartView& start, MainCoffeeAni& pour);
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

struct Rgb {
    int r, g, b;
};
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// Screen pixel at (x, y), y up.
Rgb ScreenPixel(const SDL_Surface* frame, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(frame->pixels) + (frame->h - 1 - y) * frame->pitch + x * 4;
    return {p[0], p[1], p[2]};
}
// A picture's own pixel (RGBA32, rows top to bottom).
Rgb PicturePixel(const SDL_Surface* picture, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
    return {p[0], p[1], p[2]};
}
int Distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }
// Saturation of the HSV model, 0..1.
double Saturation(Rgb c) {
    const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
    return high == 0 ? 0.0 : static_cast<double>(high - low) / high;
}

// The start menu's cup, drawn by the pour's camera inside "MenuPour": the flower's heart
// shows the flower picture's own colour (a washed-out flower is blended with the sky
// behind it), its petals are white, and the poured water in the cup is the chosen water
// colour at full saturation.
void StartScreensShots::ExpectTheMenuPourInFullColour(StartView& start, MainCoffeeAni& pour) {
    SDL_Surface* frame = shot.Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(start.MenuPourPicture(), nullptr);
    ASSERT_TRUE(start.MenuPourPicture()->gameObject()->ActiveInHierarchy()) << "the pour is shown in the menu";
    EXPECT_FALSE(start.FindElement("picMenuCup")->ActiveSelf()) << "the still cup gives way to the pour";
    Engine::Camera* camera = start.MenuPourPicture()->camera.Get();
    ASSERT_NE(camera, nullptr);
    const Rect area = Bounds(start.MenuPourPicture()->gameObject());
    auto onScreen = [&](Engine::Vector3 world) {
        const Engine::Vector3 p = camera->WorldToScreenPoint(world);
        EXPECT_TRUE(p.x >= area.x && p.x < area.x + area.width && p.y >= area.y && p.y < area.y + area.height)
            << "inside MenuPour: " << p.x << ", " << p.y;
        return std::pair<int, int>(static_cast<int>(p.x), static_cast<int>(p.y));
    };

    // The flower's heart: the middle of the picture, on screen and in the picture itself.
    Engine::SpriteRenderer* flower = pour.picFlowerIcon.Get();
    ASSERT_TRUE(flower && flower->sprite);
    const SDL_Surface* picture = flower->sprite->GetTexture()->Pixels();
    ASSERT_NE(picture, nullptr);
    const Rgb own = PicturePixel(picture, picture->w / 2, picture->h / 2);
    const auto [hx, hy] = onScreen(flower->transform()->Position());
    const Rgb heart = ScreenPixel(frame, hx, hy);
    EXPECT_LE(Distance(heart, own), 16) << "the flower's heart " << heart << " against the picture's " << own;
    EXPECT_GT(Saturation(heart), 0.6) << heart;
    // A petal: beside the heart, a third of the flower's width out.
    const auto bounds = flower->Bounds();
    ASSERT_TRUE(bounds.has_value());
    const auto [px, py] = onScreen(flower->transform()->Position() + Engine::Vector3(bounds->width / 3, 0, 0));
    const Rgb petal = ScreenPixel(frame, px, py);
    EXPECT_GT(std::min({petal.r, petal.g, petal.b}), 235) << "a white petal, not the sky's blue: " << petal;

    // The water poured into the cup, a little above its floor.
    Engine::Transform* cup = pour.transform()->Find("cup/pic");
    ASSERT_NE(cup, nullptr);
    const auto cupBounds = cup->GetComponent<Engine::SpriteRenderer>()->Bounds();
    ASSERT_TRUE(cupBounds.has_value());
    const auto [wx, wy] = onScreen({cupBounds->x + cupBounds->width / 2, cupBounds->y + cupBounds->height * 0.3f, 0});
    const Rgb water = ScreenPixel(frame, wx, wy);
    const auto items = DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    const Engine::Color chosen = CommonTools::HexToColor(items->GetSelectData(ItemTempType::Water)->Data().Icon());
    const Rgb expected{Engine::Color::ToByte(chosen.r), Engine::Color::ToByte(chosen.g), Engine::Color::ToByte(chosen.b)};
    EXPECT_LE(Distance(water, expected), 24) << "the water " << water << " against the chosen colour " << expected;
    EXPECT_GT(Saturation(water), 0.6) << water;
}

TEST_P(StartScreensShots, ConsentLoadingStartMenuAndLevelList) {
    // Four levels passed: crowns on them, the fifth open, the rest locked.
    for (int id = 1; id <= 4; ++id) PlayerPrefsTools::SetData(PlayerPrefsTools::LevelCrownCountKey(id), id % 3 + 1);
    PlayerPrefsTools::SetData(PlayerPrefsTools::MaxUnLockLevel, 4);
    RegisterData();
    Engine::Settings::Set("publisher.isEurope", true);
    MainCoffeeAni* pour = AddMenuPour();
    ASSERT_NE(pour, nullptr);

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
    ExpectTheMenuPourInFullColour(*start, *pour);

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

// The start menu's template is broken: the loading screen stays, the apology in red
// where the bar was.
bool Rose(const std::uint8_t* p) { return p[0] > 195 && p[0] < 235 && p[1] > 75 && p[1] < 110 && p[2] > 85 && p[2] < 120; }

TEST_P(StartScreensShots, ABrokenStartMenuLeavesTheLoadingScreenWithItsApology) {
    RegisterData();
    WriteResource("Prefabs/UI/StartView.json", R"({"name": "StartView", "children": [)");
    TestSupport::ExpectErrorLine("Template Prefabs/UI/StartView is not a valid JSON object");
    TestSupport::ExpectErrorLines("LoadingView: the start view could not be opened", 1);
    LoadingView* loading = LoadingView::CreateInScene()->GetComponent<LoadingView>();
    StepSeconds(3);
    ASSERT_TRUE(loading->StartFailed());
    Render("start-failed");
    ASSERT_NE(loading->lblError, nullptr);
    EXPECT_GT(Share(Bounds(loading->lblError->gameObject()), Rose), 0.02) << "the apology is on the screen";
    EXPECT_GT(Share(Bounds(loading->transform()->Find("Title/lblTitle")->gameObject()), Coral), 0.05) << "on the loading screen";
}

INSTANTIATE_TEST_SUITE_P(Phones, StartScreensShots, ::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
