/*
 * Fills one shop cell from a shop entry and carries out its taps. An entry leads by its item id to
 * a record of the item module, and that shared record holds whether the item is owned and in use;
 * the cell stores neither, so Refresh reads them again each time. InitView wires the button and
 * SetItemData must supply an entry before a tap can do more than play its sound. A tap changes the
 * record through Select or Buy and then sends an event, and the cell relies on the listener to
 * redraw it.
 */
#include "game/ui/ShopItemBase.h"

#include <string>
#include <string_view>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/ads/SDKManager.h"
#include "game/ads/TRKPoint.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameManager.h"
#include "game/data/AssetsMgr.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/FlowerItem.h"
#include "game/ui/PenItem.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/TipsView.h"
#include "game/ui/UIMediator.h"
#include "game/ui/WaterItem.h"

namespace Game {
namespace {

template <class T>
void ReadReference(Engine::FieldReader& f, std::string_view key, Engine::Ref<T>& target) {
    // The callback writes through a reference into the cell, so the cell must still exist when the
    // reference is resolved. No object gives a null target.
    f.ObjectReference(key, [&target](Engine::GameObject* go) { target = go ? go->GetComponent<T>() : nullptr; });
}

// The three cell kinds share their fields.
void ReadCell(ShopItemBase& c, Engine::FieldReader& f) {
    ReadReference(f, "picSelect", c.picSelect);
    ReadReference(f, "lblMoney", c.lblMoney);
    ReadReference(f, "picIcon", c.picIcon);
    ReadReference(f, "btnClick", c.btnClick);
    f.ObjectReference("picMask", [&c](Engine::GameObject* go) { c.picMask = go; });
    // Each colour is read with its present value as the fallback, so a template that names no
    // colour keeps the default from the class.
    c.useColor = f.ColorValue("useColor", c.useColor);
    c.moneyColor = f.ColorValue("moneyColor", c.moneyColor);
    c.noMoneyColor = f.ColorValue("noMoneyColor", c.noMoneyColor);
}

// May be null when the module is not there; both callers test it before use.
std::shared_ptr<ItemTempDataModule> Items() {
    return DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
}

// Accepts null, so a template without an overlay needs no test at the call.
void SetShown(Engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(ShopItemBase, ReadCell);
// The three kinds differ only in type here: each lambda passes its cell on as a ShopItemBase to
// the one shared reader.
INKBLOOM_REGISTER_COMPONENT(WaterItem, [](WaterItem& c, Engine::FieldReader& f) { ReadCell(c, f); });
INKBLOOM_REGISTER_COMPONENT(FlowerItem, [](FlowerItem& c, Engine::FieldReader& f) { ReadCell(c, f); });
INKBLOOM_REGISTER_COMPONENT(PenItem, [](PenItem& c, Engine::FieldReader& f) { ReadCell(c, f); });

// The handler holds a Ref and tests it at every tap instead of relying on a bare this pointer.
void ShopItemBase::InitView() {
    const Engine::Ref<ShopItemBase> self(this);
    UIMediator::SetBtnFunc(btnClick.Get(), [self] {
        if (self) self->OnClickItem();
    });
}

// The conditional yields a shared pointer, so this call picks the other overload and does not
// recurse. Null data or data of another type ends up as an empty cell.
void ShopItemBase::SetItemData(DataItemBase* data, int index) {
    const auto* entry = dynamic_cast<ShopItemData*>(data);
    const auto shop = DataModuleManager::Instance().GetDataModule<ShopDataModule>();
    // Keep the module's own entry alive with the cell, not the caller's pointer.
    SetItemData(entry && shop ? shop->GetDataByID(entry->Data().ID()) : nullptr, index);
}

// Two ids are in play: the shop entry has its own, and its ItemId finds the record in the item
// table. Without that record itemData is null, Refresh leaves the cell as it was, and taps neither
// select nor buy.
void ShopItemBase::SetItemData(std::shared_ptr<ShopItemData> data, int index) {
    itemIndex = index;
    shopItemData = std::move(data);
    const auto items = Items();
    itemData = shopItemData && items ? items->GetDataByID(shopItemData->Data().ItemId()) : nullptr;
    if (shopItemData && !itemData) {
        Engine::Log::Warning("ShopItemBase: shop entry " + std::to_string(shopItemData->Data().ID()) + " sells item " +
                             std::to_string(shopItemData->Data().ItemId()) + ", which is not in the item table");
    }
    Refresh();
}

int ShopItemBase::Price() const { return shopItemData ? shopItemData->Data().Price() : 0; }

void ShopItemBase::Refresh() {
    if (!itemData) return;
    const bool owned = itemData->IsHave();
    const bool selected = itemData->IsSelect();
    if (Engine::Image* mark = picSelect.Get()) SetShown(mark->gameObject(), selected);
    SetShown(picMask.Get(), !owned);

    if (Engine::Text* label = lblMoney.Get()) {
        if (owned) {
            label->color = useColor;
            label->SetText(selected ? "" : UseText);
        } else {
            const int price = Price();
            // The same comparison as in Buy, so the colour agrees with what a tap would do: at a
            // price of 100, a balance of 99 gives noMoneyColor and 100 gives moneyColor.
            label->color = GameManager::Instance().Gold() < price ? noMoneyColor : moneyColor;
            label->SetText(std::to_string(price));
        }
    }

    if (Engine::Image* icon = picIcon.Get()) {
        const std::string& iconName = itemData->Data().Icon();
        // Icon has two meanings: for water it is a hex colour that tints the picture, for the
        // other kinds a sprite name below TexturePath.
        if (itemData->Type() == ItemTempType::Water) {
            // The swatch is the template's white drop in the item's colour.
            icon->color = CommonTools::HexToColor(iconName);
        } else {
            icon->color = Engine::Color::White();
            icon->SetSprite(std::string(AssetsMgr::TexturePath) + iconName);
        }
    }
}

void ShopItemBase::OnClickItem() {
    CommonTools::PlayButtonSound();
    if (!itemData || !shopItemData) return;
    if (itemData->IsHave()) {
        Select();
    } else if (!Buy()) {
        return;  // refused: nothing changed, nothing to refresh
    }
    // Sent after a selection and after a purchase. It carries the kind, not the item, because
    // selecting changes two cells: the one that loses the mark and the one that gains it.
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectItemID, itemData->Type());
}

void ShopItemBase::Select() {
    const auto items = Items();
    if (!items || !itemData) return;
    const ItemTempType type = itemData->Type();
    // Clears the whole kind, this item included, so it has to run before the new mark is set.
    // Afterwards one item of the kind is in use.
    for (const auto& other : items->GetDataListByType(type)) other->SetIsSelect(false);
    itemData->SetIsSelect(true);
    const int id = itemData->Data().ID();
    switch (type) {
        case ItemTempType::Pen:
            FlurryTools::FlurryLogEvent(BuryingPointList::Used_Pen);
            SDKManager::LogClickTRK(TRKPoint::Switch_pen);
            PlayerPrefsTools::SetData(PlayerPrefsTools::Player_Select_Pen_ID, id);
            break;
        case ItemTempType::Water:
            FlurryTools::FlurryLogEvent(BuryingPointList::Used_Water);
            SDKManager::LogClickTRK(TRKPoint::Switch_water);
            // Water also announces its new colour, as the hex text from Icon; the other kinds send
            // nothing here.
            EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectWaterColorChange, itemData->Data().Icon());
            PlayerPrefsTools::SetData(PlayerPrefsTools::Player_Select_Water_ID, id);
            break;
        case ItemTempType::Flower:
            FlurryTools::FlurryLogEvent(BuryingPointList::Used_Flower);
            SDKManager::LogClickTRK(TRKPoint::Switch_flower);
            PlayerPrefsTools::SetData(PlayerPrefsTools::Player_Select_Flower_ID, id);
            break;
        case ItemTempType::Turntable:
            break;  // wheel prizes are never in use
    }
}

// Both refusals come before the first change, so a false result leaves ownership and gold
// untouched.
bool ShopItemBase::Buy() {
    if (!itemData || !shopItemData) return false;
    const int price = Price();
    // A balance equal to the price is enough: 50 gold buys an item for 50 and leaves 0.
    if (GameManager::Instance().Gold() < price) {
        TipsView::ShowTips(GameConfigs::Tip_NoGold);
        return false;
    }
    const ItemTempType type = itemData->Type();
    switch (type) {
        case ItemTempType::Water:
            FlurryTools::FlurryLogEvent(BuryingPointList::Buy_Water);
            SDKManager::LogClickTRK(TRKPoint::Buy_water);
            break;
        case ItemTempType::Pen:
            FlurryTools::FlurryLogEvent(BuryingPointList::Buy_Pen);
            SDKManager::LogClickTRK(TRKPoint::Buy_pen);
            break;
        case ItemTempType::Flower:
            FlurryTools::FlurryLogEvent(BuryingPointList::Buy_Flower);
            SDKManager::LogClickTRK(TRKPoint::Buy_flower);
            break;
        case ItemTempType::Turntable:
            break;
    }
    // Bought, not selected: the player picks it with a second tap.
    itemData->SetIsHave(true);
    // The item kind doubles as the reward box's kind number: 0 flower, 1 water, 2 pen.
    RewardBoxView::Show(itemData->Data().Icon(), static_cast<int>(type), 0, {});
    // A negative amount spends gold; the shop's video reward uses the same call with a positive
    // one.
    GameManager::Instance().DoConsume(ItemType::Gold, -price, false);
    return true;
}

}  // namespace Game
