// Shared by the shop tests: a scene with the root canvas on a headless phone screen,
// the shipped templates and pictures beside config tables written for the test, a
// fresh preference store and data folder (analytics.jsonl lands there through the
// desktop publisher SDK), the data modules, a wallet, and helpers to open the shop,
// find its cells and tap them with a real touch.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameManager.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/ShopDataModule.h"
#include "game/data/DataFixtures.h"
#include "game/ui/GroupItem.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/ShopItemBase.h"
#include "game/ui/ShopView.h"
#include "game/ui/UIManager.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

namespace ShopTest {

using DataFixtures::Cells;

// Flowers: 101 (default), 102, 103 sold. Water: 201 (default), 202 to 205 sold. Pens:
// 301 (default), 302 to 308 sold: seven pens, three rows.
inline std::vector<Cells> ItemRows() {
    std::vector<Cells> rows = {
        {"101", "daisy", "0", "Daisy", "Flower_Daisy", "1"},  {"102", "tulip", "0", "Tulip", "Flower_Tulip", "0"},
        {"103", "rose", "0", "Rose", "Flower_Rose", "0"},     {"201", "blue", "1", "Blue", "3DA5F5FF", "1"},
        {"202", "pink", "1", "Pink", "FF7EB6FF", "0"},        {"203", "green", "1", "Green", "4CD97BFF", "0"},
        {"204", "violet", "1", "Violet", "A06CF0FF", "0"},    {"205", "orange", "1", "Orange", "FF9A3CFF", "0"},
        {"301", "pencil", "2", "Pencil", "Pen_Pencil", "1"},  {"401", "spin", "4", "Spin", "Wheel_Spin", "1"},
    };
    const char* pens[] = {"Pen_Crayon", "Pen_Brush", "Pen_Quill", "Pen_Marker", "Pen_Wand", "Pen_Pencil", "Pen_Brush"};
    for (int i = 0; i < 7; ++i) rows.push_back({std::to_string(302 + i), "pen", "2", "Pen", pens[i], "0"});
    return rows;
}

// Entry ID = item ID; prices rise by 100 within a kind, starting at 200.
inline std::vector<Cells> ShopRows() {
    std::vector<Cells> rows;
    auto add = [&rows](int item, int price) {
        rows.push_back({std::to_string(item), std::to_string(item), "1", std::to_string(price)});
    };
    for (int i = 0; i < 4; ++i) add(202 + i, 200 + 100 * i);
    for (int i = 0; i < 2; ++i) add(102 + i, 200 + 100 * i);
    for (int i = 0; i < 7; ++i) add(302 + i, 200 + 100 * i);
    return rows;
}

inline std::vector<Cells> LevelRows() { return {{"1", "1", "1", "0", "10", "1,200;2,100;3,60", "0"}}; }

// A temporary resource root: the shipped templates, pictures, fonts and sounds (linked),
// with tables of the test's own (or the shipped tables when both lists are empty).
// Also a data folder with its preference store.
class ShopData {
public:
    ShopData(const std::vector<Cells>& items, const std::vector<Cells>& shop) : previousRoot(Engine::Resources::Root()) {
        namespace fs = std::filesystem;
        fs::create_directories(root());
        const fs::path shipped = INKBLOOM_TEST_RESOURCE_ROOT;
        for (const char* folder : {"Prefabs", "Texture", "Fonts", "Music", "Json"}) {
            if (fs::exists(shipped / folder)) fs::create_directory_symlink(shipped / folder, root() / folder);
        }
        if (items.empty() && shop.empty()) {
            // The game's own tables.
            fs::create_directory_symlink(shipped / "Pack", root() / "Pack");
        } else {
            DataFixtures::WriteTable(root(), "Level_Item", LevelRows());
            DataFixtures::WriteTable(root(), "ItemTemp_Award", items);
            DataFixtures::WriteTable(root(), "Shop_Shop", shop);
            DataFixtures::WriteTable(root(), "Turntable_Award", {});
        }
        Engine::Resources::SetRoot(root());
        Engine::DataPaths::SetUserDataDir(userData());
        fs::create_directories(userData());
        EXPECT_TRUE(Engine::PlayerPrefs::Open(userData() / "prefs.sqlite"));
    }
    ~ShopData() {
        Engine::PlayerPrefs::Close();
        Engine::DataPaths::SetUserDataDir({});
        Engine::Resources::SetRoot(previousRoot);
    }
    ShopData(const ShopData&) = delete;
    ShopData& operator=(const ShopData&) = delete;

    std::filesystem::path root() const { return dir.path() / "assets"; }
    std::filesystem::path userData() const { return dir.path() / "data"; }
    // Closes and opens the store again, as a new start of the game does.
    void ReopenPrefs() {
        Engine::PlayerPrefs::Close();
        EXPECT_TRUE(Engine::PlayerPrefs::Open(userData() / "prefs.sqlite"));
    }

private:
    TempDir dir{"inkbloom-shop"};
    std::filesystem::path previousRoot;
};

// "type:event" of every line of analytics.jsonl.
inline std::vector<std::string> AnalyticsSummary() {
    std::vector<std::string> out;
    std::ifstream in(Engine::DesktopPublisherSdk::AnalyticsFile());
    std::string line;
    while (std::getline(in, line)) {
        const auto parsed = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
        if (!parsed.is_discarded()) out.push_back(parsed.value("type", "?") + ":" + parsed.value("event", "?"));
    }
    return out;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ShopFixture : public TestSupport::SceneFixture {
protected:
    explicit ShopFixture(int width = 720, int height = 1280, std::vector<Cells> items = ItemRows(),
                         std::vector<Cells> shop = ShopRows())
        : data(items, shop) {
        Engine::Log::SetEchoToStderr(false);
        EXPECT_TRUE(Engine::Display::Init(true, width, height));
        Engine::Input::Reset();
        Engine::Input::SetScreenSize(width, height);
        Engine::JavaBridge::Set(nullptr);  // a fresh desktop bridge writing into this data folder
        Engine::Template::ClearCache();
        Game::GameApp::AdaptScreen(width, height);
        Game::DataModuleManager::Instance().RegisterDataModule();
        Game::UIManager::CreateRootCanvas(scene);
        Game::UIManager::Instance()->RegisterType();
    }
    ~ShopFixture() override {
        scene.UnloadAll(false);
        Engine::JavaBridge::Set(nullptr);
        Engine::Input::Reset();
        Engine::Display::Shutdown();
        Engine::Log::SetEchoToStderr(true);
    }

    void SetGold(int gold) { Game::GameManager::Instance().DoConsume(Game::ItemType::Gold, gold, true); }
    static int Gold() { return Game::GameManager::Instance().Gold(); }

    Game::ShopView* OpenShop() {
        auto* view = dynamic_cast<Game::ShopView*>(Game::UIManager::Instance()->OpenUI("ShopView", Game::GameConfigs::ResourcesPath_UI));
        EXPECT_NE(view, nullptr);
        StepFrames(2);
        return view;
    }
    static std::shared_ptr<Game::ItemTempDataModule> Items() {
        return Game::DataModuleManager::Instance().GetDataModule<Game::ItemTempDataModule>();
    }

    // The cell on screen that shows the item, or nullptr.
    static Game::ShopItemBase* CellOf(Game::ShopView& view, int itemId) {
        for (auto type : {Game::ShopView::ListType::Water, Game::ShopView::ListType::Flower, Game::ShopView::ListType::Pen}) {
            Engine::LoopListView* list = view.List(type);
            if (!list) continue;
            for (int i = 0; i < list->ShownItemCount(); ++i) {
                Engine::LoopListViewItem* row = list->GetShownItemByIndex(i);
                for (auto* cell : row->gameObject()->GetComponentsInChildren<Game::ShopItemBase>(true)) {
                    if (cell->gameObject()->ActiveSelf() && cell->itemData && cell->itemData->Data().ID() == itemId) return cell;
                }
            }
        }
        return nullptr;
    }
    static std::string Label(const Game::ShopItemBase& cell) { return cell.lblMoney ? cell.lblMoney->text() : "<no label>"; }
    static bool MarkShown(const Game::ShopItemBase& cell) { return cell.picSelect && cell.picSelect->gameObject()->ActiveSelf(); }
    static bool OverlayShown(const Game::ShopItemBase& cell) { return cell.picMask && cell.picMask->ActiveSelf(); }

    static Engine::Rect ScreenRect(Engine::Component& c) {
        return dynamic_cast<Engine::RectTransform*>(c.transform())->WorldBounds();
    }
    // A real touch: down, up, one more frame.
    void Tap(Engine::Vector2 at) {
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
    void Tap(Engine::Component& c) {
        const Engine::Rect r = ScreenRect(c);
        Tap(Engine::Vector2{r.x + r.width / 2, r.y + r.height / 2});
    }
    // A purchase shows the reward box over everything; the player taps OK.
    void BuyAndDismiss(Game::ShopItemBase& cell) {
        Tap(cell);
        Game::RewardBoxView* box = Game::RewardBoxView::Instance();
        if (box && box->gameObject()->ActiveInHierarchy() && box->btnOk) Tap(*box->btnOk);
    }
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(std::ceil(seconds * 60.0f)) + 1); }

    ShopData data;
};

}  // namespace ShopTest
