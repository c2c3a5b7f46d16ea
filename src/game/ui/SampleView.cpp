/*
 * Drives a screen with a tap counter, a slider and a recycling list. BindElement finds the
 * elements and gives the list its row count and the ProvideRow callback, which fills rows on
 * demand. The play button and the cells share lblInfo, so the latest press decides its text.
 */
#include "game/ui/SampleView.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/CommonTools.h"
#include "game/ui/SampleCell.h"

namespace Game {

INKBLOOM_REGISTER_VIEW(SampleView);

void SampleView::BindElement() {
    UIMediator::BindElement();
    lblInfo = FindComponet<Engine::Text>("lblInfo");
    sldProgress = FindComponet<Engine::Slider>("sldProgress");
    list = FindComponet<Engine::LoopListView>("Scroll View");
    SetBtnFunc(FindComponet<Engine::Button>("btnPlay"), [this] { OnPlay(); });
    if (Engine::LoopListView* l = list.Get()) {
        // Rounds up so that a part-filled last row still counts: 30 cells give 32 / 3 = 10 rows,
        // and 31 would give 11.
        const int rows = (CellCount + CellsPerRow - 1) / CellsPerRow;
        l->InitListView(rows, [this](Engine::LoopListView& view, int row) { return ProvideRow(view, row); });
    }
}

void SampleView::OnOpen() {
    UIMediator::OnOpen();
    if (Engine::Text* info = lblInfo.Get()) info->SetText("Taps: " + std::to_string(taps));
}

Engine::LoopListViewItem* SampleView::ProvideRow(Engine::LoopListView& view, int row) {
    if (row < 0) return nullptr;
    Engine::LoopListViewItem* item = view.NewListViewItem("ItemPrefab1");
    if (!item) return nullptr;
    const auto cells = item->gameObject()->GetComponentsInChildren<SampleCell>(true);
    // A recycled item arrives with its handlers attached, so they are added once per item.
    if (!item->IsInitHandlerCalled) {
        item->IsInitHandlerCalled = true;
        for (SampleCell* cell : cells) {
            Engine::Ref<SampleCell> ref(cell);
            SetBtnFunc(cell->GetComponent<Engine::Button>(), [this, ref] {
                if (!ref) return;
                CommonTools::PlayButtonSound();
                // Read at tap time rather than captured, because recycling gives the same cell
                // other numbers.
                lastCell = ref->Number();
                if (Engine::Text* info = lblInfo.Get()) info->SetText("Cell " + std::to_string(lastCell));
            });
        }
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // Rows count from 0 and numbers from 1: row 9, cell 2 gives 9 * 3 + 2 + 1 = 30. A row item
        // needs exactly CellsPerRow cells, or numbers repeat or go missing.
        const int number = row * CellsPerRow + static_cast<int>(c) + 1;
        const bool shown = number <= CellCount;
        cells[c]->gameObject()->SetActive(shown);
        if (shown) cells[c]->Show(number);
    }
    return item;
}

void SampleView::OnPlay() {
    CommonTools::PlayButtonSound();
    ++taps;
    if (Engine::Text* info = lblInfo.Get()) info->SetText("Taps: " + std::to_string(taps));
    if (Engine::Slider* slider = sldProgress.Get()) {
        const float next = slider->Value() + 0.1f;
        // Ten additions of 0.1f can end a hair above 1, so the margin lets the slider reach its
        // end before the next press returns it to 0.
        slider->SetValue(next > 1.0001f ? 0.0f : next);
    }
}

}  // namespace Game
