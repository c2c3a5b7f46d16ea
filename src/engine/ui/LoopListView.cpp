/*
 * Shows a long list with few row objects by making rows for the visible indices and reusing those
 * that scroll out. UpdateShown is the centre: it works out the visible range, recycles rows
 * outside it and asks the provider for missing ones, which in turn calls NewListViewItem to get a
 * row from a template's spares or a new instance. InitListView has to run first, since UpdateShown
 * does nothing before it. Rows share one height, taken from the first row placed, and the
 * content's size and row positions follow from it.
 */
#include "engine/ui/LoopListView.h"

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace Engine {

// Registered without a reader, as rows take no fields from a template.
INKBLOOM_REGISTER_COMPONENT(LoopListViewItem, nullptr);

INKBLOOM_REGISTER_COMPONENT(LoopListView, [](LoopListView& l, FieldReader& f) {
    l.itemPadding = f.Float("itemPadding", l.itemPadding);
    l.topPadding = f.Float("topPadding", l.topPadding);
    l.bottomPadding = f.Float("bottomPadding", l.bottomPadding);
    if (const nlohmann::json* list = f.Raw("itemPrefabs")) {
        if (!list->is_array()) f.Fail("itemPrefabs", "expected a list of {\"name\", \"template\"}");
        for (const auto& entry : *list) {
            // The tests run from left to right: contains has to come before the lookup, because
            // reading a missing key of a const JSON object is undefined.
            if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("template"))
                f.Fail("itemPrefabs", "every entry needs a \"name\" and a \"template\"");
            const std::string name = entry["name"].get<std::string>();
            // A string is the path of a template to load; an object is the row itself written
            // inline, labelled with its place and name for messages.
            const auto& source = entry["template"];
            std::shared_ptr<const Template> t;
            if (source.is_string()) {
                t = Template::Load(source.get<std::string>());
                if (!t) f.Fail("itemPrefabs", "template \"" + source.get<std::string>() + "\" not found");
            } else if (source.is_object()) {
                t = Template::FromText(f.Where() + ": " + name, source.dump());
                if (!t) f.Fail("itemPrefabs", "item \"" + name + "\" is not a valid object");
            } else {
                f.Fail("itemPrefabs", "\"template\" must be a path or an object");
            }
            l.AddItemPrefab(name, std::move(t));
        }
    }
});

void LoopListView::AddItemPrefab(std::string name, std::shared_ptr<const Template> itemTemplate) {
    // A known name gets the new template but keeps its spare list, so rows made earlier are still
    // handed out.
    if (Prefab* existing = FindPrefab(name)) {
        existing->source = std::move(itemTemplate);
        return;
    }
    prefabs.push_back(Prefab{std::move(name), std::move(itemTemplate), {}});
}

bool LoopListView::HasItemPrefab(std::string_view name) const {
    return std::any_of(prefabs.begin(), prefabs.end(), [&](const Prefab& p) { return p.name == name; });
}

// The pointer leads into the prefabs vector, so adding another template can invalidate it.
LoopListView::Prefab* LoopListView::FindPrefab(std::string_view name) {
    for (auto& p : prefabs) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

ScrollRect* LoopListView::GetScrollRect() const { return GetComponent<ScrollRect>(); }

// Null without a ScrollRect or when its content is unset; callers test for that.
RectTransform* LoopListView::Content() const {
    const ScrollRect* scroll = GetScrollRect();
    return scroll ? scroll->content.Get() : nullptr;
}

// Can be called again with another provider or count: current rows become spares, the scroll
// position returns to the top and the row height is learned afresh.
void LoopListView::InitListView(int itemTotalCount, ItemProvider itemProvider) {
    provider = std::move(itemProvider);
    for (auto& ref : shown) {
        if (LoopListViewItem* item = ref.Get()) Recycle(item);
    }
    HideSpares();
    shown.clear();
    shown.reserve(16);
    itemCount = std::max(0, itemTotalCount);
    // Set before the first UpdateShown, which would otherwise return at once.
    initialised = true;
    if (RectTransform* content = Content()) {
        // Rows hang from the top of the content; scrolling down moves the content up.
        const Vector2 min = content->AnchorMin(), max = content->AnchorMax();
        content->SetAnchors({min.x, 1}, {max.x, 1});
        content->SetPivot({content->Pivot().x, 1});
        content->SetAnchoredPosition({content->AnchoredPosition().x, 0});
    }
    rowHeight = 0;
    // The listener is added once, however often the list is initialised; a second one would repeat
    // the work for each scroll event.
    if (ScrollRect* scroll = GetScrollRect(); scroll && !listening) {
        // Inertia moves the content in the scroll view's own LateUpdate: follow it there.
        Ref<LoopListView> self(this);
        scroll->onValueChanged.AddListener([self](Vector2) {
            if (LoopListView* list = self.Get(); list && list->initialised) list->UpdateShown(false);
        });
        listening = true;
    }
    UpdateShown(true);
}

void LoopListView::SetListItemCount(int count, bool resetPosition) {
    itemCount = std::max(0, count);
    if (resetPosition) {
        if (RectTransform* content = Content()) content->SetAnchoredPosition({content->AnchoredPosition().x, 0});
        // Remaining inertia would carry the content away from the top again.
        if (ScrollRect* scroll = GetScrollRect()) scroll->StopMovement();
    }
    // Forced, so rows that stay in view are also filled again by the provider.
    UpdateShown(true);
}

// Meant to be called by the provider while Request runs. The row may still carry the contents of
// an earlier index, so the provider has to set whatever differs between rows.
LoopListViewItem* LoopListView::NewListViewItem(std::string_view prefabName) {
    Prefab* prefab = FindPrefab(prefabName);
    RectTransform* content = Content();
    if (!prefab || !content) {
        Log::Error("LoopListView '" + gameObject()->Name() + "': no item template \"" + std::string(prefabName) + "\"");
        return nullptr;
    }
    LoopListViewItem* item = nullptr;
    // Spares whose object has been destroyed resolve to null and are dropped on the way.
    while (!prefab->spare.empty() && !item) {
        item = prefab->spare.back().Get();
        prefab->spare.pop_back();
    }
    if (!item) {
        GameObject* row = prefab->source ? prefab->source->Instantiate(content) : nullptr;
        if (!row) return nullptr;
        row->SetName(prefab->name);
        item = row->GetComponent<LoopListViewItem>();
        if (!item) item = row->AddComponent<LoopListViewItem>();
        item->prefabName = prefab->name;
        item->list = this;
        ++created;
    }
    // Gives the row its index while the provider is still filling it. Outside a Request this is
    // -1.
    item->itemIndex = requesting;
    if (!item->gameObject()->ActiveSelf()) item->gameObject()->SetActive(true);
    return item;
}

// Puts the row among its template's spares but leaves the shown list to the caller, which has to
// drop its own reference.
void LoopListView::Recycle(LoopListViewItem* item) {
    if (!item) return;
    // Kept active for now: a refresh usually hands it straight back out.
    item->itemIndex = -1;
    if (Prefab* prefab = FindPrefab(item->prefabName)) {
        prefab->spare.emplace_back(item);
    } else {
        // Without a template there is no spare list for HideSpares to find the row in, so it is
        // hidden here.
        item->gameObject()->SetActive(false);
    }
}

// Runs after the missing rows have been requested, so what is still spare by then is really
// unused. Hiding earlier would switch reused rows off and on again.
void LoopListView::HideSpares() {
    for (auto& prefab : prefabs) {
        for (auto& ref : prefab.spare) {
            if (LoopListViewItem* item = ref.Get(); item && item->gameObject()->ActiveSelf()) item->gameObject()->SetActive(false);
        }
    }
}

void LoopListView::Place(LoopListViewItem& item, int index) {
    auto* rt = dynamic_cast<RectTransform*>(item.transform());
    if (!rt) return;
    // The first row placed sets the height for the whole list. The content has to be resized now,
    // since it was sized without a row height before.
    if (rowHeight <= 0) {
        rowHeight = rt->Size().y;
        UpdateContentSize();
    }
    const Vector2 min = rt->AnchorMin(), max = rt->AnchorMax();
    rt->SetAnchors({min.x, 1}, {max.x, 1});
    rt->SetPivot({rt->Pivot().x, 1});
    // Positions are negative because y runs upwards from the content's top edge. With topPadding
    // 10 and a step of 50, row 3 sits at -160.
    rt->SetAnchoredPosition({rt->AnchoredPosition().x, -(topPadding + static_cast<float>(index) * RowStep())});
}

LoopListViewItem* LoopListView::Request(int index) {
    if (!provider) return nullptr;
    requesting = index;
    LoopListViewItem* item = provider(*this, index);
    // Back to -1 so that a row taken outside a request does not get a stale index.
    requesting = -1;
    if (item) {
        item->itemIndex = index;
        Place(*item, index);
    }
    return item;
}

void LoopListView::UpdateContentSize() {
    RectTransform* content = Content();
    if (!content) return;
    const float rows = static_cast<float>(itemCount);
    // Padding lies between rows, hence one less than the rows. Three rows of 40 with itemPadding 5
    // and 10 above and below give 10 + 120 + 10 + 10 = 150. An empty list drops the outer padding
    // too.
    const float height = itemCount > 0 ? topPadding + rows * rowHeight + (rows - 1) * itemPadding + bottomPadding : 0;
    const Vector2 size = content->SizeDelta();
    if (size.y != height) content->SetSizeDelta({size.x, height});
}

// Both ends are inclusive; first 0 with last -1 means no rows, so a loop from first to last does
// not run.
void LoopListView::VisibleRange(int& first, int& last) const {
    first = 0;
    last = -1;
    const RectTransform* content = Content();
    const ScrollRect* scroll = GetScrollRect();
    const RectTransform* view = scroll ? scroll->ViewportRect() : nullptr;
    if (!content || !view || itemCount <= 0) return;
    const float step = RowStep();
    if (rowHeight <= 0 || step <= 0) {
        last = 0;  // the first row made tells the height
        return;
    }
    const float top = content->AnchoredPosition().y - topPadding;
    const float height = view->Size().y;
    // With a step of 50, a view of 200 and no topPadding, scrolling by 120 gives rows 2 to 6. At
    // exactly 100 the last one also comes out as 6, but its top is at 300, the view's bottom edge,
    // so it is taken off below. Clamping covers scrolling past either end.
    first = std::clamp(static_cast<int>(std::floor(top / step)), 0, itemCount - 1);
    last = std::clamp(static_cast<int>(std::floor((top + height) / step)), 0, itemCount - 1);
    // A row whose top is exactly at the viewport's bottom is not visible.
    if (last > first && static_cast<float>(last) * step >= top + height) --last;
}

// With force, the shown rows are recycled and requested again; without it, rows still in range
// stay untouched and the gaps are filled.
void LoopListView::UpdateShown(bool force) {
    if (!initialised) return;
    UpdateContentSize();
    int first = 0, last = -1;
    VisibleRange(first, last);
    // Rows that left the view go back to their templates' spares.
    for (auto& ref : shown) {
        LoopListViewItem* item = ref.Get();
        if (item && (force || item->itemIndex < first || item->itemIndex > last)) {
            Recycle(item);
            ref.Reset();
        }
    }
    // Also removes rows destroyed elsewhere. The searches below dereference the entries without a
    // test and depend on this.
    std::erase_if(shown, [](const Ref<LoopListViewItem>& r) { return !r; });
    bool learnedHeight = false;
    for (int index = first; index <= last; ++index) {
        const bool present = std::any_of(shown.begin(), shown.end(), [index](const Ref<LoopListViewItem>& r) { return r->itemIndex == index; });
        if (present) continue;
        const bool heightUnknown = rowHeight <= 0;
        LoopListViewItem* item = Request(index);
        // A provider may decline an index by returning null. That leaves a gap, and the next
        // update asks for it again.
        if (!item) continue;
        // Inserting before the first higher index keeps shown sorted, whichever end the new row
        // appears at; GetShownItemByIndex relies on that order.
        const auto at = std::find_if(shown.begin(), shown.end(), [index](const Ref<LoopListViewItem>& r) { return r->itemIndex > index; });
        shown.insert(at, Ref<LoopListViewItem>(item));
        if (heightUnknown && rowHeight > 0) {
            learnedHeight = true;
            // The range was only row 0 while the height was unknown, so it has to be worked out
            // again before going on.
            break;
        }
    }
    if (learnedHeight) {
        // The first row told the row height: now the real range can be worked out.
        UpdateShown(false);
        return;
    }
    HideSpares();
    // Remembered so LateUpdate can tell whether the content or the viewport has changed since.
    if (const RectTransform* content = Content()) lastScroll = content->AnchoredPosition().y;
    const ScrollRect* scroll = GetScrollRect();
    const RectTransform* view = scroll ? scroll->ViewportRect() : nullptr;
    lastViewHeight = view ? view->Size().y : -1;
}

// For data that changed while the count stayed the same: the rows in view pass through the
// provider again.
void LoopListView::RefreshAllShownItem() { UpdateShown(true); }

void LoopListView::MovePanelToItemIndex(int index, float offset) {
    RectTransform* content = Content();
    if (!content || itemCount <= 0) return;
    index = std::clamp(index, 0, itemCount - 1);
    // The reverse of VisibleRange: with topPadding 10 and a step of 50, index 3 gives 160, which
    // puts the top of row 3 at the top of the view. A positive offset scrolls further. The index
    // is clamped, but y is not held to the end of the content.
    const float y = topPadding + static_cast<float>(index) * RowStep() + offset;
    content->SetAnchoredPosition({content->AnchoredPosition().x, y});
    if (ScrollRect* scroll = GetScrollRect()) scroll->StopMovement();
    UpdateShown(false);
}

LoopListViewItem* LoopListView::GetShownItemByItemIndex(int index) const {
    for (const auto& ref : shown) {
        // The row can have been destroyed since the last update, so the reference is tested before
        // use.
        if (ref && ref->itemIndex == index) return ref.Get();
    }
    return nullptr;
}

// Takes the position among the rows currently shown, counted from the top, and not the index in
// the data. With rows 2 to 6 in view, position 0 is row 2.
LoopListViewItem* LoopListView::GetShownItemByIndex(int position) const {
    if (position < 0 || position >= static_cast<int>(shown.size())) return nullptr;
    return shown[static_cast<std::size_t>(position)].Get();
}

// Catches changes the scroll listener does not report, such as a resized viewport or content moved
// by other code.
void LoopListView::LateUpdate() {
    if (!initialised) return;
    const RectTransform* content = Content();
    const ScrollRect* scroll = GetScrollRect();
    const RectTransform* view = scroll ? scroll->ViewportRect() : nullptr;
    if (!content || !view) return;
    // Nothing moved: nothing to do (and nothing allocated).
    if (content->AnchoredPosition().y == lastScroll && view->Size().y == lastViewHeight) return;
    UpdateShown(false);
}

}  // namespace Engine
