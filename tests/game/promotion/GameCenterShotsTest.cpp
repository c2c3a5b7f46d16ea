// The promotion entry as a player sees it, on two phone screens: the start menu with the
// logo (its invite bubble out and a badge of three invites), the trophy and the treasure
// box waiting to be opened; then the desktop game-center screen the logo opens, on its
// box tab. Each is kept as a screenshot (screenshots/promotion/<screen>-<W>x<H>.png
// beside the game binary) and checked for the colours that must be there: the coral game
// pad, the gold cup and box bands, the red badge, the cream card and the gold draw button.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/net/Network.h"
#include "engine/platform/DesktopGameCenter.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GameContext.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/GameCenterActivity.h"
#include "game/promotion/GameCenterContainer.h"
#include "game/promotion/LogoButtonController.h"
#include "game/promotion/PromotionStartup.h"
#include "game/promotion/TreasureBoxController.h"
#include "game/ui/StartScreensFixture.h"
#include "game/ui/StartView.h"
#include "support/FrameShot.h"

namespace {

using namespace Game;
using Engine::Rect;
using Tools = PlayerPrefsTools;

bool Coral(const std::uint8_t* p) { return p[0] > 215 && p[1] > 85 && p[1] < 140 && p[2] > 85 && p[2] < 140; }
bool Gold(const std::uint8_t* p) { return p[0] > 235 && p[1] > 180 && p[1] < 215 && p[2] < 90; }
bool BadgeRed(const std::uint8_t* p) { return p[0] > 210 && p[1] < 90 && p[2] < 90; }
bool Cream(const std::uint8_t* p) { return p[0] > 245 && p[1] > 240 && p[2] > 225; }

class GameCenterShots : public StartScreens::Fixture, public ::testing::WithParamInterface<TestSupport::ScreenSize> {
protected:
    void SetUp() override {
        const auto size = GetParam();
        ASSERT_TRUE(MakePhoneScreen(size.width, size.height));
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        GameContext::Current().promotionCacheFolder = dir.path() / "cache";
        scene.CreateGameObject("JavaMessages")->AddComponent<Engine::JavaMessagePump>();
    }
    void TearDown() override {
        while (Engine::JavaBridge::PendingMessages() > 0) Engine::JavaBridge::DeliverMessages();
        Engine::Network::SetReachabilityOverride(std::nullopt);
        Engine::Display::Shutdown();
    }
    void Render(const std::string& name) {
        const auto folder = std::filesystem::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "promotion";
        shot.Render(scene, folder / (name + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);
    }
    static Rect Bounds(Engine::GameObject* go) { return dynamic_cast<Engine::RectTransform*>(go->transform())->WorldBounds(); }
    Engine::GameObject* Entry(const std::string& path) {
        return GameCenterContainer::Instance()->transform()->Find("Layout/Buttons/" + path)->gameObject();
    }
    TestSupport::FrameShot shot;
};

TEST_P(GameCenterShots, TheStartMenuWithTheEntryAndTheGameCenterScreen) {
    std::ofstream(Engine::DesktopPublisherSdk::CloudAttributesFile())
        << R"({"uPz2s8k": 1, "dPkleB6": 0, "GHVeFEC": 5, "y9Ew52": 500, "uHstZrU": 2, "rPjyUz5": 5})";
    Tools::SetData(Tools::ThisTimeInviteNumber, 3);
    Tools::SetData(Tools::RankingScore, 6);  // as the level data writes it when a level is passed
    RegisterData();
    InstallPromotionStartup();
    ASSERT_TRUE(CreatePromotionObjects(scene));
    StepFrames(2);
    ASSERT_TRUE(Open<StartView>("StartView"));
    StepSeconds(0.6f);  // the bubble has zoomed in

    Render("start-entry");
    LogoButtonController* logo = Entry("btnLogo")->GetComponent<LogoButtonController>();
    ASSERT_TRUE(Entry("btnLogo")->ActiveInHierarchy());
    EXPECT_TRUE(logo->hintBubbleTransform->gameObject()->ActiveSelf());
    EXPECT_EQ(logo->msgCount->text(), "3");
    EXPECT_GT(shot.Share(Bounds(Entry("btnLogo")), Coral), 0.08) << "the game pad";
    EXPECT_GT(shot.Share(Bounds(Entry("btnLogo/picBadge")), BadgeRed), 0.3) << "the badge";
    EXPECT_GT(shot.Share(Bounds(Entry("btnTrophy")), Gold), 0.1) << "the cup";
    EXPECT_GT(shot.Share(Bounds(Entry("btnBox")), Gold), 0.08) << "the box's bands";
    EXPECT_EQ(Entry("btnBox")->GetComponent<TreasureBoxController>()->countdownText->text(), "RECEIVE");
    // Every entry button lies inside the screen.
    const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
    for (const char* button : {"btnLogo", "btnTrophy", "btnBox", "btnLogo/picBubble"}) {
        const Rect r = Bounds(Entry(button));
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.width && r.y + r.height <= screen.height)
            << button << " " << TestSupport::Describe(r);
    }
    // Nor does one cover a button of the start menu itself (the menu's "Rate us" once sat
    // under the trophy).
    const Engine::Transform* entry = GameCenterContainer::Instance()->transform();
    for (Engine::Button* menuButton : scene.FindObjectsOfType<Engine::Button>()) {
        if (menuButton->transform()->IsChildOf(entry)) continue;
        const Rect m = Bounds(menuButton->gameObject());
        for (const char* button : {"btnLogo", "btnTrophy", "btnBox"}) {
            EXPECT_FALSE(Bounds(Entry(button)).Overlaps(m))
                << button << " covers " << menuButton->gameObject()->Name() << " " << TestSupport::Describe(m);
        }
    }

    // The logo opens the screen on the invites (three are waiting); the box tab shows the draw.
    Entry("btnLogo")->GetComponent<Engine::Button>()->Click();
    StepSeconds(0.2f);
    auto* activity = scene.Find(Engine::DesktopGameCenter::MessageTarget)->GetComponent<GameCenterActivity>();
    ASSERT_TRUE(activity->IsOpen());
    EXPECT_EQ(activity->Panel()->CurrentTab(), 1);
    activity->Panel()->tabButtons[0]->Click();
    StepFrames(2);
    Render("gamecenter-box");
    GameCenterPanel* panel = activity->Panel();
    EXPECT_GT(shot.Share(Bounds(panel->transform()->Find("Card")->gameObject()), Cream), 0.4);
    EXPECT_GT(shot.Share(Bounds(panel->btnDraw->gameObject()), Gold), 0.5);
    EXPECT_EQ(panel->lblDrawInfo->text(), "Draw for 500 gold\n5 draws left today");
    panel->tabButtons[2]->Click();
    StepFrames(2);
    Render("gamecenter-ranking");
    EXPECT_EQ(panel->lblRanking->text(), "Best level\n6");
}

INSTANTIATE_TEST_SUITE_P(Phones, GameCenterShots,
                         ::testing::Values(TestSupport::ScreenSize{720, 1280}, TestSupport::ScreenSize{1080, 2400}),
                         [](const auto& info) { return std::to_string(info.param.width) + "x" + std::to_string(info.param.height); });

}  // namespace
