// A vertical recycling list on a ScrollRect: only the rows inside the viewport exist as
// objects; a row scrolled out is put aside and handed out again for the next row that
// scrolls in. The game supplies rows through a provider that asks the list for an
// object made from one of its item templates and fills it:
//
//     list->InitListView(rowCount, [this](LoopListView& list, int index) -> LoopListViewItem* {
//         if (index < 0) return nullptr;
//         LoopListViewItem* row = list.NewListViewItem("ItemPrefab1");
//         if (!row->IsInitHandlerCalled) { row->IsInitHandlerCalled = true; /* wire once */ }
//         /* fill the row for index */
//         return row;
//     });
//
// Item templates are given in the list's template (field itemPrefabs: a name and either
// a template path or an inline object). Rows are laid out top to bottom, each as tall as
// the first row made (the list assumes rows of one height), itemPadding apart. A row
// of N cells (a row template with N children) makes an N-column grid.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {

class LoopListView;
class RectTransform;
class ScrollRect;
class Template;

class LoopListViewItem : public Component {
public:
    int ItemIndex() const { return itemIndex; }
    const std::string& ItemPrefabName() const { return prefabName; }
    LoopListView* ParentListView() const { return list.Get(); }
    // Set by the provider the first time it sees this row object (it is reused later).
    bool IsInitHandlerCalled = false;

private:
    friend class LoopListView;
    int itemIndex = -1;
    std::string prefabName;
    Ref<LoopListView> list;
};

class LoopListView : public Component {
public:
    using ItemProvider = std::function<LoopListViewItem*(LoopListView&, int index)>;

    float itemPadding = 0;  // between rows
    float topPadding = 0;
    float bottomPadding = 0;

    // An item template by name: a path ("Prefabs/UI/UIItem/LevelRow") or an object.
    void AddItemPrefab(std::string name, std::shared_ptr<const Template> itemTemplate);
    bool HasItemPrefab(std::string_view name) const;

    void InitListView(int itemTotalCount, ItemProvider provider);
    // From the provider only: a row object made from the named template (reused if one
    // is put aside), active, under the content; nullptr for an unknown name.
    LoopListViewItem* NewListViewItem(std::string_view prefabName);
    void SetListItemCount(int count, bool resetPosition = true);
    // Asks the provider again for every row on screen (the data behind them changed).
    void RefreshAllShownItem();
    // Scrolls so that row `index` is at the top of the viewport (offset further down).
    void MovePanelToItemIndex(int index, float offset = 0);

    int ItemTotalCount() const { return itemCount; }
    int ShownItemCount() const { return static_cast<int>(shown.size()); }
    LoopListViewItem* GetShownItemByItemIndex(int index) const;
    LoopListViewItem* GetShownItemByIndex(int position) const;
    // Row objects made so far; rows are reused, so this stays near the number on screen.
    int CreatedItemCount() const { return created; }
    float RowStep() const { return rowHeight + itemPadding; }

    ScrollRect* GetScrollRect() const;
    RectTransform* Content() const;

    void LateUpdate() override;

private:
    struct Prefab {
        std::string name;
        std::shared_ptr<const Template> source;
        std::vector<Ref<LoopListViewItem>> spare;
    };
    Prefab* FindPrefab(std::string_view name);
    void UpdateContentSize();
    void UpdateShown(bool force);
    void Recycle(LoopListViewItem* item);
    void HideSpares();
    void Place(LoopListViewItem& item, int index);
    LoopListViewItem* Request(int index);
    void VisibleRange(int& first, int& last) const;

    std::vector<Prefab> prefabs;
    std::vector<Ref<LoopListViewItem>> shown;  // by item index, ascending
    ItemProvider provider;
    int itemCount = 0;
    int created = 0;
    float rowHeight = 0;
    bool initialised = false;
    bool listening = false;
    int requesting = -1;
    float lastScroll = -1e30f;
    float lastViewHeight = -1;
};

}  // namespace Engine
