// The level list from the shipped templates over level tables written for each test:
// rows of three, locks and crowns from the level module, the refresh on
// "Event_RefreshLevelItem", taps on locked and unlocked levels, and the way home.
#include "game/ui/LevelView.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StartScreensFixture.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/ui/Image.h"
#include "engine/ui/LoopListView.h"
#include "engine/ui/Text.h"
#include "game/data/DataFixtures.h"
#include "game/data/LevelDataItem.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/GroupItem.h"
#include "game/ui/LevelItem.h"
#include "game/ui/TipsView.h"

namespace {

using namespace Game;
using Engine::GameObject;

// Tests write their own Level_Item table with WriteLevels, may add progress, and then call
// OpenList, which registers the data before it opens the view. Records changed after that go
// through Levels(), so the view sees them as live changes.
class LevelList : public StartScreens::Fixture {
protected:
    LevelList() { MakeCanvas(); }

    // Levels with these IDs, each unlocked by the one before it (the first is open).
    void WriteLevels(const std::vector<int>& ids) {
        std::vector<DataFixtures::Cells> rows;
        int previous = 0;
        for (const int id : ids) {
            // The fourth cell names the level that must be passed first. It is the previous ID in
            // the list, not id - 1: for {1, 2, 4} the cells are 0, 1 and 2, so level 4 waits for
            // level 2.
            rows.push_back({std::to_string(id), std::to_string(id), std::to_string(id), std::to_string(previous), "10",
                            "1,200;2,100;3,60", "0"});
            previous = id;
        }
        // The overlay holds a link to the built table: replace the link, not the table.
        RemoveResource("Pack/ExcelData/Level_Item.bytes");
        DataFixtures::WriteTable(Root(), "Level_Item", rows);
    }
    void WriteLevels(int count) {
        std::vector<int> ids;
        for (int id = 1; id <= count; ++id) ids.push_back(id);
        WriteLevels(ids);
    }
    // Passed levels with their crowns; the highest passed level unlocks the next.
    void Progress(const std::vector<int>& crowns) {
        // The vector counts from 0 and the levels from 1: {3, 1, 2} gives level 1 three crowns,
        // level 2 one and level 3 two.
        for (std::size_t i = 0; i < crowns.size(); ++i)
            PlayerPrefsTools::SetData(PlayerPrefsTools::LevelCrownCountKey(static_cast<int>(i) + 1), crowns[i]);
        // The number of entries is also the highest passed level, so {3, 1, 2} stores 3 and level
        // 4 opens. This fits only progress that starts at level 1 and has no gap.
        PlayerPrefsTools::SetData(PlayerPrefsTools::MaxUnLockLevel, static_cast<int>(crowns.size()));
    }
    LevelView* OpenList() {
        RegisterData();
        LevelView* view = Open<LevelView>("LevelView");
        EXPECT_NE(view, nullptr);
        StepFrames(2);
        return view;
    }
    // The cell of level id (row and column from it), or nullptr when its row is not shown.
    LevelItem* Cell(LevelView* view, int id) {
        // IDs count from 1, rows and columns from 0: level 5 is row 4 / 3 = 1, column 4 % 3 = 1,
        // and level 10 is row 3, column 0. The place depends on the ID alone, so a level absent
        // from the table still has its cell here.
        const int row = (id - 1) / 3;
        Engine::LoopListViewItem* item = view->List()->GetShownItemByItemIndex(row);
        if (!item) return nullptr;
        GroupItem* group = item->GetComponent<GroupItem>();
        EXPECT_NE(group, nullptr);
        EXPECT_EQ(group->mItemList.size(), 3u);
        return dynamic_cast<LevelItem*>(group->mItemList[static_cast<std::size_t>((id - 1) % 3)].Get());
    }
    static int CrownsShown(const LevelItem& cell) {
        int shown = 0;
        for (const CrownItem& crown : cell.crownArray) {
            EXPECT_TRUE(crown.objCronwIcon && crown.objCrownBg && crown.objItem);
            if (crown.objCronwIcon && crown.objCronwIcon->ActiveSelf()) ++shown;
        }
        return shown;
    }
    // Looks at the object's own switch only, so the result does not depend on whether a parent is
    // hidden; a null component counts as not shown.
    static bool Shown(const Engine::Component* c) { return c && c->gameObject()->ActiveSelf(); }

    // Analytics lines that name an event, as the desktop publisher SDK wrote them.
    std::vector<std::string> AnalyticsLinesWith(const std::string& text) const {
        // A file that cannot be opened gives no lines, so the result is then empty, like that of a
        // file without the text.
        std::vector<std::string> found;
        std::ifstream in(Engine::DesktopPublisherSdk::AnalyticsFile());
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    }
};

struct RowsCase {
    int levels;
    int rows;
};

class LevelRows : public LevelList, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(LevelRows, ThreeLevelsToARowRoundedUp) {
    WriteLevels(GetParam().levels);
    LevelView* view = OpenList();
    // The view counts levels while the list counts rows: 10 levels give a total of 10 here but 4
    // rows below, the fourth holding one level.
    EXPECT_EQ(view->mListItemTotalCount, GetParam().levels);
    EXPECT_EQ(view->listCount, GetParam().rows);
    EXPECT_EQ(view->List()->ItemTotalCount(), GetParam().rows);
    EXPECT_EQ(view->List()->ShownItemCount(), GetParam().rows) << "every row fits on the screen";
}

INSTANTIATE_TEST_SUITE_P(Counts, LevelRows,
                         ::testing::Values(RowsCase{10, 4}, RowsCase{9, 3}, RowsCase{1, 1}, RowsCase{15, 5}, RowsCase{0, 0}),
                         [](const auto& info) { return std::to_string(info.param.levels) + "Levels"; });

TEST_F(LevelList, CellsShowTheNumberTheCrownsAndTheLocks) {
    WriteLevels(10);
    Progress({3, 1, 2});  // levels 1 to 3 passed: 4 is open, 5 on are locked
    LevelView* view = OpenList();

    struct Expect {
        int id;
        bool locked;
        int crowns;
    };
    for (const Expect& e : {Expect{1, false, 3}, Expect{2, false, 1}, Expect{3, false, 2}, Expect{4, false, 0},
                            Expect{5, true, 0}, Expect{6, true, 0}, Expect{10, true, 0}}) {
        SCOPED_TRACE("level " + std::to_string(e.id));
        LevelItem* cell = Cell(view, e.id);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(Shown(cell));
        EXPECT_EQ(cell->mItemDataIndex, e.id);
        EXPECT_EQ(cell->ShowsLocked(), e.locked);
        // The number is set on locked cells too; only the label's object is hidden.
        EXPECT_EQ(cell->lblLevel->text(), std::to_string(e.id));
        EXPECT_EQ(Shown(cell->lblLevel.Get()), !e.locked);
        EXPECT_EQ(Shown(cell->picLock.Get()), e.locked);
        EXPECT_EQ(cell->groupCrown->ActiveSelf(), !e.locked);
        EXPECT_EQ(cell->picBg->raycastTarget, !e.locked) << "only unlocked levels take touches on the tile";
        EXPECT_EQ(CrownsShown(*cell), e.crowns);
        EXPECT_EQ(cell->picBg->color == cell->lockedColor, e.locked);
    }
    // 10 levels: the last row holds level 10 and hides its two other cells.
    EXPECT_FALSE(Shown(Cell(view, 11)));
    EXPECT_FALSE(Shown(Cell(view, 12)));
}

TEST_F(LevelList, ALevelMissingFromTheTableHidesOnlyItsCell) {
    // Level 3 has no row in the table. Its cell stays empty in the first row instead of being
    // filled by level 4, which keeps its place at the start of the second row.
    WriteLevels(std::vector<int>{1, 2, 4, 5, 6, 7});
    LevelView* view = OpenList();
    EXPECT_TRUE(Shown(Cell(view, 1)));
    EXPECT_TRUE(Shown(Cell(view, 2)));
    EXPECT_FALSE(Shown(Cell(view, 3)));
    for (int id : {4, 5, 6}) EXPECT_TRUE(Shown(Cell(view, id))) << id;
}

TEST_F(LevelList, ARecordChangeRefreshesTheRowsOnScreen) {
    WriteLevels(10);
    Progress({3, 3, 3});
    LevelView* view = OpenList();
    ASSERT_EQ(CrownsShown(*Cell(view, 4)), 0);
    ASSERT_TRUE(Cell(view, 5)->ShowsLocked());

    // No frame is stepped between these setters and the checks, so the cells must be refreshed
    // while the setters run.
    Levels()->GetDataByID(4)->SetCrownCount(2);  // publishes Event_RefreshLevelItem
    Levels()->GetDataByID(5)->SetIsUnLock(true);
    EXPECT_EQ(CrownsShown(*Cell(view, 4)), 2);
    EXPECT_FALSE(Cell(view, 5)->ShowsLocked());
    EXPECT_FALSE(Shown(Cell(view, 5)->picLock.Get()));

    // Closed, it still follows: the next opening shows the latest record.
    view->ToCloseMenu();
    Levels()->GetDataByID(4)->SetCrownCount(3);
    Open<LevelView>("LevelView");
    StepFrames(1);
    // The same view pointer is used after the reopening, so closing must hide the view and not
    // destroy it.
    EXPECT_EQ(CrownsShown(*Cell(view, 4)), 3);
}

TEST_F(LevelList, ALockedLevelClicksAndTipsWhichLevelOpensIt) {
    WriteLevels(10);
    Progress({2});
    LevelView* view = OpenList();
    LevelItem* locked = Cell(view, 5);
    ASSERT_TRUE(locked->ShowsLocked());

    Tap(Centre(locked->picLock->gameObject()));  // the padlock takes the touch
    EXPECT_EQ(clicks, 1);
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_TRUE(TipsView::Instance()->gameObject()->ActiveSelf());
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "Pass level 4 to open level 5") << "the level's unlock prerequisite";
    locked->btnLevel->Click();
    EXPECT_EQ(clicks, 2);
    // A locked level leaves nothing behind beyond the click and the tip: no state change, no new
    // selection, no analytics.
    EXPECT_TRUE(States().empty());
    EXPECT_EQ(Levels()->NowSelectLevel(), 1);
    EXPECT_TRUE(AnalyticsLinesWith("Level_EnterCount").empty());

    // The rest of a locked tile is not touchable.
    const Engine::Rect r = dynamic_cast<Engine::RectTransform*>(locked->transform())->WorldBounds();
    // 12 % in from the left and 88 % up is near the tile's corner, clear of the padlock; the count
    // staying at 2 shows that the touch reached no button.
    Tap({r.x + r.width * 0.12f, r.y + r.height * 0.88f});
    EXPECT_EQ(clicks, 2);
}

TEST_F(LevelList, TheLockedTipNamesTheTablesPrerequisiteNotThePreviousNumber) {
    WriteLevels(std::vector<int>{1, 2, 4, 5, 6, 7});  // level 4 opens after level 2
    Progress({3});  // level 1 passed: 2 is open, 4 and 5 are locked
    LevelView* view = OpenList();
    Cell(view, 5)->btnLevel->Click();
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "Pass level 4 to open level 5");
    ASSERT_TRUE(Cell(view, 4)->ShowsLocked());
    Cell(view, 4)->btnLevel->Click();
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "Pass level 2 to open level 4");
    EXPECT_TRUE(States().empty());
}

TEST_F(LevelList, AnUnlockedLevelIsSelectedAndLoaded) {
    WriteLevels(10);
    Progress({3, 2});
    LevelView* view = OpenList();
    LevelItem* cell = Cell(view, 3);
    ASSERT_FALSE(cell->ShowsLocked());

    // A real touch, so the tile itself has to take it, unlike a locked tile, whose background
    // ignores touches.
    Tap(Centre(cell->gameObject()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Levels()->NowSelectLevel(), 3);
    // The choice is also written to PlayerPrefs; the default of 0 would show a key that was never
    // stored.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("NowSelectLevel_", 0), 3);
    EXPECT_EQ(States(), std::vector<int>{static_cast<int>(GameState::Load)});
    const auto lines = AnalyticsLinesWith("Level_EnterCount");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"3\""), std::string::npos) << lines[0];
    EXPECT_TRUE(IsOpen("LevelView")) << "the flow controller closes the list when the level starts";
}

TEST_F(LevelList, HomeGoesBackToTheStartMenuThroughTheFade) {
    WriteLevels(10);
    LevelView* view = OpenList();
    view->FindComponet<Engine::Button>("btnHome")->Click();
    EXPECT_EQ(clicks, 1);
    // The views change places while the fade covers the screen: still the list at 0.4 s, the start
    // menu by 0.6 s.
    StepSeconds(0.4f);
    EXPECT_TRUE(IsOpen("LevelView"));
    StepSeconds(0.2f);
    EXPECT_FALSE(IsOpen("LevelView"));
    EXPECT_TRUE(IsOpen("StartView"));
}

}  // namespace
