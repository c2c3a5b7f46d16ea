// One cell of the level list: the level's number, its three crown slots (filled up to
// the crowns held) and, while it is locked, a padlock instead. Tapping an unlocked level
// selects it and loads it; a locked one clicks and tips which level opens it.
#pragma once

#include <array>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/ui/CrownItem.h"
#include "game/ui/ViewItemBase.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Game {

class LevelDataItem;

class LevelItem : public ViewItemBase {
public:
    // --- set on the template ---
    Engine::Ref<Engine::Text> lblLevel;
    // Receives touches only for unlocked levels.
    Engine::Ref<Engine::Image> picBg;
    Engine::Ref<Engine::Button> btnLevel;
    Engine::Ref<Engine::Image> picLock;
    Engine::Ref<Engine::GameObject> groupCrown;
    std::array<CrownItem, 3> crownArray;
    // The background's tint while locked (the template's own tint is used while unlocked).
    Engine::Color lockedColor{0.839f, 0.855f, 0.898f, 1};

    // The level shown (its number); -1 before the first.
    int mItemDataIndex = -1;

    void InitView() override;
    // data is the level's LevelDataItem; anything else hides nothing and shows nothing.
    void SetItemData(DataItemBase* data, int itemIndex) override;
    void OnClick();

    // What the cell shows (for checks).
    bool ShowsLocked() const { return shownLocked; }
    int ShownCrowns() const { return shownCrowns; }

private:
    Engine::Color unlockedColor = Engine::Color::White();
    bool initialised = false;
    bool shownLocked = false;
    int shownCrowns = 0;
};

}  // namespace Game
