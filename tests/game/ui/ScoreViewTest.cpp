// The score view on the shipped templates and sounds: the crowns' order, timing and
// sounds; the reward pool (unowned items and the wheel spin by weight, zero weights and
// owned items left out, gold once everything is owned, nothing offered from an empty
// pool); the draw by running weight (each ticket wins what a pool of one entry per
// ticket gave it; the largest int weights); how each offer is shown; the video offer
// paid once, only for a video asked by its own button; and the navigation buttons
// through the flow controller and the fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/ui/UITween.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/TipsView.h"

using namespace Game;
using RewardViewsTest::RewardViewsFixture;

namespace {

// The length of one game step, used as slack in the timing checks: two frames are about 0.033 s.
constexpr float Frame = 1.0f / 60.0f;

// Opens the score view, forces its offer and reads its state back. The pool and the offer are made
// when the view opens, so tables, ownership and the selected level must be set before OpenScore;
// Offer then replaces the drawn result. Sounds are read from the fixture's journal and videos are
// paid by the desktop test network as time is stepped.
class ScoreViewTest : public RewardViewsFixture {
protected:
    ScoreView* OpenScore() {
        ScoreView* view = Open<ScoreView>("ScoreView");
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a pointer. A failed opening is therefore reported here, but the null still
        // goes back to the caller.
        EXPECT_NE(view, nullptr);
        return view;
    }
    // The offer of one pool entry, as if the draw had picked it.
    void Offer(ScoreView* view, int value) {
        // With a single entry the draw has one possible result. The value is an item id while the
        // view offers items and an amount of gold once it opened with everything owned, so 150
        // works only after OwnEverything.
        view->poolList = {{value, 1}};
        view->ChooseOffer();
    }
    // The tests call this before opening the view they check, because the choice between the item
    // table and the gold table is made at opening.
    void OwnEverything() {
        for (const auto& item : Items()->listData) item->SetIsHave(true);
    }
    // Adds up the weights per value, in ascending order of value. Two entries for the same value
    // would be merged here, so tests that care about the number of entries look at poolList
    // itself.
    std::map<int, int> Tickets(const ScoreView* view) const {
        std::map<int, int> tickets;
        for (const auto& entry : view->poolList) tickets[entry.value] += entry.weight;
        return tickets;
    }
    // Which of the five offer elements are shown.
    std::vector<std::string> ShownOffer(const ScoreView* view) const {
        std::vector<std::string> shown;
        const std::pair<const char*, Engine::Ref<Engine::GameObject>> all[] = {
            {"RewardGold", view->RewardGold},     {"RewardWater", view->RewardWater}, {"RewardFlower", view->RewardFlower},
            {"RewardPen", view->RewardPen},       {"RewardTurntable", view->RewardTurntable}};
        // Active looks at the whole hierarchy, so an offer element under a hidden parent does not
        // count as shown. The order of the list above is the order of the result.
        for (const auto& [name, go] : all) {
            if (Active(go)) shown.push_back(name);
        }
        return shown;
    }
    // Takes a crown index from 0 to 2, counted from the left end of crownArray, and not a crown
    // count.
    bool IconShown(const ScoreView* view, int i) const { return Active(view->crownArray[static_cast<std::size_t>(i)].objCronwIcon); }
};

// --- crowns ---

class CrownAnimationTest : public ScoreViewTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// The parameter is the count asked for and the count that must appear; 5 asked gives 3 shown.
// Crown i, counted from 1, is due 0.2 * i seconds after the call, and the fanfare 0.3 s after the
// last crown: at 0.9 s for three crowns and at 0.3 s for none.
TEST_P(CrownAnimationTest, CrownsAppearEveryFifthOfASecondWithASparkleThenTheFanfare) {
    const auto [asked, shown] = GetParam();
    Build();
    ScoreView* view = OpenScore();
    StepFrames(30);  // the opening's own tweens settle
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(IconShown(view, i)) << "the template shows the crowns until the count arrives";

    // The journal is cleared and the start taken just before the call, so that sounds of the
    // opening are not counted and times are measured from SetCrownCount.
    sounds->entries.clear();
    const float start = Engine::Time::time;
    view->SetCrownCount(asked);
    // No frame has passed, so the hiding must happen inside SetCrownCount; otherwise crowns not
    // won would flash for a frame.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(IconShown(view, i)) << "the icons are hidden at once";

    // -1 means not seen yet, which also serves below as the mark of a crown that never appeared.
    std::vector<float> appeared(3, -1);
    // 1.6 s runs well past the latest expected event at 0.9 s, so extra crowns or a second fanfare
    // would be caught too.
    while (Engine::Time::time - start < 1.6f) {
        StepFrames(1);
        // The journal also scans in its own LateUpdate. Scanning again is harmless, because a
        // source already seen is not recorded twice, and it picks up sounds started later in the
        // same frame.
        sounds->Scan();
        for (int i = 0; i < 3; ++i) {
            if (appeared[static_cast<std::size_t>(i)] < 0 && IconShown(view, i)) appeared[static_cast<std::size_t>(i)] = Engine::Time::time - start;
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("crown " + std::to_string(i + 1));
        if (i < shown) {
            // The window opens at the due time and closes two frames later: crown 2 must appear
            // between 0.399 s and about 0.434 s.
            EXPECT_GE(appeared[static_cast<std::size_t>(i)], 0.2f * static_cast<float>(i + 1) - 0.001f);
            EXPECT_LE(appeared[static_cast<std::size_t>(i)], 0.2f * static_cast<float>(i + 1) + 2 * Frame + 0.001f);
            // Its pop played forward to full size.
            EXPECT_NEAR(view->crownArray[static_cast<std::size_t>(i)].objCronwIcon->transform()->LocalScale().x, 1.0f, 1e-3f);
        } else {
            EXPECT_LT(appeared[static_cast<std::size_t>(i)], 0) << "a crown not won stays hidden";
        }
    }
    const auto crowns = sounds->TimesOf("GetCrown");
    // ASSERT, because the loop below indexes this list up to the shown count.
    ASSERT_EQ(crowns.size(), static_cast<std::size_t>(shown));
    for (int i = 0; i < shown; ++i) EXPECT_NEAR(crowns[static_cast<std::size_t>(i)] - start, 0.2f * static_cast<float>(i + 1), 2 * Frame + 0.001f);
    const auto passed = sounds->TimesOf("LevelPassed");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_NEAR(passed[0] - start, 0.2f * static_cast<float>(shown) + 0.3f, 2 * Frame + 0.001f);
    // With no crown shown the list is empty, and back() on an empty vector is undefined.
    if (shown > 0) {
        EXPECT_GT(passed[0], crowns.back()) << "the fanfare comes after the last crown";
    }
}

// The test name uses only the asked count, so two cases with the same count would clash.
INSTANTIATE_TEST_SUITE_P(Counts, CrownAnimationTest,
                         ::testing::Values(std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}, std::pair{5, 3}),
                         [](const auto& info) { return "Asked" + std::to_string(info.param.first); });

// The same schedule as above, written out with fixed numbers and checked on both sides of each
// moment, so a mistake in the formula of the other test cannot hide here.
TEST_F(ScoreViewTest, ThreeCrownsAtPointTwoFourSixAndTheFanfareAtPointNine) {
    Build();
    ScoreView* view = OpenScore();
    const float start = Engine::Time::time;
    view->SetCrownCount(3);
    // Steps whole frames until at least t has passed, so it can stop up to one frame late. The
    // times are chosen for that: 0.19 is more than half a frame before 0.2, and 0.24 lies beyond
    // 0.2 plus two frames.
    auto stepTo = [&](float t) {
        while (Engine::Time::time - start < t) {
            StepFrames(1);
            sounds->Scan();
        }
    };
    stepTo(0.19f);
    EXPECT_FALSE(IconShown(view, 0));
    stepTo(0.24f);
    EXPECT_TRUE(IconShown(view, 0));
    EXPECT_FALSE(IconShown(view, 1));
    stepTo(0.44f);
    EXPECT_TRUE(IconShown(view, 1));
    EXPECT_FALSE(IconShown(view, 2));
    stepTo(0.64f);
    EXPECT_TRUE(IconShown(view, 2));
    stepTo(0.88f);
    EXPECT_TRUE(sounds->TimesOf("LevelPassed").empty());
    // The fanfare is due at 0.9 s; two frames of slack end at about 0.933 s.
    stepTo(0.94f);
    EXPECT_EQ(sounds->TimesOf("LevelPassed").size(), 1u);
}

// The first animation is stopped between crown 1 at 0.2 s and crown 2 at 0.4 s. Had it gone on,
// crowns 2 and 3 would still appear and a second fanfare would sound.
TEST_F(ScoreViewTest, ANewCountReplacesAnAnimationStillRunning) {
    Build();
    ScoreView* view = OpenScore();
    view->SetCrownCount(3);
    StepSeconds(0.3f);  // one crown shown
    // Scanning before clearing marks sounds that are already playing as seen. Without it the first
    // crown's sound could be recorded after the clear and counted for the new animation.
    sounds->Scan();
    sounds->entries.clear();
    view->SetCrownCount(1);
    StepSeconds(1.5f);
    sounds->Scan();
    EXPECT_EQ(sounds->TimesOf("GetCrown").size(), 1u);
    EXPECT_EQ(sounds->TimesOf("LevelPassed").size(), 1u);
    EXPECT_TRUE(IconShown(view, 0));
    EXPECT_FALSE(IconShown(view, 1));
    EXPECT_FALSE(IconShown(view, 2));
}

// Tweens and crowns are matched by index, so the order in which the tweens are found matters:
// another scale tween ahead of the icons in the template would make the wrong object pop.
TEST_F(ScoreViewTest, TheFirstThreeScaleTweensAreTheCrownIcons) {
    // Installed before the view opens, since a mismatch would be logged while the view is set up.
    TestSupport::LogCatcher log;
    Build();
    ScoreView* view = OpenScore();
    ASSERT_GE(view->crownTwns.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(view->crownTwns[i]->gameObject(), view->crownArray[i].objCronwIcon.Get());
        EXPECT_EQ(view->crownTwns[i]->kind, Engine::UITween::Kind::Scale);
        EXPECT_TRUE(view->crownArray[i].objItem);
        EXPECT_TRUE(view->crownArray[i].objCrownBg);
    }
    EXPECT_FALSE(log.Contains("is not on crown icon"));
}

// --- what the view shows on opening ---

TEST_F(ScoreViewTest, OpeningShowsTheSelectedLevelAndTheWalletAndFollowsItsChanges) {
    Build();
    // Set before opening, because the level label is filled from the selection at that point.
    Levels()->SetNowSelectLevel(3);
    ScoreView* view = OpenScore();
    EXPECT_EQ(view->lblLevel->text(), "Level 3");
    EXPECT_EQ(view->lblGoldValue->text(), std::to_string(StartGold));
    // A positive amount adds gold here: 500 becomes 525, and the 5 added after closing makes 530.
    GameManager::Instance().DoConsume(ItemType::Gold, 25, false);
    EXPECT_EQ(view->lblGoldValue->text(), std::to_string(StartGold + 25));
    // Closing does not end the view's interest in the wallet. The label is still updated while the
    // view is closed.
    view->ToCloseMenu();
    GameManager::Instance().DoConsume(ItemType::Gold, 5, false);
    EXPECT_EQ(view->lblGoldValue->text(), std::to_string(StartGold + 30)) << "the gold label follows the wallet for the view's life";
}

// --- the reward pool ---

TEST_F(ScoreViewTest, AFreshPlayersPoolHoldsEveryUnownedItemAndTheSpinByWeight) {
    Build();
    ScoreView* view = OpenScore();
    EXPECT_FALSE(view->IsGoldOffer());
    const auto tickets = Tickets(view);
    // The shipped table: every shop item 10 tickets, the spin 20; the defaults are owned.
    for (int owned : {101, 201, 301}) EXPECT_EQ(tickets.count(owned), 0u) << owned;
    // at() throws for a missing id, so a dropped item fails the test instead of reading as zero.
    for (int id : {102, 103, 104, 105, 106, 202, 203, 204, 205, 206, 302, 303, 304, 305, 306}) EXPECT_EQ(tickets.at(id), 10) << id;
    EXPECT_EQ(tickets.at(401), 20) << "the spin is offered although it is owned";
    // Fifteen shop items and the spin make 16 entries, although they hold 15 * 10 + 20 = 170
    // tickets between them.
    EXPECT_EQ(view->poolList.size(), 16u) << "one entry per candidate, whatever its weight";
    EXPECT_TRUE(view->HasOffer());
    EXPECT_TRUE(Active(view->GroupVideoReward));
}

TEST_F(ScoreViewTest, ZeroWeightsOwnedItemsAndUnknownIdsNeverEnterThePool) {
    // The columns are row id, item id and weight. Each row stands for one reason to be kept or
    // dropped, and the result is 103 with 7 tickets and 401 with 3. The table must be written
    // before Build, which loads the data modules.
    WriteTable("VideoReward_Item", {{"1", "102", "0"},     // no tickets
                                    {"2", "103", "5"},     // replaced by row 3
                                    {"3", "103", "7"},
                                    {"4", "101", "9"},     // the default flower: owned
                                    {"5", "401", "3"},     // the spin: owned, offered anyway
                                    {"6", "999", "4"},     // no such item
                                    {"7", "202", "2"}});   // bought below
    Build();
    // Bought after the tables are loaded but before the view opens, so the pool has to look at
    // present ownership and not at the defaults.
    Items()->GetDataByID(202)->SetIsHave(true);
    TestSupport::LogCatcher log;
    ScoreView* view = OpenScore();
    EXPECT_EQ(Tickets(view), (std::map<int, int>{{103, 7}, {401, 3}}));
    EXPECT_TRUE(log.Contains("names item 999"));
    // Whatever the draw, only those two are ever offered.
    for (int i = 0; i < 200; ++i) {
        // Draws again from the same pool without reopening; 200 draws would very likely show a
        // stray candidate.
        view->ChooseOffer();
        ASSERT_TRUE(view->videoRewardItem);
        const int id = view->videoRewardItem->Data().ID();
        ASSERT_TRUE(id == 103 || id == 401) << id;
    }
}

TEST_F(ScoreViewTest, OnceEverythingIsOwnedOnlyGoldIsOfferedByItsWeights) {
    // Row 4 repeats the amount 50, so its weight 3 replaces the 2 of row 1 instead of adding to
    // it. The 100 has no tickets, which leaves 50 with 3 and 150 with 1.
    WriteTable("VideoReward_Gold", {{"1", "50", "2"}, {"2", "100", "0"}, {"3", "150", "1"}, {"4", "50", "3"}});
    Build();
    OwnEverything();
    ScoreView* view = OpenScore();
    EXPECT_TRUE(view->IsGoldOffer());
    EXPECT_EQ(Tickets(view), (std::map<int, int>{{50, 3}, {150, 1}})) << "a later row for an amount replaces the earlier";
    // A gold offer has no item behind it; the amount is kept in rewardGoldValue instead.
    EXPECT_FALSE(view->videoRewardItem);
    EXPECT_TRUE(view->rewardGoldValue == 50 || view->rewardGoldValue == 150);
    EXPECT_EQ(ShownOffer(view), (std::vector<std::string>{"RewardGold"}));
    EXPECT_EQ(view->lblRewardGoldValue->text(), std::to_string(view->rewardGoldValue));
    EXPECT_FALSE(Active(view->GroupFree));
}

TEST_F(ScoreViewTest, AnEmptyPoolHidesTheOfferAndItsButtonAsksForNoVideo) {
    // Both rows have weight 0 while shop items are still unowned. The pool is therefore empty
    // without falling back to gold, which is kept for a player who owns everything.
    WriteTable("VideoReward_Item", {{"1", "102", "0"}, {"2", "401", "0"}});
    Build();
    ScoreView* view = OpenScore();
    EXPECT_TRUE(view->poolList.empty());
    EXPECT_FALSE(view->HasOffer());
    EXPECT_FALSE(Active(view->GroupVideoReward));
    // Compared as a difference, so advert calls made earlier do not matter.
    const auto videosBefore = bridge->Calls("logAdvOpen").size();
    // Click is called directly and so works on a hidden button, which the fixture's Tap would
    // skip. The view itself must refuse to ask for a video.
    view->btnVideoReward->Click();  // even a click that reached it
    EXPECT_FALSE(view->isClickVideo);
    EXPECT_EQ(bridge->Calls("logAdvOpen").size(), videosBefore);
    // Even a reward that arrives from elsewhere must find nothing to pay out.
    PublishReward();
    EXPECT_FALSE(Items()->GetDataByID(102)->IsHave());
    EXPECT_EQ(RewardBoxView::Instance(), nullptr);
}

// The draw by running weight gives every ticket to the candidate a pool of one entry per
// ticket (in ascending order of the candidates) gave it: the same offer for the same
// ticket, so the same chances.
struct TicketCase {
    const char* name;
    std::vector<DataFixtures::Cells> rows;  // VideoReward_Item rows, or VideoReward_Gold rows
    bool gold;                              // everything is owned: the gold table is drawn
};

// Runs the same comparison over item pools and a gold pool, with the table to replace chosen by
// the case.
class PoolTicketTest : public ScoreViewTest, public ::testing::WithParamInterface<TicketCase> {};

// Builds the plain pool with one entry per ticket and compares every ticket with it. For the case
// "Items" the order is 102 once, 203 twice, 306 three times and 401 four times, so ticket 0 wins
// 102, tickets 1 and 2 win 203, 3 to 5 win 306 and 6 to 9 win 401.
TEST_P(PoolTicketTest, EachTicketWinsTheCandidateItWonWhenThePoolHeldOneEntryPerTicket) {
    const TicketCase& c = GetParam();
    WriteTable(c.gold ? "VideoReward_Gold" : "VideoReward_Item", c.rows);
    Build();
    // Must come before the opening below, or the view would draw from the item table.
    if (c.gold) OwnEverything();
    ScoreView* view = OpenScore();
    ASSERT_EQ(view->IsGoldOffer(), c.gold);
    std::vector<int> oneEntryPerTicket;
    // The map is ordered by value, which gives the ascending order that the ticket numbers depend
    // on.
    for (const auto& [value, tickets] : Tickets(view)) oneEntryPerTicket.insert(oneEntryPerTicket.end(), tickets, value);
    std::size_t total = 0;
    for (const auto& row : c.rows) total += std::stoul(row[2]);
    // The total comes from the raw rows, so this also shows that no candidate was dropped. It
    // holds because the cases use no zero weights, repeated values or owned shop items.
    ASSERT_EQ(oneEntryPerTicket.size(), total);
    for (std::size_t ticket = 0; ticket < total; ++ticket) {
        const int index = view->PoolIndexForTicket(static_cast<long long>(ticket));
        ASSERT_GE(index, 0) << "ticket " << ticket;
        EXPECT_EQ(view->poolList[static_cast<std::size_t>(index)].value, oneEntryPerTicket[ticket]) << "ticket " << ticket;
    }
    // Valid tickets run from 0 to total - 1, so the total itself is the first one outside.
    EXPECT_EQ(view->PoolIndexForTicket(static_cast<long long>(total)), -1) << "past the last ticket";
    EXPECT_EQ(view->PoolIndexForTicket(-1), -1);
}

// The rows are out of order on purpose. In the gold case 50 takes tickets 0 to 4, 100 takes ticket
// 5 and 150 takes 6 and 7, although 150 comes first in the table.
INSTANTIATE_TEST_SUITE_P(
    Pools, PoolTicketTest,
    ::testing::Values(TicketCase{"Items", {{"1", "306", "3"}, {"2", "102", "1"}, {"3", "401", "4"}, {"4", "203", "2"}}, false},
                      TicketCase{"OneItem", {{"1", "205", "7"}}, false},
                      TicketCase{"Gold", {{"1", "150", "2"}, {"2", "50", "5"}, {"3", "100", "1"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A weight is any int of the table: the largest weights, adding up beyond 32 bits, are
// drawn without a pool entry per ticket (which would take 16 GB here).
TEST_F(ScoreViewTest, TheLargestWeightsAreDrawnWithoutOneEntryPerTicket) {
    // 2147483647, so the three weights add up to 4294967295. A running sum kept in a 32-bit int
    // would overflow at the second entry.
    const std::string most = std::to_string(std::numeric_limits<int>::max());
    WriteTable("VideoReward_Item", {{"1", "102", most}, {"2", "202", most}, {"3", "401", "1"}});
    WriteTable("VideoReward_Gold", {{"1", "50", most}, {"2", "100", most}});
    Build();
    ScoreView* view = OpenScore();
    ASSERT_EQ(view->poolList.size(), 3u);
    std::map<int, int> offered;
    for (int i = 0; i < 400; ++i) {
        view->ChooseOffer();
        ASSERT_TRUE(view->HasOffer());
        ASSERT_TRUE(view->videoRewardItem);
        ++offered[view->videoRewardItem->Data().ID()];
    }
    // The spin has a chance of one in 4294967295 per draw, so seeing it in 400 draws is
    // practically excluded.
    EXPECT_EQ(offered[102] + offered[202], 400) << "the spin's one ticket in four billion";
    // About 200 wins are expected for each item with a standard deviation of 10, so 140 is six
    // deviations below. A sum that overflowed would favour one side and fail here.
    EXPECT_GT(offered[102], 140);
    EXPECT_GT(offered[202], 140);

    OwnEverything();
    // Ownership changed while the view was open, so it is closed and opened again to have the pool
    // made from the gold table.
    view->ToCloseMenu();
    view = OpenScore();
    ASSERT_TRUE(view->IsGoldOffer());
    ASSERT_EQ(view->poolList.size(), 2u);
    EXPECT_TRUE(view->rewardGoldValue == 50 || view->rewardGoldValue == 100) << view->rewardGoldValue;
}

// --- how an offer is shown ---

struct OfferCase {
    // Used as the suffix of the test name, so it must be unique among the cases.
    const char* name;
    int itemId;
    const char* element;
    const char* picture;  // sprite name ending, or the colour for water
    const char* price;    // "" when the free badge is hidden
};

// One case per kind of item, since water, flower, pen and spin are each shown by a different
// element.
class OfferShownTest : public ScoreViewTest, public ::testing::WithParamInterface<OfferCase> {};

// The view has already drawn and shown an offer of its own when Offer replaces it, so the elements
// of that earlier offer must be hidden again as well.
TEST_P(OfferShownTest, OnlyTheOffersOwnElementIsShownWithItsPictureAndPrice) {
    const OfferCase& c = GetParam();
    Build();
    ScoreView* view = OpenScore();
    Offer(view, c.itemId);
    ASSERT_TRUE(view->videoRewardItem);
    EXPECT_EQ(view->videoRewardItem->Data().ID(), c.itemId);
    EXPECT_EQ(ShownOffer(view), (std::vector<std::string>{c.element}));
    const std::string element = c.element;
    if (element == "RewardWater") {
        // Water is told apart by its tint alone, so the case holds a hex colour and no sprite is
        // compared.
        const Engine::Color want = CommonTools::HexToColor(c.picture);
        EXPECT_EQ(view->picRewardWater->color, want);
    } else if (element == "RewardFlower" || element == "RewardPen") {
        const Engine::Image* pic = element == "RewardFlower" ? view->picRewardFlower.Get() : view->picRewardPen.Get();
        const std::string sprite = SpriteName(pic);
        EXPECT_NE(sprite.find(c.picture), std::string::npos) << sprite;
        // White leaves the picture in its own colours; any other tint would discolour the flower
        // or pen.
        EXPECT_EQ(pic->color, Engine::Color::White());
    }
    if (std::string(c.price).empty()) {
        EXPECT_FALSE(Active(view->GroupFree));
    } else {
        EXPECT_TRUE(Active(view->GroupFree));
        EXPECT_EQ(view->lblRewardItemPrice->text(), c.price);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OfferShownTest,
                         ::testing::Values(OfferCase{"Water", 202, "RewardWater", "FF7EB6FF", "200"},
                                           OfferCase{"Flower", 102, "RewardFlower", "Flower_Tulip", "300"},
                                           OfferCase{"Pen", 306, "RewardPen", "Pen_Wand", "1200"},
                                           OfferCase{"Spin", 401, "RewardTurntable", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Weights 1 and 3 give chances of 0.25 and 0.75. Over 2000 openings the standard deviation of a
// share is about 0.0097, so the tolerance of 0.04 is roughly four of them.
TEST_F(ScoreViewTest, EachOpeningDrawsAnOfferAgainByWeight) {
    WriteTable("VideoReward_Item", {{"1", "102", "1"}, {"2", "202", "3"}});
    Build();
    // A fixed seed makes the counts the same from run to run.
    CommonTools::SeedRandom(99u);
    std::map<int, int> offered;
    ScoreView* view = OpenScore();
    for (int i = 0; i < 2000; ++i) {
        view->ToCloseMenu();
        // The result is dropped because the loop counts on a reopened view being the same
        // instance; a new one would leave the view pointer out of date.
        OpenScore();
        ++offered[view->videoRewardItem->Data().ID()];
    }
    EXPECT_NEAR(offered[202] / 2000.0, 0.75, 0.04);
    EXPECT_NEAR(offered[102] / 2000.0, 0.25, 0.04);
}

// --- the video offer ---

TEST_F(ScoreViewTest, AnItemFromTheVideoIsOwnedShownInTheBoxAndPaidOnce) {
    Build();
    ScoreView* view = OpenScore();
    Offer(view, 103);
    sounds->entries.clear();
    view->btnVideoReward->Click();
    // Scanned without stepping a frame, so that a click sound started by the button would be
    // caught right away.
    sounds->Scan();
    EXPECT_TRUE(view->isClickVideo);
    EXPECT_TRUE(sounds->TimesOf("Click").empty()) << "the video button plays no click";
    EXPECT_EQ(CountEvent("logByFlurry", "Video_ScoreClickCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_score_click"), 1);
    EXPECT_FALSE(Items()->GetDataByID(103)->IsHave()) << "nothing before the video has paid";

    // The video pays after two seconds; the rest is margin.
    StepSeconds(2.5f);
    EXPECT_FALSE(view->isClickVideo);
    EXPECT_TRUE(Items()->GetDataByID(103)->IsHave());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_IsHave_103", 0), 1) << "ownership is saved at once";
    EXPECT_FALSE(Items()->GetDataByID(103)->IsSelect()) << "a won item is not put in use";
    EXPECT_EQ(CountEvent("logByFlurry", "Video_ScoreSucceedCount"), 1);
    // Event names are compared letter by letter, so this spelling has to match what the view logs.
    EXPECT_EQ(CountEvent("logClick", "AD_score_scceed"), 1);
    RewardBoxView* box = RewardBoxView::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->gameObject()->ActiveSelf());
    EXPECT_NE(SpriteName(box->picRewardFlower.Get()).find("Flower_Rose"), std::string::npos);
    EXPECT_TRUE(Active(view->GroupVideoReward)) << "the offer goes when the box is dismissed";

    // Hiding the offer is left to the action passed with the box, so the offer goes away with this
    // click and not with the payment.
    box->btnOk->Click();
    EXPECT_FALSE(box->gameObject()->ActiveSelf());
    EXPECT_FALSE(Active(view->GroupVideoReward));

    // A later paying video (asked by another view) grants nothing more here.
    const int gold = Gold();
    // The reward event carries no sender. The view tells its own video by isClickVideo, which the
    // first payment has cleared, so this second event must change nothing.
    PublishReward();
    EXPECT_FALSE(box->gameObject()->ActiveSelf());
    EXPECT_EQ(Gold(), gold);
    EXPECT_EQ(CountEvent("logByFlurry", "Video_ScoreSucceedCount"), 1);
}

// Same broadcast event, but without a click first: isClickVideo was never set, so neither the item
// nor the box may come.
TEST_F(ScoreViewTest, ARewardNotAskedForByTheOfferButtonGrantsNothing) {
    Build();
    ScoreView* view = OpenScore();
    Offer(view, 104);
    PublishReward();
    EXPECT_FALSE(Items()->GetDataByID(104)->IsHave());
    EXPECT_EQ(RewardBoxView::Instance(), nullptr);
    EXPECT_TRUE(Active(view->GroupVideoReward));
}

// The same amount must arrive in four places: the wallet, the saved preference, the gold label and
// the box. With 150 on offer the first three read 650.
TEST_F(ScoreViewTest, GoldFromTheVideoAddsExactlyTheShownAmount) {
    Build();
    OwnEverything();
    ScoreView* view = OpenScore();
    Offer(view, 150);
    view->btnVideoReward->Click();
    StepSeconds(2.5f);
    EXPECT_EQ(Gold(), StartGold + 150);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Gold_", 0), StartGold + 150);
    EXPECT_EQ(view->lblGoldValue->text(), std::to_string(StartGold + 150));
    RewardBoxView* box = RewardBoxView::Instance();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->lblGoldValue->text(), "150");
    // The flower group stays at scale 0, so the gold box does not show an item beside the amount.
    EXPECT_NEAR(box->objRewardFlower->transform()->LocalScale().x, 0.0f, 1e-6f);
    PublishReward();
    EXPECT_EQ(Gold(), StartGold + 150) << "paid once";
}

TEST_F(ScoreViewTest, WithoutAVideoNothingIsPendingAndTheTipSaysSo) {
    // Set before Build, which already steps 0.6 s and would otherwise load the first video in that
    // time.
    Engine::Settings::Set("ads.videoFillRate", 0.0);
    Build();
    ScoreView* view = OpenScore();
    Offer(view, 105);
    view->btnVideoReward->Click();
    EXPECT_FALSE(view->isClickVideo);
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "No video at this time");
    // The failed request must leave nothing behind that a later reward from another view could
    // complete.
    PublishReward();
    EXPECT_FALSE(Items()->GetDataByID(105)->IsHave());
}

// The video is asked for while 102 is on offer and pays after the view has been reopened with 203.
// Opening clears the pending mark, so neither the old nor the new item is given.
TEST_F(ScoreViewTest, AVideoLeftPendingByAnEarlierOpeningDoesNotPayTheNewOffer) {
    Build();
    ScoreView* view = OpenScore();
    Offer(view, 102);
    view->btnVideoReward->Click();
    ASSERT_TRUE(view->isClickVideo);
    view->ToCloseMenu();
    OpenScore();
    Offer(view, 203);
    EXPECT_FALSE(view->isClickVideo);
    StepSeconds(2.5f);  // the old video pays now
    EXPECT_FALSE(Items()->GetDataByID(102)->IsHave());
    EXPECT_FALSE(Items()->GetDataByID(203)->IsHave());
    EXPECT_EQ(RewardBoxView::Instance(), nullptr);
}

// The spin takes another path than an item: its own analytics events, no reward box, and a fade
// that opens the wheel on top while the score view stays open. Both views then listen to the same
// reward event, so the second half checks that just the wheel reacts.
TEST_F(ScoreViewTest, TheSpinOfferOpensTheWheelBehindTheFadeAndStaysOpenBeneath) {
    Build();
    ScoreView* view = OpenScore();
    Offer(view, 401);
    view->btnVideoReward->Click();
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableClickCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_turntable_click"), 1);
    EXPECT_EQ(CountEvent("logByFlurry", "Video_ScoreClickCount"), 0);
    // 0.2 s after the payment the fade has begun but the screen is not yet black.
    StepSeconds(2.2f);  // the video pays at 2 s
    EXPECT_FALSE(Active(view->GroupVideoReward)) << "hidden at once";
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableSucceedCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_turntable_succeed"), 1);
    EXPECT_EQ(Live<TurntableView>("TurntableView"), nullptr) << "the wheel opens at full black";
    // Now 0.8 s after the payment, past full black.
    StepSeconds(0.6f);
    TurntableView* wheel = Live<TurntableView>("TurntableView");
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->IsOpened);
    EXPECT_TRUE(view->IsOpened);
    EXPECT_TRUE(view->ViewComponent()->ActiveSelf());
    EXPECT_EQ(RewardBoxView::Instance(), nullptr) << "a spin is not shown in the reward box";

    // The wheel's own video gives the wheel a spin; the score view beneath pays nothing.
    wheel->BtnStart->Click();
    // Long enough for the spin to end and its prize to be given, after which the wheel needs a
    // video for the next spin.
    StepSeconds(3.1f);
    ASSERT_FALSE(wheel->isCanTurntable);
    // A colour the wheel gave shows in the box: dismissed, as the player would.
    if (RewardBoxView* box = RewardBoxView::Instance(); box && box->gameObject()->ActiveSelf()) box->OnOk();
    // Gold and ownership are counted after the first spin's prize, so any difference later would
    // come from the video event alone.
    const int gold = Gold();
    const auto items = Items();
    int owned = 0;
    for (const auto& item : items->listData) owned += item->IsHave() ? 1 : 0;
    // Asked for by the wheel, so the score view's isClickVideo stays false and the reward must
    // just give the wheel another spin.
    wheel->BtnVideo->Click();
    StepSeconds(2.5f);
    EXPECT_TRUE(wheel->isCanTurntable);
    EXPECT_EQ(Gold(), gold);
    int ownedAfter = 0;
    for (const auto& item : items->listData) ownedAfter += item->IsHave() ? 1 : 0;
    EXPECT_EQ(ownedAfter, owned);
    EXPECT_TRUE(RewardBoxView::Instance() == nullptr || !RewardBoxView::Instance()->gameObject()->ActiveSelf())
        << "the score view shows no prize";
    EXPECT_EQ(CountEvent("logByFlurry", "Video_ScoreSucceedCount"), 0);
}

// --- cross-promotion ---

TEST_F(ScoreViewTest, OpeningMovesThePromotionInWithACoinUpdateThenShowsTheBar) {
    Build();
    // Shared with the hooks: they stay installed while the fixture's scene goes.
    const auto calls = std::make_shared<std::vector<std::string>>();
    // Keeps the callback that the view hands to moveIn, so the test can call it later in the place
    // of the promotion.
    const auto coinUpdate = std::make_shared<std::function<void()>>();
    ScoreView::Promotion().moveIn = [calls, coinUpdate](float x, float y, std::function<void()> update) {
        calls->push_back("moveIn " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
        *coinUpdate = std::move(update);
    };
    ScoreView::Promotion().showAdBar = [calls] { calls->push_back("showAdBar"); };
    ScoreView* view = OpenScore();
    EXPECT_EQ(*calls, (std::vector<std::string>{"moveIn -1 -1", "showAdBar"}));
    ASSERT_TRUE(*coinUpdate);
    // Written straight to the saved preference, past the wallet. The callback must make the wallet
    // read it again and refresh the label, or both would stay at 500.
    Engine::PlayerPrefs::SetInt("Player_Gold_", 777);  // the promotion side paid coins
    (*coinUpdate)();
    EXPECT_EQ(Gold(), 777);
    EXPECT_EQ(view->lblGoldValue->text(), "777");
}

TEST_F(ScoreViewTest, ClosingMovesThePromotionOutSoItsButtonsNeverSitOverALevel) {
    // The flow controller is needed here, since next level goes through it before the view closes.
    Build(true);
    Levels()->SetNowSelectLevel(1);
    const auto calls = std::make_shared<std::vector<std::string>>();
    ScoreView::Promotion().moveIn = [calls](float, float, std::function<void()>) { calls->push_back("moveIn"); };
    ScoreView::Promotion().moveOut = [calls] { calls->push_back("moveOut"); };
    ScoreView* view = OpenScore();
    view->btnNextLevel->Click();
    // The view closes half a second after the click, so 0.6 s is enough to see moveOut.
    StepSeconds(0.6f);
    ASSERT_FALSE(view->IsOpened);
    EXPECT_EQ(*calls, (std::vector<std::string>{"moveIn", "moveOut"}));
}

// --- navigation ---

TEST_F(ScoreViewTest, NextLevelMovesOnAndClosesHalfASecondLater) {
    Build(true);
    Levels()->SetNowSelectLevel(1);
    ScoreView* view = OpenScore();
    sounds->entries.clear();
    view->btnNextLevel->Click();
    sounds->Scan();
    EXPECT_EQ(sounds->TimesOf("Click").size(), 1u);
    EXPECT_EQ(Levels()->NowSelectLevel(), 2);
    StepSeconds(0.4f);
    EXPECT_TRUE(view->IsOpened);
    StepSeconds(0.15f);
    EXPECT_FALSE(view->IsOpened);
    EXPECT_FALSE(view->ViewComponent()->ActiveSelf());
}

TEST_F(ScoreViewTest, NextLevelOnTheLastLevelStaysWithTheControllersTip) {
    Build(true);
    // Taken from the level list, so the test keeps working when levels are added.
    const int last = Levels()->list.back()->Level();
    Levels()->SetNowSelectLevel(last);
    ScoreView* view = OpenScore();
    view->btnNextLevel->Click();
    // Twice the usual closing delay, so a close that was scheduled by mistake would have happened
    // by now.
    StepSeconds(1.0f);
    EXPECT_TRUE(view->IsOpened);
    EXPECT_EQ(Levels()->NowSelectLevel(), last);
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "The new level will be released soon!");
}

TEST_F(ScoreViewTest, RestartAsksTheControllerAndClosesHalfASecondLater) {
    Build(true);
    std::vector<GameState> asked;
    // Records into a local of this test. The handler is kept in a variable because the same one is
    // needed to remove it.
    const EventHandler recorder(this, "states", [&](const EventData& d) { asked.push_back(d.Get<GameState>()); });
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_RefreshGameState, recorder);
    ScoreView* view = OpenScore();
    view->btnReStart->Click();
    EXPECT_EQ(asked, (std::vector<GameState>{GameState::Load}));
    StepSeconds(0.4f);
    EXPECT_TRUE(view->IsOpened);
    StepSeconds(0.15f);
    EXPECT_FALSE(view->IsOpened);
    // Must be removed before the body ends, as a later state change would otherwise write to a
    // vector that is gone.
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_RefreshGameState, recorder);
}

// Pairs a button's element name with the class name of the view that it must open.
struct FadeCase {
    const char* button;
    const char* opens;
};

class FadeButtonTest : public ScoreViewTest, public ::testing::WithParamInterface<FadeCase> {};

// The switch is bracketed in time: at 0.4 s the score view is still open, and at 0.6 s it is
// closed and the new view is open.
TEST_P(FadeButtonTest, TheScreenChangesAtFullBlack) {
    Build(true);
    // Set to true first so that clearing it can be seen. Home must reset it, while the other
    // buttons must leave it alone.
    GameControl::Instance()->isShowPromptLine = true;
    ScoreView* view = OpenScore();
    const std::string button = GetParam().button;
    Engine::Button* b = view->FindComponet<Engine::Button>(button);
    ASSERT_NE(b, nullptr);
    sounds->entries.clear();
    b->Click();
    sounds->Scan();
    EXPECT_EQ(sounds->TimesOf("Click").size(), 1u);
    EXPECT_EQ(GameControl::Instance()->isShowPromptLine, button != "btnHome") << "home forgets the bought hint";
    StepSeconds(0.4f);
    EXPECT_TRUE(view->IsOpened) << "nothing changes before the screen is black";
    StepSeconds(0.2f);
    EXPECT_FALSE(view->IsOpened);
    // Fetched as the common base class because the opened views have different types; being open
    // is all that is checked.
    UIMediator* next = Live<UIMediator>(GetParam().opens);
    ASSERT_NE(next, nullptr) << GetParam().opens;
    EXPECT_TRUE(next->IsOpened);
}

// AddGold and btnShop both lead to the shop, so each needs a case of its own to show that it is
// wired.
INSTANTIATE_TEST_SUITE_P(Buttons, FadeButtonTest,
                         ::testing::Values(FadeCase{"btnHome", "StartView"}, FadeCase{"btnLevel", "LevelView"},
                                           FadeCase{"AddGold", "ShopView"}, FadeCase{"btnShop", "ShopView"}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
