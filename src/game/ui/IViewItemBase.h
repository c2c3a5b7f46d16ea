// A cell of a list (level buttons, shop items, wheel sectors): set up once, then shown
// for one data item at a time as the list reuses it.
#pragma once

namespace Game {

class DataItemBase;

class IViewItemBase {
public:
    virtual ~IViewItemBase() = default;
    virtual void InitView() = 0;
    virtual void SetItemData(DataItemBase* data, int itemIndex) = 0;
};

}  // namespace Game
