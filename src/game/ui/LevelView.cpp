/*
 * Lists the levels in rows of three on a recycling list and leads back to the start menu.
 * BindElement counts the levels and gives the list ProvideRow, which the list calls for each row
 * it needs; a refresh event makes the list fill its shown rows again. Cells receive level ids
 * counted from 1, and taps are left to them.
 */
#include "game/ui/LevelView.h"

#include <string>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataModule.h"
#include "game/ui/GroupItem.h"
#include "game/ui/LoadMask.h"
#include "game/ui/UIManager.h"

namespace Game {

INKBLOOM_REGISTER_VIEW(LevelView);

void LevelView::BindElement() {
    UIMediator::BindElement();
    content = FindComponet<Engine::RectTransform>("Content");
    btnHome = FindComponet<Engine::Button>("btnHome");
    list = FindComponet<Engine::LoopListView>("Scroll View");

    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    if (!levels) Engine::Log::Warning("LevelView: no level data; the list is empty");
    // The counts are taken once, at binding; later refreshes refill rows without changing how many
    // there are.
    mListItemTotalCount = levels ? static_cast<int>(levels->listData.size()) : 0;
    listCount = RowsFor(mListItemTotalCount);
    if (Engine::LoopListView* l = list.Get()) {
        l->InitListView(listCount, [this](Engine::LoopListView& view, int row) { return ProvideRow(view, row); });
    } else {
        Engine::Log::Warning("LevelView: the template has no list named \"Scroll View\"");
    }

    // Added at binding and removed in OnDestroy, so refreshes also reach the view while it is
    // closed but not destroyed.
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_RefreshLevelItem,
                                                   EventHandler::Bind(this, &LevelView::OnRefreshLevelItem));
    refreshListening = true;
}

void LevelView::OnDestroy() {
    if (refreshListening) {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_RefreshLevelItem,
                                                          EventHandler::Bind(this, &LevelView::OnRefreshLevelItem));
        refreshListening = false;
    }
    UIMediator::OnDestroy();
}

void LevelView::OnOpen() {
    UIMediator::OnOpen();
    SetBtnFunc(btnHome.Get(), [this] { OnHome(); });
}

Engine::LoopListViewItem* LevelView::ProvideRow(Engine::LoopListView& view, int row) {
    if (row < 0) return nullptr;
    Engine::LoopListViewItem* item = view.NewListViewItem("ItemPrefab1");
    if (!item) return nullptr;
    GroupItem* group = item->GetComponent<GroupItem>();
    if (!group) {
        Engine::Log::Warning("LevelView: the row template \"ItemPrefab1\" has no GroupItem");
        return item;
    }
    // The list hands used rows back, so the flag on the item limits cell setup to its first use;
    // filling below happens every time.
    if (!item->IsInitHandlerCalled) {
        item->IsInitHandlerCalled = true;
        group->Init();
    }
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    for (int c = 0; c < mItemCountPerRow && c < static_cast<int>(group->mItemList.size()); ++c) {
        ViewItemBase* cell = group->mItemList[static_cast<std::size_t>(c)].Get();
        if (!cell) continue;
        // With 10 levels there are 4 rows. Row 3 gives ids 10, 11 and 12; only 10 is within the
        // total, so the other two cells are hidden.
        const int id = row * mItemCountPerRow + c + 1;
        const auto level = id <= mListItemTotalCount && levels ? levels->GetDataByID(id) : nullptr;
        // Set in both directions, because a reused cell may have been hidden as the unused end of
        // the last row.
        cell->gameObject()->SetActive(level != nullptr);
        if (level) cell->SetItemData(level.get(), id);
    }
    return item;
}

void LevelView::OnRefreshLevelItem(const EventData&) {
    if (Engine::LoopListView* l = list.Get()) l->RefreshAllShownItem();
}

void LevelView::OnHome() {
    CommonTools::PlayButtonSound();
    // The action runs later, at full black, when this view may be gone. The Ref guards only the
    // closing; the start view opens either way.
    const Engine::Ref<LevelView> self(this);
    LoadMask::Load([self] {
        if (self) self->ToCloseMenu();
        UIManager::Instance()->OpenUI(AssetsMgr::StartView, GameConfigs::ResourcesPath_UI);
        if (GameControl::HasInstance()) GameControl::Instance()->ShowMainCoffeeAni(true);
    });
}

}  // namespace Game
