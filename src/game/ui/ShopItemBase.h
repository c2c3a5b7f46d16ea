// One cell of the shop's lists: an item's picture, its in-use mark, the not-owned
// overlay and a label that is the price (red while the wallet cannot pay it), "Use" for
// an owned item, or nothing for the item in use. A tap selects an owned item or buys an
// unowned one with gold; either way the kind's list is told to refresh
// ("Event_SelectItemID" with the item's kind).
//
// The template's cell component (WaterItem, FlowerItem or PenItem) names its parts:
// picSelect, lblMoney, picIcon, btnClick, picMask; it may also set the three label
// colours (useColor, moneyColor, noMoneyColor).
#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/data/ItemTempData.h"
#include "game/data/ShopDataModule.h"
#include "game/ui/ViewItemBase.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Engine

namespace Game {

class ShopItemBase : public ViewItemBase {
public:
    // --- set on the cell template ---
    Engine::Ref<Engine::Image> picSelect;
    Engine::Ref<Engine::Text> lblMoney;
    Engine::Ref<Engine::Image> picIcon;
    Engine::Ref<Engine::Button> btnClick;
    Engine::Ref<Engine::GameObject> picMask;
    Engine::Color useColor = Engine::Color(0, 0, 0, 1);
    Engine::Color moneyColor = Engine::Color::White();
    Engine::Color noMoneyColor = Engine::Color(1, 0, 0, 1);

    // --- the entry shown ---
    std::shared_ptr<ShopItemData> shopItemData;
    std::shared_ptr<ItemTempData> itemData;

    static constexpr const char* UseText = "Use";

    void InitView() override;
    // data is a ShopItemData of the shop module.
    void SetItemData(DataItemBase* data, int itemIndex) override;
    void SetItemData(std::shared_ptr<ShopItemData> data, int itemIndex);
    // Shows the current entry again (after its ownership, selection or the gold changed).
    void Refresh();

    // What a tap does: select when owned, otherwise buy.
    void OnClickItem();
    // False (with the tip "Not enough gold coins!") when the wallet holds less than the
    // price; nothing else changes then.
    bool Buy();
    void Select();

    int ItemIndex() const { return itemIndex; }
    int Price() const;

private:
    int itemIndex = -1;
};

}  // namespace Game
