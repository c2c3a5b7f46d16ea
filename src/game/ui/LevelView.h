// The level list ("Prefabs/UI/LevelView"): every level of the level table, three to a
// row on a recycling list (row template "ItemPrefab1", a GroupItem of three LevelItem
// cells), with locks and crowns. Rows on screen are filled again whenever a level's
// record changes ("Event_RefreshLevelItem"). The home button fades back to the start
// menu. A level tap is handled by its cell; the flow controller closes the list when the
// level starts.
#pragma once

#include "engine/Object.h"
#include "game/core/EventData.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class Button;
class LoopListView;
class LoopListViewItem;
class RectTransform;
}  // namespace Engine

namespace Game {

class LevelView : public UIMediator {
public:
    static constexpr int mItemCountPerRow = 3;

    // Rows, and levels in the level module's list.
    int listCount = 0;
    int mListItemTotalCount = 0;

    void BindElement() override;
    void OnOpen() override;
    // Back: like the home button.
    Engine::Button* BackButton() const override { return btnHome.Get(); }
    void OnDestroy() override;

    Engine::LoopListView* List() const { return list.Get(); }
    // Number of rows for a number of levels (rounded up).
    static int RowsFor(int levelCount) { return levelCount <= 0 ? 0 : (levelCount + mItemCountPerRow - 1) / mItemCountPerRow; }

private:
    Engine::LoopListViewItem* ProvideRow(Engine::LoopListView& view, int row);
    void OnRefreshLevelItem(const EventData& data);
    void OnHome();

    Engine::Ref<Engine::RectTransform> content;
    Engine::Ref<Engine::Button> btnHome;
    Engine::Ref<Engine::LoopListView> list;
    bool refreshListening = false;
};

}  // namespace Game
