/*
 * Fills a row's cell list from the paths in its template and passes InitView on to the cells that
 * were found.
 */
#include "game/ui/GroupItem.h"

#include <string>

#include "engine/ComponentRegistry.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(GroupItem, [](GroupItem& c, Engine::FieldReader& f) {
    const auto paths = f.StringList("mItemList");
    c.mItemList.assign(paths.size(), nullptr);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Each callback writes its own index, so list order holds whatever order they run in.
        f.Pending().push_back({paths[i], "mItemList", [&c, i](Engine::GameObject* go) {
                                   c.mItemList[i] = go ? go->GetComponent<ViewItemBase>() : nullptr;
                               }});
    }
});

void GroupItem::Init() {
    for (const auto& cell : mItemList) {
        if (ViewItemBase* item = cell.Get()) item->InitView();
    }
}

}  // namespace Game
