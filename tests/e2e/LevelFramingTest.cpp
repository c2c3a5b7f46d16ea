// Every level on every supported screen, in the real game scene with the banner shown:
// the level's pieces (obstacles, cups, stands, spouts, as the camera puts them on the
// screen) stay clear of the play view's HUD (its buttons, the level and gold panels,
// the ink bar) and of the banner, so no button covers a cup and no cup sits under the
// ad.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsTestSupport.h"
#include "game/core/GameScene.h"
#include "game/level/MapElement.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/PlayView.h"
#include "game/ui/UIManager.h"
#include "support/FrameShot.h"

namespace {

using namespace Game;
using Engine::Rect;

using TestSupport::Describe;
using TestSupport::ScreenSize;

class LevelFraming : public AdsTest::AdsFixture, public ::testing::WithParamInterface<std::tuple<ScreenSize, int>> {
protected:
    static constexpr const char* Settings = R"({"ads": {"appKey": "3fa0e19b", "fillRate": 1, "loadDelaySeconds": 0.3}})";

    LevelFraming() : savedRoot(Engine::Resources::Root()) {
        Engine::Settings::LoadFromText(Settings);
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::Template::ClearCache();
        const ScreenSize size = std::get<0>(GetParam());
        EXPECT_TRUE(Engine::Display::Init(true, size.width, size.height));
        Engine::Input::SetScreenSize(size.width, size.height);
    }
    ~LevelFraming() override {
        if (UIManager::HasInstance()) UIManager::Instance()->CloseAll();
        scene.UnloadAll(false);
        Engine::Display::Shutdown();
        Engine::Resources::SetRoot(savedRoot);
    }
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(std::ceil(seconds * 60.0f)) + 1); }

    // A world box on the screen (pixels, y up) through the game camera.
    static Rect OnScreen(const Engine::Camera& camera, const Rect& world) {
        const Engine::Vector3 a = camera.WorldToScreenPoint({world.x, world.y, 0});
        const Engine::Vector3 b = camera.WorldToScreenPoint({world.x + world.width, world.y + world.height, 0});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }

    std::filesystem::path savedRoot;
};

TEST_P(LevelFraming, LevelPiecesStayClearOfTheHudAndTheBanner) {
    const auto [size, level] = GetParam();
    BuildGameScene(scene, level);
    StepSeconds(1.5f);  // the level is in, the banner loaded with the first level change
    auto* play = dynamic_cast<PlayView*>(MediatorMgr::Instance().GetMediator("PlayView"));
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsOpened);
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);

    // The HUD: every button the player can see, and the panels along the top.
    std::vector<std::pair<std::string, Rect>> hud;
    for (Engine::Button* button : play->gameObject()->GetComponentsInChildren<Engine::Button>()) {
        hud.emplace_back(button->gameObject()->Name(), dynamic_cast<Engine::RectTransform*>(button->transform())->WorldBounds());
    }
    for (const char* panel : {"picLevelBg", "picGoldBg", "GroupInk"}) {
        Engine::GameObject* go = play->FindElement(panel);
        ASSERT_NE(go, nullptr) << panel;
        if (go->ActiveInHierarchy()) hud.emplace_back(panel, dynamic_cast<Engine::RectTransform*>(go->transform())->WorldBounds());
    }
    ASSERT_GE(hud.size(), 5u);
    const Rect banner = network->bannerScreenRect(size.width, size.height);
    EXPECT_GT(banner.height, 0) << "the banner shows in a level";
    if (banner.height > 0) hud.emplace_back("banner", banner);

    std::vector<MapElement*> maps = scene.FindObjectsOfType<MapElement>();
    ASSERT_EQ(maps.size(), 1u);
    int pieces = 0;
    for (Engine::SpriteRenderer* art : maps[0]->gameObject()->GetComponentsInChildren<Engine::SpriteRenderer>()) {
        const auto bounds = art->Bounds();
        if (!bounds || bounds->width <= 0 || bounds->height <= 0) continue;
        ++pieces;
        const Rect piece = OnScreen(*camera, *bounds);
        const std::string name = art->transform()->Parent() ? art->transform()->Parent()->gameObject()->Name() + "/" + art->gameObject()->Name()
                                                              : art->gameObject()->Name();
        EXPECT_TRUE(piece.x >= 0 && piece.x + piece.width <= size.width && piece.y >= 0 && piece.y + piece.height <= size.height)
            << name << " " << Describe(piece) << " leaves the screen";
        for (const auto& [hudName, rect] : hud) {
            EXPECT_FALSE(piece.Overlaps(rect)) << name << " " << Describe(piece) << " meets " << hudName << " " << Describe(rect);
        }
    }
    EXPECT_GT(pieces, 2);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLevelEveryScreen, LevelFraming,
    ::testing::Combine(::testing::Values(ScreenSize{720, 1280}, ScreenSize{1080, 1920}, ScreenSize{1080, 2400},
                                         ScreenSize{1440, 3200}, ScreenSize{1536, 2048}),
                       ::testing::Range(1, 13)),
    [](const auto& info) {
        const ScreenSize s = std::get<0>(info.param);
        return std::to_string(s.width) + "x" + std::to_string(s.height) + "_level" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
