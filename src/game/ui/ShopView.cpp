/*
 * Shows the shop's three lists and keeps them in step with the gold balance and the item records.
 * BindElement copies the entries, sets up each list with ProvideRow as its row source and
 * subscribes to selection and gold events until OnDestroy, while the video listener follows
 * OnRegister and OnUnRegister. Rows are built only on request: an event or a tab change asks a
 * list to refresh, ProvideRow hands entries to the cells, and the cells look up ownership and
 * price for themselves. A tap in a cell comes back as an event naming the kind, which closes the
 * loop.
 */
#include "game/ui/ShopView.h"

#include <string>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/Text.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/ads/TRKPoints.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/core/GameManager.h"
#include "game/core/Palette.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/GroupItem.h"
#include "game/ui/LoadMask.h"
#include "game/ui/ShopItemBase.h"
#include "game/ui/UIManager.h"

namespace Game {
namespace {

// The chosen tab wears the palette's fresh accent; the others stay untinted.
constexpr Engine::Color TabChosen = Palette::Mint;
constexpr Engine::Color TabOther = Engine::Color::White();

// An event payload naming a list: the item kind, the list type or its number.
bool ReadListType(const EventData& data, ShopView::ListType& out) {
    // The cells send an ItemTempType; the cast works because both enums use the same numbers.
    if (const auto* kind = data.TryGet<ItemTempType>()) {
        out = static_cast<ShopView::ListType>(*kind);
    } else if (const auto* type = data.TryGet<ShopView::ListType>()) {
        out = *type;
    } else if (const auto* number = data.TryGet<int>()) {
        out = static_cast<ShopView::ListType>(*number);
    } else {
        return false;
    }
    // Rejects kinds without a tab, such as the wheel spin, and stray numbers: 1 passes as Water, 7
    // fails. The output is already written by then, so callers may use it only when the result is
    // true.
    return out == ShopView::ListType::Flower || out == ShopView::ListType::Water || out == ShopView::ListType::Pen;
}

}  // namespace

INKBLOOM_REGISTER_VIEW(ShopView);

// The order matters: the elements are found first, then the entries are read, then the lists are
// set up with their row counts, and only then is a tab opened, which refreshes its list.
void ShopView::BindElement() {
    UIMediator::BindElement();
    waterList = FindComponet<Engine::LoopListView>("WaterList");
    flowerList = FindComponet<Engine::LoopListView>("FlowerList");
    penList = FindComponet<Engine::LoopListView>("PenList");
    btnHome = FindComponet<Engine::Button>("btnHome");
    lblGoldValue = FindComponet<Engine::Text>("lblGoldValue");
    btnWater = FindComponet<Engine::Button>("btnWater");
    btnFlower = FindComponet<Engine::Button>("btnFlower");
    btnPen = FindComponet<Engine::Button>("btnPen");
    btnGetGold = FindComponet<Engine::Button>("Get Gold");

    SetBtnFunc(btnWater.Get(), [this] {
        CommonTools::PlayButtonSound();
        OpenList(ListType::Water);
    });
    SetBtnFunc(btnFlower.Get(), [this] {
        CommonTools::PlayButtonSound();
        OpenList(ListType::Flower);
    });
    SetBtnFunc(btnPen.Get(), [this] {
        CommonTools::PlayButtonSound();
        OpenList(ListType::Pen);
    });
    SetBtnFunc(btnHome.Get(), [this] { OnHomeClick(); });

    // Without the module the three vectors stay empty, each list gets 0 rows and the rest of the
    // view still works.
    if (const auto shop = DataModuleManager::Instance().GetDataModule<ShopDataModule>()) {
        listWaterData = shop->GetDataListByType(ItemTempType::Water);
        listFlowerData = shop->GetDataListByType(ItemTempType::Flower);
        listPenData = shop->GetDataListByType(ItemTempType::Pen);
    } else {
        Engine::Log::Warning("ShopView: no shop data; the lists are empty");
    }
    waterListCount = static_cast<int>(listWaterData.size());
    flowerListCount = static_cast<int>(listFlowerData.size());
    penListCount = static_cast<int>(listPenData.size());

    for (ListType type : {ListType::Water, ListType::Flower, ListType::Pen}) {
        Engine::LoopListView* list = List(type);
        if (!list) {
            Engine::Log::Warning("ShopView: the template lacks one of the lists WaterList, FlowerList, PenList");
            // One missing list does not stop the others; List returns null for it and its users
            // test for that.
            continue;
        }
        // Rounds up to whole rows: 7 entries need (7 + 2) / 3 = 3 rows, 6 need 8 / 3 = 2.
        const int rows = RowsFor(static_cast<int>(Entries(type).size()));
        // The captured type lets one ProvideRow serve all three lists.
        list->InitListView(rows, [this, type](Engine::LoopListView& view, int row) { return ProvideRow(type, view, row); });
    }

    OpenList(ListType::Water);

    auto& dispatcher = EventDispatcher::Instance();
    dispatcher.AddListenerTrigger(EventNameList::Event_SelectItemID, EventHandler::Bind(this, &ShopView::OnSelectItemID));
    dispatcher.AddListenerTrigger(EventNameList::Event_GoldChange, EventHandler::Bind(this, &ShopView::OnGoldChange));
    // Records that the two listeners above were added, so that OnDestroy removes them only if this
    // point was reached.
    lifeListening = true;
    SetBtnFunc(btnGetGold.Get(), [this] { OnGetGoldClick(); });
    // The offer names what a video pays (a label of the template, when it has one).
    if (auto* offer = FindComponet<Engine::Text>("lblVideoGold", Need::Optional)) {
        std::string text(1, '+');
        text += std::to_string(GameConfigs::Video_GetGold);
        offer->SetText(std::move(text));
    }
}

void ShopView::OnDestroy() {
    if (lifeListening) {
        auto& dispatcher = EventDispatcher::Instance();
        // Removal builds the handler again from the same object and method, so these pairs must
        // match the ones added in BindElement.
        dispatcher.RemoveListenerTrigger(EventNameList::Event_SelectItemID, EventHandler::Bind(this, &ShopView::OnSelectItemID));
        dispatcher.RemoveListenerTrigger(EventNameList::Event_GoldChange, EventHandler::Bind(this, &ShopView::OnGoldChange));
        lifeListening = false;
    }
    UIMediator::OnDestroy();
}

void ShopView::OnRegister() {
    UIMediator::OnRegister();
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &ShopView::OnViewVideo));
}

// Mirrors OnRegister in reverse: the own listener goes first, the base class last.
void ShopView::OnUnRegister() {
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::OnViewVideo, EventHandler::Bind(this, &ShopView::OnViewVideo));
    UIMediator::OnUnRegister();
}

void ShopView::OnOpen() {
    UIMediator::OnOpen();
    // The balance and all three lists are brought up to date, since gold and items can also be won
    // outside the shop, for example on the result screen.
    ShowGold(GameManager::Instance().Gold());
    RefreshList(ListType::Flower);
    RefreshList(ListType::Water);
    RefreshList(ListType::Pen);
}

Engine::LoopListView* ShopView::List(ListType type) const {
    switch (type) {
        case ListType::Water: return waterList.Get();
        case ListType::Flower: return flowerList.Get();
        case ListType::Pen: return penList.Get();
    }
    // Reached only by a number outside the enum, which a cast from int can produce.
    return nullptr;
}

const std::vector<ShopDataModule::ItemPtr>& ShopView::Entries(ListType type) const {
    switch (type) {
        case ListType::Flower: return listFlowerData;
        case ListType::Pen: return listPenData;
        // Water is also the fallback for an unknown type, because a reference has to refer to some
        // list.
        case ListType::Water: break;
    }
    return listWaterData;
}

void ShopView::OpenList(ListType type) {
    shownList = type;
    const std::pair<ListType, Engine::Button*> tabs[] = {
        {ListType::Water, btnWater.Get()}, {ListType::Flower, btnFlower.Get()}, {ListType::Pen, btnPen.Get()}};
    for (const auto& [tab, button] : tabs) {
        // Every tab is visited, so the list shown before is hidden in the same pass that shows the
        // new one.
        if (Engine::LoopListView* list = List(tab)) list->gameObject()->SetActive(tab == type);
        if (Engine::Image* image = button ? button->GetComponent<Engine::Image>() : nullptr)
            image->color = tab == type ? TabChosen : TabOther;
    }
    // Needed on each change of tab: OnGoldChange refreshes only the visible list, so the prices in
    // a hidden one may still have the colours of an older balance.
    RefreshList(type);
}

void ShopView::RefreshList(ListType type) {
    if (Engine::LoopListView* list = List(type)) list->RefreshAllShownItem();
}

// Builds one row for the list view: takes a row object from it, then fills up to three cells with
// consecutive entries. A negative row, or no row object, gives null.
Engine::LoopListViewItem* ShopView::ProvideRow(ListType type, Engine::LoopListView& view, int row) {
    if (row < 0) return nullptr;
    Engine::LoopListViewItem* item = view.NewListViewItem("ItemPrefab1");
    if (!item) return nullptr;
    GroupItem* group = item->GetComponent<GroupItem>();
    if (!group) {
        Engine::Log::Warning("ShopView: the row template \"ItemPrefab1\" has no GroupItem");
        return item;
    }
    // The list reuses row objects, so this flag keeps Init to one run per object, however often
    // the row is filled.
    if (!item->IsInitHandlerCalled) {
        item->IsInitHandlerCalled = true;
        group->Init();
    }
    const auto& entries = Entries(type);
    const int count = static_cast<int>(entries.size());
    // The second limit keeps a row template with fewer than three cells from being read past its
    // end.
    for (int c = 0; c < CellsPerRow && c < static_cast<int>(group->mItemList.size()); ++c) {
        ViewItemBase* cell = group->mItemList[static_cast<std::size_t>(c)].Get();
        if (!cell) continue;
        // With 7 entries, row 2 covers indices 6, 7 and 8; only 6 exists, so the other two cells
        // are hidden.
        const int index = row * CellsPerRow + c;
        const bool shown = index < count;
        // Set in both directions, because a reused row may still have cells hidden from its last
        // use as a final row.
        cell->gameObject()->SetActive(shown);
        if (!shown) continue;
        const auto& entry = entries[static_cast<std::size_t>(index)];
        if (auto* shopCell = dynamic_cast<ShopItemBase*>(cell)) {
            // Shop cells take the shared entry itself; any other kind of cell gets a bare pointer
            // through the general interface.
            shopCell->SetItemData(entry, index);
        } else {
            cell->SetItemData(entry.get(), index);
        }
    }
    return item;
}

void ShopView::ShowGold(int gold) {
    if (Engine::Text* label = lblGoldValue.Get()) label->SetText(std::to_string(gold));
}

void ShopView::OnSelectItemID(const EventData& data) {
    ListType type;
    if (!ReadListType(data, type)) {
        // An unreadable payload is logged and refreshes nothing, since there is no telling which
        // list was meant.
        Engine::Log::Warning("ShopView: Event_SelectItemID carried " + data.TypeName() + ", not a shop list");
        return;
    }
    RefreshList(type);
}

void ShopView::OnGoldChange(const EventData& data) {
    if (const auto* gold = data.TryGet<int>()) {
        // The label uses the balance in the event, while the cells read theirs from GameManager;
        // the refresh below therefore runs even when the payload is not a number.
        ShowGold(*gold);
    } else {
        Engine::Log::Warning("ShopView: Event_GoldChange carried " + data.TypeName() + ", not a balance");
    }
    // Prices turn red or white with the balance.
    for (ListType type : {ListType::Flower, ListType::Water, ListType::Pen}) {
        Engine::LoopListView* list = List(type);
        if (list && list->gameObject()->ActiveSelf()) {
            RefreshList(type);
            // OpenList leaves one list active, so the search can stop there; the hidden ones are
            // refreshed when they are next opened.
            break;
        }
    }
}

void ShopView::OnViewVideo(const EventData& data) {
    const auto* result = data.TryGet<VideoCallBack>();
    // Other payloads and any result but Reward pay nothing.
    if (!result || *result != VideoCallBack::Reward) return;
    GetGoldTween::Play("");
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_GoldSucceedCount);
    GameManager::Instance().DoConsume(ItemType::Gold, GameConfigs::Video_GetGold, false);
    SDKManager::LogClickTRK(TRKPoint::AD_gold_succeed);
}

void ShopView::OnHomeClick() {
    CommonTools::PlayButtonSound();
    const Engine::Ref<ShopView> self(this);
    // The change of view runs inside the mask's callback, so the shop is tested again there. The
    // start view opens even if the shop is already gone.
    LoadMask::Load([self] {
        if (self) self->ToCloseMenu();
        UIManager::Instance()->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
        if (GameControl::HasInstance()) GameControl::Instance()->ShowMainCoffeeAni(true);
    });
}

// Only asks for the video; the gold is paid in OnViewVideo once the result arrives. The click is
// counted before the ad facade is looked up, so it is logged even when no video can be shown.
void ShopView::OnGetGoldClick() {
    CommonTools::PlayButtonSound();
    FlurryTools::FlurryLogEvent(BuryingPointList::Video_GoldClickCount);
    SDKManager::LogClickTRK(TRKPoint::AD_gold_click);
    if (SDKManager* sdk = SDKManager::Instance()) {
        sdk->ShowRewardAd(TRKPoints::ADTrigger::Defalut, false);
    } else {
        Engine::Log::Warning("ShopView: no ad facade in the scene; no video can be shown");
    }
}

}  // namespace Game
