// The UI sample screen ("Prefabs/UI/SampleView"): a header, a button that counts taps
// and moves the slider, an info line, and a recycling list of 30 numbered cells three
// to a row. It shows the toolkit working and is the workload of the UI benchmark.
#pragma once

#include "engine/Object.h"
#include "game/ui/UIMediator.h"

namespace Engine {
class LoopListView;
class LoopListViewItem;
class Slider;
class Text;
}  // namespace Engine

namespace Game {

class SampleView : public UIMediator {
public:
    static constexpr int CellCount = 30;
    static constexpr int CellsPerRow = 3;

    void BindElement() override;
    void OnOpen() override;

    int Taps() const { return taps; }
    int LastTappedCell() const { return lastCell; }
    Engine::LoopListView* List() const { return list.Get(); }

private:
    Engine::LoopListViewItem* ProvideRow(Engine::LoopListView& view, int row);
    void OnPlay();

    Engine::Ref<Engine::Text> lblInfo;
    Engine::Ref<Engine::Slider> sldProgress;
    Engine::Ref<Engine::LoopListView> list;
    int taps = 0;
    int lastCell = 0;
};

}  // namespace Game
