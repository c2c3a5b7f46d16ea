// The shop: three tabs (water colours, flowers, pens), each a recycling list of shop
// cells three to a row; the gold balance; a "Get Gold" button that pays Video_GetGold
// for a rewarded video; and home, which goes back to the start menu through the fade.
//
// The entry lists are read once, when the view is created. Ownership and selection
// live in the item module; the cells change them and announce "Event_SelectItemID",
// on which the shop refreshes that kind's list. Each opening starts on the tab shown
// last (water the first time).
#pragma once

#include <memory>
#include <vector>

#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/core/GameTypes.h"
#include "game/data/ShopDataModule.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
class LoopListView;
class LoopListViewItem;
class Text;
}  // namespace Engine

namespace Game {

class ShopView : public UIMediator {
public:
    // The same numbers as ItemTempType; events use the two interchangeably.
    enum class ListType : int { Flower = 0, Water = 1, Pen = 2 };
    static constexpr int CellsPerRow = 3;

    // --- bound elements ---
    Engine::Ref<Engine::LoopListView> waterList;
    Engine::Ref<Engine::LoopListView> flowerList;
    Engine::Ref<Engine::LoopListView> penList;
    Engine::Ref<Engine::Button> btnHome;
    Engine::Ref<Engine::Text> lblGoldValue;
    Engine::Ref<Engine::Button> btnWater;
    Engine::Ref<Engine::Button> btnFlower;
    Engine::Ref<Engine::Button> btnPen;
    Engine::Ref<Engine::Button> btnGetGold;

    // --- the entries, in shop-table order ---
    std::vector<ShopDataModule::ItemPtr> listWaterData;
    std::vector<ShopDataModule::ItemPtr> listFlowerData;
    std::vector<ShopDataModule::ItemPtr> listPenData;
    int waterListCount = 0;
    int flowerListCount = 0;
    int penListCount = 0;

    // Rows a list of `count` entries needs.
    static int RowsFor(int count) { return count <= 0 ? 0 : (count + CellsPerRow - 1) / CellsPerRow; }

    // Shows that tab's list only, its tab button green and the others white.
    void OpenList(ListType type);
    ListType ShownList() const { return shownList; }
    // Asks the list of that kind to show its rows on screen again.
    void RefreshList(ListType type);
    Engine::LoopListView* List(ListType type) const;
    const std::vector<ShopDataModule::ItemPtr>& Entries(ListType type) const;

    void BindElement() override;
    void OnRegister() override;
    void OnUnRegister() override;
    void OnOpen() override;
    // Back: like the home button.
    Engine::Button* BackButton() const override { return btnHome.Get(); }
    void OnDestroy() override;

    // Event handlers.
    void OnSelectItemID(const EventData& data);
    void OnGoldChange(const EventData& data);
    void OnViewVideo(const EventData& data);

    // Buttons.
    void OnHomeClick();
    void OnGetGoldClick();

private:
    Engine::LoopListViewItem* ProvideRow(ListType type, Engine::LoopListView& view, int row);
    void ShowGold(int gold);

    ListType shownList = ListType::Water;
    bool lifeListening = false;
};

}  // namespace Game
