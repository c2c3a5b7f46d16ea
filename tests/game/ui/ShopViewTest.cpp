// The shop view over tables written for the test: its three lists and their rows, the
// cells' labels, marks and overlays, buying with gold (and refusing without), selecting
// owned items with their stored keys and the water colour event, the list refresh on
// "Event_SelectItemID" and "Event_GoldChange" and on reopening, the tabs, the video gold,
// home, and a selection surviving a new start of the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameControl.h"
#include "game/data/CommonTools.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/LoadMask.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/ShopFixture.h"
#include "game/ui/TipsView.h"
#include "support/NewRun.h"

namespace {

using namespace Game;
using ShopTest::AnalyticsSummary;
using ShopTest::Contains;
using ListType = ShopView::ListType;

// The tolerance absorbs float rounding but is smaller than one step of an 8-bit channel (1/255,
// about 0.0039), so two hex colours that differ by a single step in one channel still count as
// different.
bool SameColor(Engine::Color a, Engine::Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f &&
           std::abs(a.a - b.a) < 1e-3f;
}

// Everything published on the shop's events while it lives.
class EventLog {
public:
    // The handlers are members with initialisers, so they are complete before this body hands them
    // to the dispatcher. Only events published after this point are recorded, which is why the
    // tests create the log before they open the shop.
    EventLog() {
        auto& d = EventDispatcher::Instance();
        d.AddListenerTrigger(EventNameList::Event_SelectItemID, selectItem);
        d.AddListenerTrigger(EventNameList::Event_SelectWaterColorChange, waterColor);
    }
    // Members are destroyed after this body has run, so both handlers still exist while they are
    // taken off the dispatcher. Without the removal, the dispatcher would outlive a log whose
    // handlers captured its address.
    ~EventLog() {
        auto& d = EventDispatcher::Instance();
        d.RemoveListenerTrigger(EventNameList::Event_SelectItemID, selectItem);
        d.RemoveListenerTrigger(EventNameList::Event_SelectWaterColorChange, waterColor);
    }
    // Both handlers capture this object, so a copy would carry handlers that write into the
    // vectors of the original.
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    std::vector<ItemTempType> kinds;
    std::vector<std::string> colours;

private:
    // The payload is read as an ItemTempType. The test that publishes a list number as an int on
    // this event keeps no EventLog.
    EventHandler selectItem{this, "kind", [this](const EventData& d) { kinds.push_back(d.Get<ItemTempType>()); }};
    EventHandler waterColor{this, "colour", [this](const EventData& d) { colours.push_back(d.Get<std::string>()); }};
};

class ShopViewTest : public ShopTest::ShopFixture {
protected:
    // Switches the tab after opening, because a reused view comes back on the tab it was left on.
    // The frame that follows runs before the caller looks for cells. A view that failed to open is
    // returned as null, for the caller to assert on.
    ShopView* OpenOn(ListType type) {
        ShopView* view = OpenShop();
        if (view) view->OpenList(type);
        StepFrames(1);
        return view;
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer. The failure is recorded and null is returned. Tests look a
    // cell up again after a purchase or refresh, so that they don't depend on the list keeping an
    // item in the same cell.
    ShopItemBase* Cell(ShopView& view, int itemId) {
        ShopItemBase* cell = CellOf(view, itemId);
        EXPECT_NE(cell, nullptr) << "no cell on screen for item " << itemId;
        return cell;
    }
    // The flow controller with a liquid plane, as the game scene has it.
    Engine::MeshQuadRenderer* AddLiquidPlane() {
        auto* plane = scene.CreateGameObject("metaballPlane")->AddComponent<Engine::MeshQuadRenderer>();
        plane->material = Engine::Material::Create("metaballPlane");
        // The plane, with its material, is assigned before the frame below starts the controller.
        // Callers check the colour right after this helper returns, so by then the start must have
        // tinted the plane with the selected water.
        scene.CreateGameObject("GameControl")->AddComponent<GameControl>()->metaballPlane = plane;
        StepFrames(1);  // the controller subscribes when it starts
        return plane;
    }
};

// A row holds three cells, so the row count is the entry count divided by three and rounded up: 4
// waters give 2 rows, 2 flowers give 1 and 7 pens give 3. The default items 201, 101 and 301 are
// not among the entries, so the lists begin at 202, 102 and 302.
TEST_F(ShopViewTest, EachListGetsTheRowsOfItsOwnEntries) {
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->waterListCount, 4);
    EXPECT_EQ(view->flowerListCount, 2);
    EXPECT_EQ(view->penListCount, 7);
    EXPECT_EQ(view->List(ListType::Water)->ItemTotalCount(), 2);
    EXPECT_EQ(view->List(ListType::Flower)->ItemTotalCount(), 1);
    EXPECT_EQ(view->List(ListType::Pen)->ItemTotalCount(), 3);
    // In shop-table order, each list holding only its own kind.
    std::vector<int> pens;
    for (const auto& entry : view->listPenData) pens.push_back(entry->Data().ItemId());
    EXPECT_EQ(pens, (std::vector<int>{302, 303, 304, 305, 306, 307, 308}));
    EXPECT_EQ(view->listWaterData.front()->Data().ItemId(), 202);
    EXPECT_EQ(view->listFlowerData.back()->Data().ItemId(), 103);
}

TEST_F(ShopViewTest, SevenPensFillThreeRowsTheLastWithOnePenAndTwoHiddenCells) {
    ShopView* view = OpenOn(ListType::Pen);
    ASSERT_NE(view, nullptr);
    Engine::LoopListView* list = view->List(ListType::Pen);
    // The list is asked for a shown row, so the last one has to be scrolled into view first. The
    // two frames let the list lay itself out at the new position.
    list->MovePanelToItemIndex(2);
    StepFrames(2);
    Engine::LoopListViewItem* last = list->GetShownItemByItemIndex(2);
    ASSERT_NE(last, nullptr);
    auto* group = last->GetComponent<GroupItem>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->mItemList.size(), 3u);
    auto* first = dynamic_cast<ShopItemBase*>(group->mItemList[0].Get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject()->ActiveSelf());
    // Row 2 starts at index 2 * 3 = 6, the last of the seven pens. Its other two cells would be
    // indices 6 + 1 and 6 + 2, past the end, so they stay in the row but inactive.
    EXPECT_EQ(first->ItemIndex(), 6);
    EXPECT_EQ(first->itemData->Data().ID(), 308);
    EXPECT_FALSE(group->mItemList[1]->gameObject()->ActiveSelf());
    EXPECT_FALSE(group->mItemList[2]->gameObject()->ActiveSelf());
    EXPECT_EQ(list->GetShownItemByItemIndex(3), nullptr) << "no blank row after the last pen";
    EXPECT_EQ(list->ItemTotalCount(), 3);
}

TEST_F(ShopViewTest, PriceLabelIsRedOnlyWhileTheWalletHoldsLess) {
    struct Case {
        int gold;
        bool affordable;
    };
    // Item 203 costs 300.
    for (const Case c : {Case{0, false}, Case{299, false}, Case{300, true}, Case{301, true}, Case{5000, true}}) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        SetGold(c.gold);
        ShopView* view = OpenOn(ListType::Water);
        ShopItemBase* cell = Cell(*view, 203);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(Label(*cell), "300");
        EXPECT_TRUE(SameColor(cell->lblMoney->color, c.affordable ? cell->moneyColor : cell->noMoneyColor));
        EXPECT_TRUE(OverlayShown(*cell));
        EXPECT_FALSE(MarkShown(*cell));
        // Closing lets the next turn open the shop again with the new balance, so the price colour
        // is worked out afresh.
        view->ToCloseMenu();
    }
}

TEST_F(ShopViewTest, APriceEqualToTheBalanceBuysTheItemAndLeavesNoGold) {
    SetGold(300);
    EventLog events;
    ShopView* view = OpenOn(ListType::Water);
    ShopItemBase* cell = Cell(*view, 203);
    ASSERT_NE(cell, nullptr);
    Tap(*cell);

    EXPECT_EQ(Gold(), 0);
    // The fallback of -1 tells a stored zero from a missing key, so this passes only if the
    // emptied wallet was written to the store.
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, -1), 0);
    EXPECT_TRUE(Items()->GetDataByID(203)->IsHave());
    EXPECT_TRUE(PlayerPrefsTools::GetBool(PlayerPrefsTools::PlayerIsHaveKey(203), false));
    // Bought, not in use: "Use" in the owned colour, no overlay, no mark.
    cell = Cell(*view, 203);
    EXPECT_EQ(Label(*cell), ShopItemBase::UseText);
    EXPECT_TRUE(SameColor(cell->lblMoney->color, cell->useColor));
    EXPECT_FALSE(OverlayShown(*cell));
    EXPECT_FALSE(MarkShown(*cell));
    EXPECT_FALSE(Items()->GetDataByID(203)->IsSelect());
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Select_Water_ID, -1), 201) << "buying does not select";
    EXPECT_EQ(view->FindComponet<Engine::Text>("lblGoldValue")->text(), "0");
    // The other prices turned red with the empty wallet.
    EXPECT_TRUE(SameColor(Cell(*view, 202)->lblMoney->color, cell->noMoneyColor));
    // One purchase gives exactly one event on Event_SelectItemID, although nothing was selected:
    // the lists refresh on that event. The colour event belongs to selecting and must stay silent
    // here.
    EXPECT_EQ(events.kinds, (std::vector<ItemTempType>{ItemTempType::Water}));
    EXPECT_TRUE(events.colours.empty());
    const auto lines = AnalyticsSummary();
    EXPECT_TRUE(Contains(lines, "logByFlurry:Buy_Water"));
    EXPECT_TRUE(Contains(lines, "logClick:Buy_water"));
    // The reward box is checked only when one exists, so the purchase itself can be tested without
    // it.
    if (RewardBoxView* box = RewardBoxView::Instance()) {
        EXPECT_TRUE(box->gameObject()->ActiveInHierarchy());
    }
}

TEST_F(ShopViewTest, WithoutEnoughGoldOnlyTheTipAppears) {
    SetGold(299);
    EventLog events;
    ShopView* view = OpenOn(ListType::Water);
    ShopItemBase* cell = Cell(*view, 203);
    ASSERT_NE(cell, nullptr);
    Tap(*cell);

    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_TRUE(TipsView::Instance()->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "Not enough gold coins!");
    EXPECT_EQ(Gold(), 299);
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, -1), 299);
    EXPECT_FALSE(Items()->GetDataByID(203)->IsHave());
    // The fallback is true here, unlike in the purchase test, so the check passes only if the key
    // is really stored as false. A missing key would fail it.
    EXPECT_FALSE(PlayerPrefsTools::GetBool(PlayerPrefsTools::PlayerIsHaveKey(203), true));
    EXPECT_TRUE(events.kinds.empty()) << "nothing is published";
    EXPECT_EQ(Label(*Cell(*view, 203)), "300");
    EXPECT_TRUE(OverlayShown(*Cell(*view, 203)));
    EXPECT_EQ(RewardBoxView::Instance(), nullptr);
    // Searching for the bare prefix covers the Flurry line and the click line of a purchase at
    // once, whatever the kind.
    for (const auto& line : AnalyticsSummary()) EXPECT_EQ(line.find("Buy_"), std::string::npos) << line;
}

// The item named by standard is in use at the start. The test buys and uses first, then second,
// and key is where the store keeps the selected id of that kind. The pen case goes from 305 down
// to 302, so the result cannot depend on ids rising.
struct KindCase {
    ListType list;
    ItemTempType kind;
    int first, second, standard;
    std::string_view key;
    const char* used;    // Flurry channel
    const char* switched;  // click channel
};

class ShopSelectTest : public ShopViewTest, public ::testing::WithParamInterface<KindCase> {};

// A tap on an unowned item buys it and a later tap on the same item puts it in use, so both items
// are tapped twice. The stored key, the item data and the cell's label and mark are checked
// together, because they must agree after a selection.
TEST_P(ShopSelectTest, ABoughtItemShowsUseThenATapPutsItInUseAndTheOneBeforeShowsUse) {
    const KindCase k = GetParam();
    SetGold(10000);
    EventLog events;
    ShopView* view = OpenOn(k.list);
    ASSERT_NE(view, nullptr);
    auto itemOf = [](int id) { return Items()->GetDataByID(id); };

    BuyAndDismiss(*Cell(*view, k.first));  // buy
    EXPECT_EQ(Label(*Cell(*view, k.first)), ShopItemBase::UseText);
    Tap(*Cell(*view, k.first));  // use
    ShopItemBase* first = Cell(*view, k.first);
    EXPECT_EQ(Label(*first), "");
    EXPECT_TRUE(MarkShown(*first));
    EXPECT_FALSE(OverlayShown(*first));
    EXPECT_EQ(PlayerPrefsTools::GetInt(k.key, -1), k.first);
    EXPECT_FALSE(itemOf(k.standard)->IsSelect()) << "the default gives way";
    EXPECT_EQ(Items()->GetSelectData(k.kind)->Data().ID(), k.first);

    BuyAndDismiss(*Cell(*view, k.second));  // buy
    EXPECT_TRUE(MarkShown(*Cell(*view, k.first))) << "buying leaves the one in use";
    Tap(*Cell(*view, k.second));  // use
    EXPECT_EQ(Label(*Cell(*view, k.second)), "");
    EXPECT_TRUE(MarkShown(*Cell(*view, k.second)));
    EXPECT_EQ(Label(*Cell(*view, k.first)), ShopItemBase::UseText);
    EXPECT_FALSE(MarkShown(*Cell(*view, k.first)));
    EXPECT_EQ(PlayerPrefsTools::GetInt(k.key, -1), k.second);
    // Counting over the whole kind catches an earlier item that kept its selected flag, which
    // asking for the selected item alone could miss.
    int selected = 0;
    for (const auto& item : Items()->GetDataListByType(k.kind)) selected += item->IsSelect() ? 1 : 0;
    EXPECT_EQ(selected, 1);
    // Other kinds keep their own selection.
    for (auto other : {ItemTempType::Flower, ItemTempType::Water, ItemTempType::Pen}) {
        if (other != k.kind) {
            // Nothing of these kinds was bought or used, so the selected item must still be the
            // one flagged with IsNormar 1.
            EXPECT_EQ(Items()->GetSelectData(other)->Data().IsNormar(), 1);
        }
    }

    // Two purchases and two selections, each announced with the kind.
    EXPECT_EQ(events.kinds, std::vector<ItemTempType>(4, k.kind));
    const auto lines = AnalyticsSummary();
    // Whole lines are compared, so the two purchases, which are logged under Buy_ names, don't
    // count. The 2 stands for the two taps that put an item in use.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("logByFlurry:") + k.used), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("logClick:") + k.switched), 2);
    if (k.kind == ItemTempType::Water) {
        // The event carries the item's Icon, which for water is the colour as hex text. The order
        // matters: the first item used, then the second.
        EXPECT_EQ(events.colours, (std::vector<std::string>{itemOf(k.first)->Data().Icon(), itemOf(k.second)->Data().Icon()}));
    } else {
        EXPECT_TRUE(events.colours.empty());
    }
}

// The test name is the used channel without its first five characters, so "Used_Water" becomes
// "Water". A channel that doesn't begin with "Used_" would give a cut-off name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShopSelectTest,
    ::testing::Values(
        KindCase{ListType::Water, ItemTempType::Water, 203, 204, 201, PlayerPrefsTools::Player_Select_Water_ID, "Used_Water", "Switch_water"},
        KindCase{ListType::Flower, ItemTempType::Flower, 102, 103, 101, PlayerPrefsTools::Player_Select_Flower_ID, "Used_Flower", "Switch_flower"},
        KindCase{ListType::Pen, ItemTempType::Pen, 305, 302, 301, PlayerPrefsTools::Player_Select_Pen_ID, "Used_Pen", "Switch_pen"}),
    [](const auto& info) { return std::string(info.param.used).substr(5); });

// The controller has to be subscribed before the tap, so the plane is added before the shop opens.
// The colour is read three times: at the start, after buying 205, when it must not change, and
// after using it.
TEST_F(ShopViewTest, ChoosingAWaterColourRecoloursTheLiquidAtOnce) {
    Engine::MeshQuadRenderer* plane = AddLiquidPlane();
    EXPECT_TRUE(SameColor(plane->material->GetColor("_Color"), CommonTools::HexToColor("3DA5F5FF")));
    SetGold(10000);
    ShopView* view = OpenOn(ListType::Water);
    BuyAndDismiss(*Cell(*view, 205));
    EXPECT_TRUE(SameColor(plane->material->GetColor("_Color"), CommonTools::HexToColor("3DA5F5FF"))) << "bought only";
    Tap(*Cell(*view, 205));
    EXPECT_TRUE(SameColor(plane->material->GetColor("_Color"), CommonTools::HexToColor("FF9A3CFF")));
}

TEST_F(ShopViewTest, AChosenWaterColourIsStillChosenAfterANewStart) {
    SetGold(10000);
    {
        ShopView* view = OpenOn(ListType::Water);
        BuyAndDismiss(*Cell(*view, 204));
        Tap(*Cell(*view, 204));
    }
    // A new start: a fresh scene and game context, store reopened, modules built from
    // what is stored.
    scene.UnloadAll(false);
    // The order matters: the old scene goes first, then the new context is set up, the store is
    // reopened, and only then are the data modules built. Built before the reopening, they would
    // not prove that the selection had reached the store.
    TestSupport::NewRun newStart(scene);
    data.ReopenPrefs();
    DataModuleManager::Instance().RegisterDataModule();
    EXPECT_EQ(Items()->GetSelectData(ItemTempType::Water)->Data().ID(), 204);
    EXPECT_TRUE(Items()->GetDataByID(204)->IsHave());
    // No item is tapped in this second run, so the colour can come only from the stored selection
    // as the controller starts.
    Engine::MeshQuadRenderer* plane = AddLiquidPlane();
    EXPECT_TRUE(SameColor(plane->material->GetColor("_Color"), CommonTools::HexToColor("A06CF0FF")));

    // The new context needs its own root canvas and registered view types before a view can be
    // opened.
    UIManager::CreateRootCanvas(scene);
    UIManager::Instance()->RegisterType();
    ShopView* view = OpenOn(ListType::Water);
    EXPECT_TRUE(MarkShown(*Cell(*view, 204)));
    EXPECT_EQ(Label(*Cell(*view, 204)), "");
}

TEST_F(ShopViewTest, SelectItemEventRefreshesOnlyTheListOfThatKind) {
    ShopView* view = OpenOn(ListType::Water);
    // Setting the flag directly publishes nothing, so the cell goes on showing its price until an
    // event for its own list arrives.
    Items()->GetDataByID(202)->SetIsHave(true);  // owned from elsewhere, e.g. a result-screen prize
    EXPECT_EQ(Label(*Cell(*view, 202)), "200");
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectItemID, ItemTempType::Pen);
    EXPECT_EQ(Label(*Cell(*view, 202)), "200");
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectItemID, ItemTempType::Water);
    EXPECT_EQ(Label(*Cell(*view, 202)), ShopItemBase::UseText);

    // The list type and its number name the same list.
    Items()->GetDataByID(203)->SetIsHave(true);
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectItemID, static_cast<int>(ListType::Water));
    EXPECT_EQ(Label(*Cell(*view, 203)), ShopItemBase::UseText);
}

// An item won while the shop was closed (a result-screen prize, the wheel) shows as owned
// when the shop opens again on its tab, whichever tab that is.
TEST_F(ShopViewTest, ReopeningTheShopShowsWhatWasWonWhileItWasClosed) {
    const struct {
        ListType tab;
        int item;
    } cases[] = {{ListType::Water, 202}, {ListType::Flower, 102}, {ListType::Pen, 302}};
    // The price is read first, which proves that the label changes between closing and reopening.
    // The flag is set while the shop is closed and no event follows, so the opening itself has to
    // refresh the list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ShopView* view = OpenOn(c.tab);
        EXPECT_EQ(Label(*Cell(*view, c.item)), "200");
        view->ToCloseMenu();
        Items()->GetDataByID(c.item)->SetIsHave(true);
        ASSERT_EQ(OpenShop(), view);
        // The cell is looked up on the tab in view, so a reopening on another tab would make the
        // label check below meaningless.
        ASSERT_EQ(view->ShownList(), c.tab);
        EXPECT_EQ(Label(*Cell(*view, c.item)), ShopItemBase::UseText);
    }
}

TEST_F(ShopViewTest, GoldChangeShowsTheBalanceAndRecoloursThePrices) {
    SetGold(100);
    ShopView* view = OpenOn(ListType::Pen);
    EXPECT_EQ(view->FindComponet<Engine::Text>("lblGoldValue")->text(), "100");
    ShopItemBase* pen = Cell(*view, 302);  // 200 gold
    EXPECT_TRUE(SameColor(pen->lblMoney->color, pen->noMoneyColor));
    // A positive amount adds gold here: 100 + 150 = 250. That covers pen 302 at 200 but not pen
    // 303 at 300, so one price must change colour and the other must stay red.
    GameManager::Instance().DoConsume(ItemType::Gold, 150, false);
    EXPECT_EQ(view->FindComponet<Engine::Text>("lblGoldValue")->text(), "250");
    pen = Cell(*view, 302);
    EXPECT_TRUE(SameColor(pen->lblMoney->color, pen->moneyColor));
    EXPECT_TRUE(SameColor(Cell(*view, 303)->lblMoney->color, pen->noMoneyColor));  // 300 gold
}

TEST_F(ShopViewTest, TabsShowOneListAndTheShopReopensOnTheLastTab) {
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    // Reads the active flags in the order water, flower, pen, so {false, false, true} means that
    // the pen list alone is shown.
    auto shown = [view] {
        std::vector<bool> active;
        for (auto type : {ListType::Water, ListType::Flower, ListType::Pen}) active.push_back(view->List(type)->gameObject()->ActiveSelf());
        return active;
    };
    auto tint = [view](const char* name) { return view->FindComponet<Engine::Image>(name)->color; };
    // The palette's Mint (assets/README.md), not a pure green.
    const Engine::Color green = CommonTools::HexToColor("5ED1A8FF");
    EXPECT_EQ(view->ShownList(), ListType::Water) << "water first";
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

    Tap(*view->btnPen);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(SameColor(tint("btnPen"), green));
    EXPECT_TRUE(SameColor(tint("btnWater"), Engine::Color::White()));
    EXPECT_TRUE(SameColor(tint("btnFlower"), Engine::Color::White()));
    EXPECT_NE(CellOf(*view, 302), nullptr);

    Tap(*view->btnFlower);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(SameColor(tint("btnFlower"), green));
    EXPECT_TRUE(SameColor(tint("btnPen"), Engine::Color::White()));

    view->ToCloseMenu();
    ASSERT_EQ(OpenShop(), view) << "the same view is reused";
    EXPECT_EQ(view->ShownList(), ListType::Flower);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(ShopViewTest, AVideoRewardWhileOpenPaysTheVideoGold) {
    SetGold(40);
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    auto& dispatcher = EventDispatcher::Instance();
    // A closed video and an event without a payload must both leave the balance alone before the
    // rewarded one is tried.
    dispatcher.InvokeTrigger(EventNameList::OnViewVideo, VideoCallBack::Close);
    dispatcher.InvokeTrigger(EventNameList::OnViewVideo);
    EXPECT_EQ(Gold(), 40) << "only a reward pays";

    dispatcher.InvokeTrigger(EventNameList::OnViewVideo, VideoCallBack::Reward);
    EXPECT_EQ(Gold(), 40 + GameConfigs::Video_GetGold);
    // The literal pins the reward at 200, since 40 + 200 = 240. Changing Video_GetGold means
    // changing this figure, the label below and the "+200" expected on the button.
    EXPECT_EQ(PlayerPrefsTools::GetInt(PlayerPrefsTools::Player_Gold, -1), 240);
    EXPECT_EQ(view->FindComponet<Engine::Text>("lblGoldValue")->text(), "240");
    const auto lines = AnalyticsSummary();
    EXPECT_TRUE(Contains(lines, "logByFlurry:Video_GoldSucceedCount"));
    EXPECT_TRUE(Contains(lines, "logClick:AD_gold_succeed"));

    view->ToCloseMenu();
    dispatcher.InvokeTrigger(EventNameList::OnViewVideo, VideoCallBack::Reward);
    EXPECT_EQ(Gold(), 240) << "a closed shop pays nothing";
}

TEST_F(ShopViewTest, GetGoldButtonReportsTheTapAndAsksForAVideo) {
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->FindComponet<Engine::Text>("lblVideoGold")->text(), "+200");
    // The catcher must exist before the tap, since it is the tap that writes the line about the
    // absent facade.
    TestSupport::LogCatcher log;
    Tap(*view->btnGetGold);
    const auto lines = AnalyticsSummary();
    EXPECT_TRUE(Contains(lines, "logByFlurry:Video_GoldClickCount"));
    EXPECT_TRUE(Contains(lines, "logClick:AD_gold_click"));
    EXPECT_TRUE(log.Contains("no ad facade")) << "without the facade nothing else happens";
}

TEST_F(ShopViewTest, HomeClosesTheShopBehindTheFade) {
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    Tap(*view->btnHome);
    // The tap only starts the fade. Half a second is enough for the screen to go black, the shop
    // to close and the start view to open.
    EXPECT_TRUE(view->IsOpened) << "still open until the screen is black";
    StepSeconds(0.5f);
    EXPECT_FALSE(view->IsOpened);
    EXPECT_FALSE(view->gameObject()->ActiveSelf());
    UIMediator* start = MediatorMgr::Instance().GetMediator("StartView");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->IsOpened);
}

// Checks on this fixture walk the item data and the view's entries instead of naming ids, so they
// don't rely on the items and prices used by the tests above.
class ShippedShopTest : public ShopTest::ShopFixture {
protected:
    ShippedShopTest() : ShopFixture(720, 1280, {}, {}) {}
};

TEST_F(ShippedShopTest, TheShopTemplatesValidateAndEveryItemHasItsPicture) {
    for (const char* path : {"Prefabs/UI/ShopView", "Prefabs/UI/UIItem/WaterItem", "Prefabs/UI/UIItem/FlowerItem",
                             "Prefabs/UI/UIItem/PenItem"}) {
        SCOPED_TRACE(path);
        // A new catcher for each path ties a "not found" line to the template being loaded, which
        // the trace then names.
        TestSupport::LogCatcher log;
        auto t = Engine::Template::Load(path);
        ASSERT_NE(t, nullptr);
        // Validate returns its complaint as text, so an empty string means that nothing was wrong.
        EXPECT_EQ(t->Validate(), "");
        EXPECT_FALSE(log.Contains("not found"));
    }
    // Flowers and pens are pictures under Texture/; water colours are RRGGBBAA.
    const auto root = std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT);
    // Counting guards against a loop that passes because it met no items. A flower or pen added to
    // the data needs its picture and a new total here.
    int pictures = 0;
    for (const auto& item : Items()->listData) {
        SCOPED_TRACE(item->Data().Icon());
        if (item->Type() == ItemTempType::Flower || item->Type() == ItemTempType::Pen) {
            EXPECT_TRUE(std::filesystem::exists(root / "Texture" / (item->Data().Icon() + ".png")));
            ++pictures;
        } else if (item->Type() == ItemTempType::Water) {
            EXPECT_EQ(item->Data().Icon().size(), 8u);
            EXPECT_EQ(item->Data().Icon().find_first_not_of("0123456789abcdefABCDEF"), std::string::npos);
        }
    }
    EXPECT_EQ(pictures, 12);

    // Every tab of the real shop shows without a missing picture.
    TestSupport::LogCatcher log;
    // The second catcher is already listening, so messages from the opening count as well as those
    // from switching tabs.
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    for (auto type : {ListType::Water, ListType::Flower, ListType::Pen}) {
        view->OpenList(type);
        StepFrames(2);
        // An entry must have a cell two frames after its tab opens, with no scrolling by the test.
        for (const auto& entry : view->Entries(type)) EXPECT_NE(CellOf(*view, entry->Data().ItemId()), nullptr);
    }
    EXPECT_FALSE(log.Contains("not found")) << "a picture is missing";
    EXPECT_FALSE(log.Contains("ShopView:") || log.Contains("ShopItemBase:")) << "the shop found all it needs";
}

}  // namespace
