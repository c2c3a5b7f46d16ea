// The shop in the real game scene, driven by touches on a headless phone screen: from
// the start menu into the shop, a purchase refused for want of gold, gold from a real
// rewarded video of the local test ad network, one water colour, one flower and one pen
// bought and put in use, and each kind's default (the first cell, free) chosen again
// after switching away. The stored keys and the analytics lines written to
// analytics.jsonl in the data folder are checked; then the game binary is started again
// on the same data folder (a new process) and the chosen colour is what pours in the
// next level, while a fresh player's level pours in the default blue.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/render/Display.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsTestSupport.h"
#include "game/core/GameApp.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/core/GameScene.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/level/FlowerInfo.h"
#include "game/level/MapElement.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/PlayView.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/ShopItemBase.h"
#include "game/ui/ShopView.h"
#include "game/ui/TipsView.h"
#include "game/ui/LoadMask.h"
#include "game/ui/WorldCover.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/ui/Image.h"
#include "support/GameProcess.h"
#include "game/ui/UIManager.h"

namespace {

using namespace Game;
using ListType = ShopView::ListType;

constexpr int kWidth = 720, kHeight = 1280;

class ShopEndToEnd : public AdsTest::AdsFixture {
protected:
    static constexpr const char* Settings = R"({"ads": {"appKey": "3fa0e19b", "fillRate": 1, "loadDelaySeconds": 0.3,
        "videoSeconds": 1, "interstitialSeconds": 1, "retryDelaySeconds": 1}})";

    ShopEndToEnd() : savedRoot(Engine::Resources::Root()) {
        Engine::Settings::LoadFromText(Settings);
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        Engine::Template::ClearCache();
        EXPECT_TRUE(Engine::Display::Init(true, kWidth, kHeight));
        Engine::Input::SetScreenSize(kWidth, kHeight);
    }
    ~ShopEndToEnd() override {
        EndScene();
        Engine::Display::Shutdown();
        Engine::Resources::SetRoot(savedRoot);
    }
    // The scene goes away as at the end of a run, the views closed first.
    void EndScene() {
        if (UIManager::HasInstance()) UIManager::Instance()->CloseAll();
        scene.UnloadAll(false);
    }

    void StepSeconds(float seconds) { StepFrames(static_cast<int>(std::ceil(seconds * 60.0f)) + 1); }
    void Tap(Engine::Component& c) {
        const Engine::Rect r = dynamic_cast<Engine::RectTransform*>(c.transform())->WorldBounds();
        const Engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        using Engine::Input;
        using Engine::PointerAction;
        Input::BeginFrame();
        Input::SimulateMouse(PointerAction::Down, at);
        StepFrames(1);
        Input::BeginFrame();
        Input::SimulateMouse(PointerAction::Up, at);
        StepFrames(1);
        Input::BeginFrame();
        StepFrames(1);
    }
    template <class T>
    T* View(const char* name) {
        return dynamic_cast<T*>(MediatorMgr::Instance().GetMediator(name));
    }
    ShopItemBase* CellOf(ShopView& view, int itemId) {
        Engine::LoopListView* list = view.List(view.ShownList());
        for (int i = 0; list && i < list->ShownItemCount(); ++i) {
            for (auto* cell : list->GetShownItemByIndex(i)->gameObject()->GetComponentsInChildren<ShopItemBase>()) {
                if (cell->itemData && cell->itemData->Data().ID() == itemId) return cell;
            }
        }
        ADD_FAILURE() << "no cell on screen for item " << itemId;
        return nullptr;
    }
    void DismissRewardBox() {
        RewardBoxView* box = RewardBoxView::Instance();
        ASSERT_NE(box, nullptr) << "a purchase shows the reward box";
        ASSERT_TRUE(box->gameObject()->ActiveInHierarchy());
        Tap(*box->btnOk);
        EXPECT_FALSE(box->gameObject()->ActiveInHierarchy());
    }

    // Boots the game scene, goes to the start menu and from there into the shop.
    ShopView* EnterShop() {
        BuildGameScene(scene, 1);
        StepSeconds(1.5f);  // the first level is loaded behind the fade
        UIManager::Instance()->CloseAll();
        EXPECT_NE(UIManager::Instance()->OpenUI("StartView", GameConfigs::ResourcesPath_UI), nullptr);
        StepFrames(2);
        auto* shopButton = View<UIMediator>("StartView")->FindComponet<Engine::Button>("btnShop");
        EXPECT_NE(shopButton, nullptr);
        if (!shopButton) return nullptr;
        Tap(*shopButton);
        StepSeconds(0.9f);  // fade to black, change, fade out
        auto* shop = View<ShopView>("ShopView");
        EXPECT_TRUE(shop && shop->IsOpened);
        return shop;
    }

    // Buys and uses one item of a kind with real touches on its tab and its cell.
    void BuyAndUse(ShopView& shop, Engine::Button& tab, int itemId) {
        Tap(tab);
        ShopItemBase* cell = CellOf(shop, itemId);
        ASSERT_NE(cell, nullptr);
        Tap(*cell);
        DismissRewardBox();
        cell = CellOf(shop, itemId);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->lblMoney->text(), "Use");
        Tap(*cell);
        EXPECT_EQ(CellOf(shop, itemId)->lblMoney->text(), "");
    }

    std::filesystem::path savedRoot;
};

// Lines of analytics.jsonl as "type:event".
std::vector<std::string> Summary(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.value("type", "?") + ":" + l.value("event", "?"));
    return out;
}

// Whether `wanted` appears in `lines` in this order (other lines may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    auto at = lines.begin();
    for (const auto& w : wanted) {
        at = std::find(at, lines.end(), w);
        if (at == lines.end()) return ::testing::AssertionFailure() << "missing (in order): " << w;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ShopEndToEnd, BuysAndUsesOneItemOfEachKindAndReportsIt) {
    ShopView* shop = EnterShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(GameManager::Instance().Gold(), GameConfigs::Gold_Normal) << "a new player's gold";

    // 100 gold does not buy a 200-gold colour.
    Tap(*CellOf(*shop, 202));
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "Not enough gold coins!");
    EXPECT_FALSE(CellOf(*shop, 202)->itemData->IsHave());

    // Five videos of the test ad network: 100 + 5 x 200 = 1100 gold.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("video " + std::to_string(i + 1));
        StepSeconds(1.0f);  // the next video loads
        const int before = GameManager::Instance().Gold();
        Tap(*shop->btnGetGold);
        StepSeconds(2.5f);  // plays, pays, closes
        EXPECT_EQ(GameManager::Instance().Gold(), before + GameConfigs::Video_GetGold);
    }
    EXPECT_EQ(shop->lblGoldValue->text(), "1100");

    BuyAndUse(*shop, *shop->btnWater, 202);   // 200
    BuyAndUse(*shop, *shop->btnFlower, 102);  // 300
    BuyAndUse(*shop, *shop->btnPen, 302);     // 400
    EXPECT_EQ(GameManager::Instance().Gold(), 200);

    // The liquid already has the new colour.
    auto* control = GameControl::Instance();
    ASSERT_NE(control->metaballPlane.Get(), nullptr);
    const Engine::Color liquid = control->metaballPlane->material->GetColor("_Color");
    const Engine::Color pink = CommonTools::HexToColor("FF7EB6FF");
    EXPECT_NEAR(liquid.r, pink.r, 1e-3f);
    EXPECT_NEAR(liquid.g, pink.g, 1e-3f);
    EXPECT_NEAR(liquid.b, pink.b, 1e-3f);

    // Home, then the next level: the chosen flower grows in the cup, the chosen pen
    // follows the finger.
    Tap(*shop->btnHome);
    StepSeconds(0.9f);
    EXPECT_FALSE(shop->IsOpened);
    auto* start = View<UIMediator>("StartView");
    ASSERT_TRUE(start && start->IsOpened);
    Tap(*start->FindComponet<Engine::Button>("btnStartGame"));
    StepSeconds(1.5f);
    MapElement* map = control->CurMap();
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(map->flowers.empty());
    for (const auto& flower : map->flowers) {
        ASSERT_TRUE(flower && flower->picFlowerIcon && flower->picFlowerIcon->sprite);
        EXPECT_NE(flower->picFlowerIcon->sprite->Name().find("Flower_Tulip"), std::string::npos)
            << flower->picFlowerIcon->sprite->Name();
    }
    auto* play = View<PlayView>("PlayView");
    ASSERT_TRUE(play && play->IsOpened);
    ASSERT_TRUE(play->picPen && play->picPen->sprite);
    EXPECT_NE(play->picPen->sprite->Name().find("Pen_Crayon"), std::string::npos) << play->picPen->sprite->Name();

    // What a later start reads back from the store.
    Engine::PlayerPrefs::Close();
    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path() / "prefs.sqlite"));
    EXPECT_EQ(store.GetInt("Player_Select_Water_ID_", -1), 202);
    EXPECT_EQ(store.GetInt("Player_Select_Flower_ID_", -1), 102);
    EXPECT_EQ(store.GetInt("Player_Select_Pen_ID_", -1), 302);
    for (int id : {202, 102, 302}) EXPECT_EQ(store.GetInt("Player_IsHave_" + std::to_string(id), -1), 1) << id;
    for (int id : {203, 103, 303}) EXPECT_EQ(store.GetInt("Player_IsHave_" + std::to_string(id), -1), 0) << id;
    EXPECT_EQ(store.GetInt("Player_Gold_", -1), 200);
    store.Close();
    Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");

    const auto lines = Summary(AnalyticsLines());
    EXPECT_TRUE(InOrder(lines, {"logByFlurry:Video_GoldClickCount", "logClick:AD_gold_click",
                                "logByFlurry:Video_GoldSucceedCount", "logClick:AD_gold_succeed"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "logClick:AD_gold_succeed"), 5);
    EXPECT_TRUE(InOrder(lines, {"logByFlurry:Buy_Water", "logClick:Buy_water", "logByFlurry:Used_Water",
                                "logClick:Switch_water", "logByFlurry:Buy_Flower", "logClick:Buy_flower",
                                "logByFlurry:Used_Flower", "logClick:Switch_flower", "logByFlurry:Buy_Pen",
                                "logClick:Buy_pen", "logByFlurry:Used_Pen", "logClick:Switch_pen"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "logByFlurry:Buy_Water"), 1) << "the refused purchase is not reported";
    // Every line is a complete record.
    for (const auto& l : AnalyticsLines()) EXPECT_TRUE(l.contains("time") && l.contains("parameters")) << l.dump();
}

// The defaults are listed first, owned and free: after switching to a bought item, a tap
// on the default puts it back in use, as on a fresh install, for no gold.
TEST_F(ShopEndToEnd, EachKindsDefaultComesFirstAndCanBeChosenAgain) {
    ShopView* shop = EnterShop();
    ASSERT_NE(shop, nullptr);
    GameManager::Instance().DoConsume(ItemType::Gold, 2000, true);
    struct Kind {
        Engine::Button* tab;
        int normal, bought;
        const char* key;
        const char* used;      // Flurry channel
        const char* switched;  // click channel
        const char* buy;       // Flurry channel
    };
    const Kind kinds[] = {
        {shop->btnWater.Get(), 201, 202, "Player_Select_Water_ID_", "Used_Water", "Switch_water", "Buy_Water"},
        {shop->btnFlower.Get(), 101, 102, "Player_Select_Flower_ID_", "Used_Flower", "Switch_flower", "Buy_Flower"},
        {shop->btnPen.Get(), 301, 302, "Player_Select_Pen_ID_", "Used_Pen", "Switch_pen", "Buy_Pen"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.key);
        Tap(*k.tab);
        Engine::LoopListView* list = shop->List(shop->ShownList());
        ASSERT_TRUE(list && list->ShownItemCount() > 0);
        const auto firstRow = list->GetShownItemByIndex(0)->gameObject()->GetComponentsInChildren<ShopItemBase>();
        ASSERT_FALSE(firstRow.empty());
        ASSERT_TRUE(firstRow.front()->itemData);
        EXPECT_EQ(firstRow.front()->itemData->Data().ID(), k.normal) << "the default is the first cell";
        EXPECT_EQ(firstRow.front()->shopItemData->Data().Price(), 0);
        EXPECT_EQ(firstRow.front()->lblMoney->text(), "") << "in use on a fresh install";
        EXPECT_FALSE(firstRow.front()->picMask->ActiveSelf()) << "owned";

        BuyAndUse(*shop, *k.tab, k.bought);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(k.key, -1), k.bought);
        ShopItemBase* normal = CellOf(*shop, k.normal);
        ASSERT_NE(normal, nullptr);
        EXPECT_EQ(normal->lblMoney->text(), "Use");
        const int gold = GameManager::Instance().Gold();
        Tap(*normal);
        EXPECT_EQ(CellOf(*shop, k.normal)->lblMoney->text(), "");
        EXPECT_TRUE(CellOf(*shop, k.normal)->picSelect->gameObject()->ActiveSelf());
        EXPECT_EQ(CellOf(*shop, k.bought)->lblMoney->text(), "Use");
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(k.key, -1), k.normal);
        EXPECT_EQ(GameManager::Instance().Gold(), gold) << "choosing the default costs nothing";
        EXPECT_FALSE(RewardBoxView::Instance()->gameObject()->ActiveInHierarchy()) << "nothing was bought";
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_IsHave_" + std::to_string(k.normal), -1), 1);
        const auto lines = Summary(AnalyticsLines());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("logByFlurry:") + k.used), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("logClick:") + k.switched), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("logByFlurry:") + k.buy), 1) << "the bought item only";
    }
    EXPECT_EQ(GameManager::Instance().Gold(), 2000 - 200 - 300 - 400);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Gold_", -1), 1100);
    // The liquid is blue again.
    const Engine::Color liquid = GameControl::Instance()->metaballPlane->material->GetColor("_Color");
    const Engine::Color blue = CommonTools::HexToColor("3DA5F5FF");
    EXPECT_NEAR(liquid.r, blue.r, 1e-3f);
    EXPECT_NEAR(liquid.g, blue.g, 1e-3f);
    EXPECT_NEAR(liquid.b, blue.b, 1e-3f);
}

// --- a new process on the same data folder -------------------------------------------

using TestSupport::RunGame;
using TestSupport::RunResult;


// Pixels of a screenshot within `tolerance` (per channel) of a colour, in the rows from
// `top` to `bottom` (counted from the top): the level, without the bars above and below.
int CountNear(const std::filesystem::path& png, Engine::Color colour, int tolerance, int top, int bottom) {
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (!loaded) return -1;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const int want[3] = {static_cast<int>(colour.r * 255 + 0.5f), static_cast<int>(colour.g * 255 + 0.5f),
                         static_cast<int>(colour.b * 255 + 0.5f)};
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, rgba->h); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const std::uint8_t* p = row + x * 4;
            if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
                std::abs(p[2] - want[2]) <= tolerance)
                ++count;
        }
    }
    SDL_FreeSurface(rgba);
    return count;
}

TEST_F(ShopEndToEnd, AChosenWaterColourSurvivesARestartAndPoursInTheNextLevel) {
    ShopView* shop = EnterShop();
    ASSERT_NE(shop, nullptr);
    GameManager::Instance().DoConsume(ItemType::Gold, 1000, true);
    BuyAndUse(*shop, *shop->btnWater, 204);  // Violet
    // This run ends; the data stays.
    EndScene();
    Engine::PlayerPrefs::Close();

    const auto script = TestSupport::WriteHintScript(dir.path(), 1, 80, 2);
    const auto size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const auto chosenShot = dir.path() / "chosen.png";
    const RunResult chosen = RunGame("--headless --size " + size + " --level 1 --frames 360 --script '" + script.string() +
                                     "' --data-dir '" + dir.path().string() + "' --screenshot '" + chosenShot.string() + "'");
    ASSERT_EQ(chosen.code, 0) << chosen.output;
    ASSERT_NE(chosen.output.find("GameState: Flowing"), std::string::npos) << chosen.output;

    TempDir fresh;
    const auto freshShot = fresh.path() / "fresh.png";
    const RunResult baseline = RunGame("--headless --size " + size + " --level 1 --frames 360 --script '" + script.string() +
                                       "' --data-dir '" + fresh.path().string() + "' --screenshot '" + freshShot.string() + "'");
    ASSERT_EQ(baseline.code, 0) << baseline.output;

    // The level between the play view's top bar and the banner, once the cup has filled.
    const int top = kHeight * 220 / 1280, bottom = kHeight * 1170 / 1280;
    const Engine::Color violet = CommonTools::HexToColor("A06CF0FF");
    const Engine::Color blue = CommonTools::HexToColor("3DA5F5FF");
    const int violetChosen = CountNear(chosenShot, violet, 24, top, bottom);
    const int violetFresh = CountNear(freshShot, violet, 24, top, bottom);
    const int blueChosen = CountNear(chosenShot, blue, 24, top, bottom);
    const int blueFresh = CountNear(freshShot, blue, 24, top, bottom);
    // A cup of liquid is a few thousand pixels of one colour or the other.
    EXPECT_GT(violetChosen, 2000) << "the chosen colour pours";
    EXPECT_GT(blueFresh, 2000) << "the default colour for a new player";
    EXPECT_LT(violetFresh, violetChosen / 10);
    EXPECT_LT(blueChosen, blueFresh / 10);

    Engine::PreferenceStore store;
    ASSERT_TRUE(store.Open(dir.path() / "prefs.sqlite"));
    EXPECT_EQ(store.GetInt("Player_Select_Water_ID_", -1), 204) << "the new run kept the choice";
    store.Close();
    Engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");  // for the fixture's teardown
}

// The level is not drawn while an opaque view covers the whole screen: the fade at full
// black and the shop's page. It is drawn again as soon as any of it can show.
TEST_F(ShopEndToEnd, TheLevelIsNotDrawnUnderTheShopOrTheFadeAtFullBlack) {
    BuildGameScene(scene, 1);
    StepSeconds(1.5f);
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const std::uint32_t mask = camera->cullingMask;
    ASSERT_NE(mask, 0u);
    Engine::RenderPipeline::RenderFrame(scene);
    EXPECT_GT(Engine::RenderPipeline::LastFrameStats().renderersDrawn, 2) << "the level is drawn in play";

    UIManager::Instance()->CloseAll();
    ASSERT_NE(UIManager::Instance()->OpenUI("StartView", GameConfigs::ResourcesPath_UI), nullptr);
    StepFrames(2);
    auto* shopButton = View<UIMediator>("StartView")->FindComponet<Engine::Button>("btnShop");
    ASSERT_NE(shopButton, nullptr);
    Tap(*shopButton);
    // Frame by frame through the fade: hidden exactly while it is black, or the shop is up.
    int black = 0, hiddenWhileSeen = 0;
    for (int frame = 0; frame < 60; ++frame) {
        StepFrames(1);
        const LoadMask* fade = LoadMask::Instance();
        ASSERT_NE(fade, nullptr);
        const bool atBlack = fade->isPlay && fade->alpha >= 1.0f;
        const auto* shop = View<ShopView>("ShopView");
        const bool shopUp = shop && shop->IsOpened;
        black += atBlack;
        if (!atBlack && !shopUp) hiddenWhileSeen += camera->cullingMask != mask;
        if (atBlack) {
            EXPECT_EQ(camera->cullingMask, 0u) << "frame " << frame;
        }
    }
    EXPECT_GE(black, 1);
    EXPECT_EQ(hiddenWhileSeen, 0) << "the level is hidden only while it cannot be seen";
    auto* shop = View<ShopView>("ShopView");
    ASSERT_TRUE(shop && shop->IsOpened);
    EXPECT_EQ(camera->cullingMask, 0u) << "nothing of the level shows under the shop's page";
    Engine::RenderPipeline::RenderFrame(scene);
    EXPECT_EQ(Engine::RenderPipeline::LastFrameStats().renderersDrawn, 0);

    // What counts as covering: the page opaque, over every pixel, not faded.
    auto* page = shop->ViewComponent()->GetComponent<Engine::Image>();
    ASSERT_NE(page, nullptr);
    // The page stops at the banner, which covers the band below it.
    const Engine::Rect banner = network->bannerScreenRect(kWidth, kHeight);
    ASSERT_GT(banner.height, 0) << "the banner shows";
    EXPECT_FALSE(WorldCover::CoversScreen(page)) << "without the banner the band below shows the level";
    EXPECT_TRUE(WorldCover::CoversScreen(page, banner));
    page->color.a = 0.95f;
    EXPECT_FALSE(WorldCover::CoversScreen(page, banner)) << "see-through";
    StepFrames(1);
    EXPECT_EQ(camera->cullingMask, mask) << "the level shows through at once";
    page->color.a = 1;
    auto* rect = dynamic_cast<Engine::RectTransform*>(page->transform());
    const Engine::Vector3 scale = rect->LocalScale();
    rect->SetLocalScale({scale.x * 0.9f, scale.y * 0.9f, 1});
    EXPECT_FALSE(WorldCover::CoversScreen(page, banner)) << "smaller than the screen";
    rect->SetLocalScale(scale);
    EXPECT_TRUE(WorldCover::CoversScreen(page, banner));

    UIManager::Instance()->CloseAll();
    StepFrames(1);
    EXPECT_EQ(camera->cullingMask, mask) << "the shop is gone: the world is drawn again";
}

}  // namespace
