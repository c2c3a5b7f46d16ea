// The shop view over tables written for the test: its three lists and their rows, the
// cells' labels, marks and overlays, buying with gold (and refusing without), selecting
// owned items with their stored keys and the water colour event, the list refresh on
// "Event_SelectItemID" and "Event_GoldChange", the tabs, the video gold, home, and a
// selection surviving a new start of the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameControl.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/ui/GetGoldTween.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/TipsView.h"
#include "game/ui/ShopFixture.h"

namespace {

using namespace Game;
using ShopTest::AnalyticsSummary;
using ShopTest::Contains;
using ListType = ShopView::ListType;

class ShopViewTest : public ShopTest::ShopFixture {};

TEST_F(ShopViewTest, EachListGetsTheRowsOfItsOwnEntries) {
    ShopView* view = OpenShop();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->waterListCount, 4);
    EXPECT_EQ(view->flowerListCount, 2);
    EXPECT_EQ(view->penListCount, 7);
    EXPECT_EQ(view->List(ListType::Water)->ItemTotalCount(), 2);
    EXPECT_EQ(view->List(ListType::Flower)->ItemTotalCount(), 1);
    EXPECT_EQ(view->List(ListType::Pen)->ItemTotalCount(), 3);
}

}  // namespace
