// The design tables as shipped in the built resource root: every table loads completely
// and the tables agree with each other the way the data modules and views rely on.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/Resources.h"
#include "game/data/LocalModels/LocalModelManager.h"

namespace {

using namespace Game::LocalModels;

// Item kinds of ItemTemp_Award.Type.
constexpr int kFlower = 0;
// The one kind whose icon is a colour; the icons of the other kinds name a sprite.
constexpr int kWater = 1;
constexpr int kPen = 2;
// There is no item kind 3. The wheel's slots have a Type column with numbers of its own, where 3
// does occur.
constexpr int kTurntable = 4;

// Takes exactly eight hex digits with no prefix: "3FA0C8FF" passes, while "3FA0C8" and "#3FA0C8F"
// do not.
bool IsHexColour(std::string_view text) {
    if (text.size() != 8) return false;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) return false;
    }
    return true;
}

// A sprite name under "Texture/": a relative path of plain characters.
bool IsSpriteName(std::string_view text) {
    // A leading slash would make the path absolute and ".." could leave the folder. A single dot
    // is refused by the loop below, so a name with an extension such as "UI/White.png" fails too.
    if (text.empty() || text.front() == '/' || text.find("..") != std::string_view::npos) return false;
    for (char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                           c == '/' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// The Crown column: "key,value;key,value..." with a full stop as decimal point.
std::map<int, double> ParseCrown(std::string_view text, bool& ok) {
    std::map<int, double> crowns;
    // Turns false at the first malformed piece and stays so, while the well-formed pieces are
    // still returned. "1,90;2,60;3,30" gives 90, 60 and 30 under the keys 1, 2 and 3.
    ok = true;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view piece = text.substr(0, end);
        // The last piece has no semicolon. Without the separate case, npos + 1 would wrap round to
        // 0 and the same text would be parsed for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Allows a closing semicolon, which leaves an empty piece behind.
        if (piece.empty()) continue;
        const std::size_t comma = piece.find(',');
        int key = 0;
        double value = 0;
        // Without a comma this is the whole piece and the value text is empty; the check below
        // rejects that.
        const auto keyText = piece.substr(0, comma);
        const auto valueText = comma == std::string_view::npos ? std::string_view{} : piece.substr(comma + 1);
        const auto k = std::from_chars(keyText.data(), keyText.data() + keyText.size(), key);
        const auto v = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
        // Success alone is not enough, because from_chars stops at the first character it cannot
        // use. In "2,7,5" the value would read as 7 and stop at the second comma, so the end
        // pointer has to reach the end of the text.
        if (comma == std::string_view::npos || k.ec != std::errc{} || k.ptr != keyText.data() + keyText.size() ||
            v.ec != std::errc{} || v.ptr != valueText.data() + valueText.size()) {
            ok = false;
            continue;
        }
        // A repeated key overwrites the earlier value, so "1,90;1,80;3,30" yields two entries and
        // fails the count of three in the level test.
        crowns[key] = value;
    }
    return crowns;
}

class ShippedTablesTest : public ::testing::Test {
protected:
    // The old root is saved in the initializer list, before the body replaces it. The table
    // manager is also constructed before the switch, so the tables must not be read until a getter
    // asks for them.
    ShippedTablesTest() : previousRoot(Engine::Resources::Root()) {
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    }
    ~ShippedTablesTest() override { Engine::Resources::SetRoot(previousRoot); }

    std::filesystem::path previousRoot;
    LocalModelManager tables;
};

// The tests below go through the rows that were read, so a table cut short could still pass them.
// This one rules that out.
TEST_F(ShippedTablesTest, EveryTableLoadsCompletely) {
    EXPECT_TRUE(tables.GetLevel_ItemModelInstance().ReadSucceeded());
    EXPECT_TRUE(tables.GetItemTemp_AwardModelInstance().ReadSucceeded());
    EXPECT_TRUE(tables.GetShop_ShopModelInstance().ReadSucceeded());
    EXPECT_TRUE(tables.GetTurntable_AwardModelInstance().ReadSucceeded());
    EXPECT_TRUE(tables.GetVideoReward_GoldModelInstance().ReadSucceeded());
    EXPECT_TRUE(tables.GetVideoReward_ItemModelInstance().ReadSucceeded());
}

TEST_F(ShippedTablesTest, LevelsAreSortedChainedAndTuned) {
    const auto& levels = tables.GetLevel_ItemModelInstance().GetAllElements();
    // Fatal, because an empty or short table would let the loop pass with little or nothing
    // checked.
    ASSERT_GE(levels.size(), 12u);
    std::set<int> maps;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto& level = *levels[i];
        SCOPED_TRACE("level " + std::to_string(level.ID()));
        // Found by binary search on ID, and Level used interchangeably with it.
        EXPECT_EQ(level.ID(), static_cast<int>(i) + 1);
        EXPECT_EQ(level.Level(), level.ID());
        // The insertion reports false when the number is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(maps.insert(level.Map()).second) << "map " << level.Map() << " used twice";
        EXPECT_GE(level.Map(), 1);
        // Level 1 is open; every other level opens when the one before it is passed.
        EXPECT_EQ(level.UnlockPreposition(), i == 0 ? 0 : levels[i - 1]->ID());
        EXPECT_EQ(level.guide(), i < 2 ? 1 : 0) << "the first two levels are the tutorial";
        EXPECT_GE(level.RewardGold(), 0);

        bool ok = false;
        const auto crowns = ParseCrown(level.Crown(), ok);
        EXPECT_TRUE(ok) << level.Crown();
        // The count and the three keys are fatal checks, so the at() calls below cannot throw.
        ASSERT_EQ(crowns.size(), 3u) << level.Crown();
        ASSERT_TRUE(crowns.contains(1) && crowns.contains(2) && crowns.contains(3)) << level.Crown();
        // Ink is ten times the drawn length; the screen is about 5.6 x 10 units.
        EXPECT_GT(crowns.at(3), 0.0);
        EXPECT_LT(crowns.at(3), crowns.at(2)) << "three crowns need less ink than two";
        EXPECT_LT(crowns.at(2), crowns.at(1)) << "two crowns fit within the ink budget";
        // With ink at ten times the drawn length, 1000 stands for a line of 100 units.
        EXPECT_LE(crowns.at(1), 1000.0);
    }
    EXPECT_TRUE(maps.contains(1) && maps.contains(12));
}

TEST_F(ShippedTablesTest, ItemsHaveOneDefaultPerKindAndWellFormedIcons) {
    const auto& items = tables.GetItemTemp_AwardModelInstance().GetAllElements();
    std::set<int> ids;
    // Reading a kind that never occurred gives 0, so a missing kind fails the counts below and
    // does not throw.
    std::map<int, int> defaults, counts;
    for (const auto& item : items) {
        SCOPED_TRACE("item " + std::to_string(item->ID()));
        EXPECT_TRUE(ids.insert(item->ID()).second) << "ID used twice";
        EXPECT_TRUE(item->Type() == kFlower || item->Type() == kWater || item->Type() == kPen ||
                    item->Type() == kTurntable)
            << item->Type();
        EXPECT_TRUE(item->IsNormar() == 0 || item->IsNormar() == 1);
        EXPECT_FALSE(item->Name().empty());
        if (item->Type() == kWater) {
            EXPECT_TRUE(IsHexColour(item->Icon())) << item->Icon();
        } else {
            EXPECT_TRUE(IsSpriteName(item->Icon())) << item->Icon();
        }
        counts[item->Type()]++;
        if (item->IsNormar() == 1) defaults[item->Type()]++;
        // Turntable items are never bought or won as property; unless owned from the
        // start, "owns every item" could never come true.
        if (item->Type() == kTurntable) {
            // Together with the single default per kind checked at the end, this means that there
            // is exactly one turntable item.
            EXPECT_EQ(item->IsNormar(), 1);
        }
    }
    // The turntable kind is left out, as it is not held to six items.
    for (int kind : {kFlower, kWater, kPen}) {
        EXPECT_GE(counts[kind], 6) << "kind " << kind;
    }
    for (int kind : {kFlower, kWater, kPen, kTurntable}) {
        EXPECT_EQ(defaults[kind], 1) << "kind " << kind;
    }
}

// The default of a kind is owned from the start; its row (price 0, first of its list)
// is how a player who switched to another item chooses it again.
TEST_F(ShippedTablesTest, ShopListsEveryItemOnceItsKindsDefaultFirstForNothingThenAtRisingPrices) {
    auto& items = tables.GetItemTemp_AwardModelInstance();
    std::set<int> listed;
    std::map<int, int> lastPrice, rowsOfKind;
    for (const auto& entry : tables.GetShop_ShopModelInstance().GetAllElements()) {
        SCOPED_TRACE("shop entry " + std::to_string(entry->ID()));
        const auto item = items.GetElementById(entry->ItemId());
        // Fatal, because the item is dereferenced from the next line on.
        ASSERT_NE(item, nullptr) << "sells item " << entry->ItemId() << ", which does not exist";
        EXPECT_TRUE(item->Type() == kFlower || item->Type() == kWater || item->Type() == kPen);
        EXPECT_EQ(entry->Type(), 1) << "paid in gold";
        EXPECT_TRUE(listed.insert(entry->ItemId()).second) << "item listed twice";
        // True for the first row of a kind in table order. The count is kept per kind, so rows of
        // different kinds may be mixed.
        const bool first = rowsOfKind[item->Type()]++ == 0;
        if (item->IsNormar() == 1) {
            EXPECT_TRUE(first) << "the default comes first in its list";
            EXPECT_EQ(entry->Price(), 0) << "the default costs nothing";
        } else {
            EXPECT_FALSE(first) << "item " << item->ID() << " comes before its kind's default";
            // The default's price of 0 is the starting point, so prices such as 0, 100, 250 pass,
            // while 0, 100, 100 do not.
            EXPECT_GT(entry->Price(), lastPrice[item->Type()]) << "prices rise within a kind";
        }
        lastPrice[item->Type()] = entry->Price();
    }
    // The opposite direction: the loop above checked that what is sold exists, this one that what
    // exists is sold.
    for (const auto& item : items.GetAllElements()) {
        if (item->Type() != kTurntable) {
            EXPECT_TRUE(listed.contains(item->ID())) << "item " << item->ID() << " has no row in the shop";
        }
    }
}

TEST_F(ShippedTablesTest, WheelHasSixWeightedSlots) {
    const auto& slots = tables.GetTurntable_AwardModelInstance().GetAllElements();
    ASSERT_EQ(slots.size(), 6u);
    int total = 0;
    int goldSlots = 0;
    for (const auto& slot : slots) {
        SCOPED_TRACE("slot " + std::to_string(slot->ID()));
        // The slot type decides how the icon is read, as a colour for 1 and as a sprite for 3; the
        // latter count as gold slots.
        EXPECT_TRUE(slot->Type() == 1 || slot->Type() == 3) << slot->Type();
        if (slot->Type() == 1) {
            EXPECT_TRUE(IsHexColour(slot->Icon())) << slot->Icon();
        }
        if (slot->Type() == 3) {
            EXPECT_TRUE(IsSpriteName(slot->Icon())) << slot->Icon();
            ++goldSlots;
        }
        // A single slot may weigh 0 as long as the total stays above 0, so that a draw by weight
        // has something to choose from.
        EXPECT_GE(slot->power(), 0);
        EXPECT_GT(slot->num(), 0);
        total += slot->power();
    }
    EXPECT_GT(total, 0);
    EXPECT_GE(goldSlots, 1);
}

TEST_F(ShippedTablesTest, VideoRewardsAreWeightedAndNameRealOffers) {
    const auto& gold = tables.GetVideoReward_GoldModelInstance().GetAllElements();
    ASSERT_FALSE(gold.empty());
    for (const auto& prize : gold) {
        EXPECT_GT(prize->Gold(), 0);
        // Stricter than the wheel: no prize may weigh 0 here.
        EXPECT_GT(prize->Probability(), 0);
    }
    auto& items = tables.GetItemTemp_AwardModelInstance();
    // Collected up front, so that a prize can be matched with the shop by its item ID.
    std::set<int> inShop;
    for (const auto& entry : tables.GetShop_ShopModelInstance().GetAllElements()) inShop.insert(entry->ItemId());
    const auto& prizes = tables.GetVideoReward_ItemModelInstance().GetAllElements();
    ASSERT_FALSE(prizes.empty());
    bool offersASpin = false;
    for (const auto& prize : prizes) {
        SCOPED_TRACE("video prize " + std::to_string(prize->ID()));
        EXPECT_GT(prize->Probability(), 0);
        const auto item = items.GetElementById(prize->ItemId());
        ASSERT_NE(item, nullptr);
        // The offer shows the item's shop price, except for a lucky-wheel spin.
        if (item->Type() == kTurntable) {
            offersASpin = true;
        } else {
            EXPECT_TRUE(inShop.contains(item->ID())) << "no shop price for item " << item->ID();
        }
    }
    // At least one prize has to be a turntable item, the one kind excused from having a shop
    // price.
    EXPECT_TRUE(offersASpin);
}

}  // namespace
