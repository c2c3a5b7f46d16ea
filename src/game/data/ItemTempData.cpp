/*
 * Builds one item's ownership and selection from its table row and the preference store. Ownership
 * has a key per item, while a kind shares one selection key that holds the ID in use.
 */
#include "game/data/ItemTempData.h"

#include "game/data/PlayerPrefsTools.h"

namespace Game {

std::string_view ItemTempData::SelectionKey(ItemTempType type) {
    switch (type) {
        case ItemTempType::Flower: return PlayerPrefsTools::Player_Select_Flower_ID;
        case ItemTempType::Water: return PlayerPrefsTools::Player_Select_Water_ID;
        case ItemTempType::Pen: return PlayerPrefsTools::Player_Select_Pen_ID;
        default: return {};
    }
}

// The row must not be null. It is moved into data, which is declared before type, so the kind has
// to be read through data.
ItemTempData::ItemTempData(std::shared_ptr<const Row> row)
    : data(std::move(row)), type(static_cast<ItemTempType>(data->Type())) {
    isHaveKey = PlayerPrefsTools::PlayerIsHaveKey(data->ID());
    const std::string_view selectKey = SelectionKey(type);

    isHave = PlayerPrefsTools::GetBool(isHaveKey, false);
    PlayerPrefsTools::SetData(isHaveKey, isHave);

    // Once the kind's key exists, the stored ID alone decides: with 3 stored, item 3 is selected
    // and the default is not granted again.
    if (!selectKey.empty() && PlayerPrefsTools::HasKey(selectKey)) {
        isSelect = PlayerPrefsTools::GetInt(selectKey, 0) == data->ID();
    } else if (data->IsNormar() == 1) {
        // The kind's default on a fresh install; wheel prizes are owned but never selected.
        SetIsHave(true);
        if (!selectKey.empty()) {
            isSelect = true;
            PlayerPrefsTools::SetData(selectKey, data->ID());
        }
    }
}

void ItemTempData::SetIsHave(bool value) {
    isHave = value;
    PlayerPrefsTools::SetData(isHaveKey, isHave);
}

}  // namespace Game
