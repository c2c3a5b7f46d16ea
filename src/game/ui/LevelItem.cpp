/*
 * Shows one level in a reusable list cell and starts that level when tapped. The template reader
 * fills the references, InitView saves the unlocked tint and wires the button, and SetItemData
 * then repaints the cell for each level it is given. Between paint and tap the cell keeps only the
 * level's id, with which OnClick looks the level up again.
 */
#include "game/ui/LevelItem.h"

#include <algorithm>
#include <string>

#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/BuryingPointList.h"
#include "game/ads/FlurryTools.h"
#include "game/core/EventNameList.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameTypes.h"
#include "game/data/CommonTools.h"
#include "game/data/DataModuleManager.h"
#include "game/data/LevelDataItem.h"
#include "game/data/LevelDataModule.h"
#include "game/ui/TipsView.h"
#include "game/ui/UIMediator.h"

namespace Game {
namespace {

template <class T>
void ReadReference(Engine::FieldReader& f, std::string_view key, Engine::Ref<T>& target) {
    f.ObjectReference(key, [&target](Engine::GameObject* go) { target = go ? go->GetComponent<T>() : nullptr; });
}

void ReadCrowns(LevelItem& c, Engine::FieldReader& f) {
    const nlohmann::json* list = f.Raw("crownArray");
    if (!list) return;
    if (!list->is_array() || list->size() > c.crownArray.size())
        f.Fail("crownArray", "a list of up to three crown slots");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& slot = (*list)[i];
        if (!slot.is_object()) f.Fail("crownArray", "each crown slot is {\"objItem\", \"objCrownBg\", \"objCronwIcon\"}");
        CrownItem& crown = c.crownArray[i];
        for (const auto& [key, value] : slot.items()) {
            Engine::Ref<Engine::GameObject>* target = key == "objItem"        ? &crown.objItem
                                                      : key == "objCrownBg"   ? &crown.objCrownBg
                                                      : key == "objCronwIcon" ? &crown.objCronwIcon
                                                                              : nullptr;
            if (!target) f.Fail("crownArray", "unknown crown slot field \"" + key + "\"");
            if (!value.is_string()) f.Fail("crownArray", "\"" + key + "\" is a reference (a relative path)");
            // The target points into the cell's own fixed-size array, which never reallocates, so
            // it is still valid when the reference is resolved later. A growing container here
            // would break that.
            f.Pending().push_back({value.get<std::string>(), "crownArray", [target](Engine::GameObject* go) { *target = go; }});
        }
    }
}

void SetShown(Engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(LevelItem, [](LevelItem& c, Engine::FieldReader& f) {
    ReadReference(f, "lblLevel", c.lblLevel);
    ReadReference(f, "picBg", c.picBg);
    ReadReference(f, "btnLevel", c.btnLevel);
    ReadReference(f, "picLock", c.picLock);
    f.ObjectReference("groupCrown", [&c](Engine::GameObject* go) { c.groupCrown = go; });
    ReadCrowns(c, f);
    c.lockedColor = f.ColorValue("lockedColor", c.lockedColor);
});

void LevelItem::InitView() {
    // The tint is read only once, because SetItemData overwrites the same colour. A second
    // InitView on a locked cell would otherwise save the locked tint as the unlocked one.
    if (!initialised) {
        initialised = true;
        if (Engine::Image* bg = picBg.Get()) unlockedColor = bg->color;
    }
    const Engine::Ref<LevelItem> self(this);
    UIMediator::SetBtnFunc(btnLevel.Get(), [self] {
        if (self) self->OnClick();
    });
}

void LevelItem::SetItemData(DataItemBase* data, int itemIndex) {
    const auto* level = dynamic_cast<LevelDataItem*>(data);
    // Null or another data type leaves the cell exactly as it was, including the id used for taps.
    if (!level) return;
    // OnClick passes this to GetDataByID, so the caller must give the level's id here, not a
    // zero-based position in the list.
    mItemDataIndex = itemIndex;
    const bool unlocked = level->IsUnLock();
    shownLocked = !unlocked;

    if (Engine::Text* label = lblLevel.Get()) {
        label->SetText(std::to_string(level->Data().Level()));
        label->gameObject()->SetActive(unlocked);
    }
    if (Engine::Image* bg = picBg.Get()) {
        bg->raycastTarget = unlocked;
        bg->color = unlocked ? unlockedColor : lockedColor;
    }
    if (Engine::Image* lock = picLock.Get()) lock->gameObject()->SetActive(!unlocked);
    SetShown(groupCrown.Get(), unlocked);

    shownCrowns = std::clamp(level->CrownCount(), 0, static_cast<int>(crownArray.size()));
    // A reused cell may still show more crowns than the new level has, so every icon goes off
    // before the first shownCrowns go on. Going from three crowns to one leaves only slot 0 lit; a
    // count of 5 is clamped to 3.
    for (const CrownItem& crown : crownArray) SetShown(crown.objCronwIcon.Get(), false);
    for (int i = 0; i < shownCrowns; ++i) SetShown(crownArray[static_cast<std::size_t>(i)].objCronwIcon.Get(), true);
}

void LevelItem::OnClick() {
    CommonTools::PlayButtonSound();
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    // Looking the level up at tap time means the lock test below uses the module's current record,
    // not what was last painted. An id with no level, such as the initial -1, ends here after the
    // click sound.
    const auto level = levels ? levels->GetDataByID(mItemDataIndex) : nullptr;
    if (!level) return;
    if (!level->IsUnLock()) {
        // Tell the player which level opens this one.
        TipsView::ShowTips(GameConfigs::Tips_LockedLevel(level->Data().UnlockPreposition(), level->Data().Level()));
        return;
    }
    const int number = level->Data().Level();
    // The selection is stored before the Load event is sent, so a handler that reads it gets this
    // level.
    levels->SetNowSelectLevel(number);
    UIMediator::SendEvent(EventNameList::Event_RefreshGameState, GameState::Load);
    FlurryTools::FlurryLogEvent(BuryingPointList::Level_EnterCount, std::to_string(number), true);
}

}  // namespace Game
