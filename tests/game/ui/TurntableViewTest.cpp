// The lucky wheel: the weighted draw (the 10, 0, 30, 0, 0, 60 table ticket by ticket and
// by a seeded random), the absolute target angle and the sector under the pointer at
// 60 * i degrees, a spin that pays gold and shows its coins, the close button's timing,
// one payout per spin, another spin for a video, a table without rows, colour slots
// (the water of that colour, or a tip when there is nothing to give), and the promotion
// bar while the wheel is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITween.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/StartView.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/TipsView.h"
#include "game/ui/TurntableRewardItem.h"

using namespace Game;
using RewardViewsTest::RewardViewsFixture;

namespace {

// --- the draw and the angle, on their own ---

TEST(TurntableDraw, TicketsGoToTheFirstRowWhoseRunningWeightPassesThem) {
    // The running totals are 10, 10, 40, 40, 40, 100. Ticket 9 is below 10 and takes row 0; ticket
    // 10 is not below row 1's total of 10 and goes on to row 2; ticket 40 goes on to row 5. A row
    // of weight zero repeats the total before it and so can't be reached.
    const std::vector<int> weights = {10, 0, 30, 0, 0, 60};
    for (long long ticket = 0; ticket < 100; ++ticket) {
        const int expected = ticket < 10 ? 0 : ticket < 40 ? 2 : 5;
        // The fallback of -1 is no row's index, so a ticket that matched nothing could not pass
        // for a win.
        ASSERT_EQ(TurntableView::AwardForTicket(weights, ticket, -1), expected) << "ticket " << ticket;
    }
    EXPECT_EQ(TurntableView::AwardForTicket(weights, 100, 4), 4) << "past the total: the previous result";
    EXPECT_EQ(TurntableView::AwardForTicket(weights, -1, 4), 4);
}

TEST(TurntableDraw, SeededDrawsFollowTheWeightsAndZeroWeightsNeverWin) {
    const std::vector<int> weights = {10, 0, 30, 0, 0, 60};
    // The fixed seed makes each run draw the same sequence. The tolerances are also wide for
    // chance: with 60000 draws the standard deviations are about 73, 112 and 120, so 400 and 600
    // are at least five of them.
    std::mt19937 random(12345u);
    std::vector<int> wins(6, 0);
    constexpr int Draws = 60000;
    for (int i = 0; i < Draws; ++i) ++wins[static_cast<std::size_t>(TurntableView::DrawAward(weights, 0, random))];
    EXPECT_EQ(wins[1] + wins[3] + wins[4], 0);
    EXPECT_NEAR(wins[0], Draws * 0.1, 400);
    EXPECT_NEAR(wins[2], Draws * 0.3, 600);
    EXPECT_NEAR(wins[5], Draws * 0.6, 600);
}

TEST(TurntableDraw, WithNothingToDrawThePreviousResultStands) {
    std::mt19937 random(1u);
    // An empty list, a list of zeros and one with a negative weight all have a total of nothing,
    // so there is no ticket to draw. The previous result, 3, comes back unchecked although none of
    // these lists has a row 3; callers must make sure that the index fits their rows.
    for (const std::vector<int>& weights : {std::vector<int>{}, std::vector<int>{0, 0, 0}, std::vector<int>{-5, 0}}) {
        EXPECT_EQ(TurntableView::DrawAward(weights, 3, random), 3);
    }
    // With -5 taken as 0 the total is 2, and both tickets go to row 2. Summed as it stands, the
    // total would be -3 and nothing could be drawn.
    EXPECT_EQ(TurntableView::DrawAward({-5, 0, 2}, 3, random), 2) << "a negative weight counts as none";
}

TEST(TurntableDraw, TheTargetIsElevenTurnsLessOneSectorPerIndex) {
    for (int i = 0; i < 6; ++i) {
        const float angle = TurntableView::TargetAngle(i);
        EXPECT_FLOAT_EQ(angle, -(3960.0f - 60.0f * static_cast<float>(i)));
        // fmod keeps the sign of its first argument, so a negative angle leaves a negative rest.
        // For index 2 the target is -3840, the rest is -240, and adding 360 gives the expected
        // 120.
        float rest = std::fmod(angle, 360.0f);
        if (rest < 0) rest += 360.0f;
        EXPECT_NEAR(rest, std::fmod(60.0f * static_cast<float>(i), 360.0f), 1e-3f) << i;
        // Index 5 is the tightest case: -(3960 - 300) is exactly -3660, ten turns and one sector.
        EXPECT_LE(angle, -3660.0f) << "more than ten full turns";
    }
}

// --- the view ---

class TurntableViewTest : public RewardViewsFixture {
protected:
    // A wheel whose slots are (type, icon, weight, amount).
    struct Slot {
        // Decides what the slot pays: 3 is gold, 1 is a water colour, and any other value used
        // here pays nothing.
        int type;
        // For a gold slot the name of a picture; for a colour slot the colour itself as eight hex
        // digits, which also identifies the water to give.
        const char* icon;
        // The weight in the draw. A test forces a result by leaving one slot as the only one above
        // zero.
        int power;
        int num;
    };
    // Replaces the wheel table in this test's resource root, so it has to run before Build reads
    // the tables. Row ids start at 1 while mIndex counts from 0: the row with id 3 is result 2. An
    // empty list gives a table without rows.
    void WriteWheel(const std::vector<Slot>& slots) {
        std::vector<DataFixtures::Cells> rows;
        int id = 1;
        for (const Slot& s : slots) {
            rows.push_back({std::to_string(id), "slot", std::to_string(s.type), "Slot", s.icon, std::to_string(s.power),
                            std::to_string(s.num)});
            ++id;
        }
        WriteTable("Turntable_Award", rows);
    }
    TurntableView* OpenWheel() {
        TurntableView* view = Open<TurntableView>("TurntableView");
        EXPECT_NE(view, nullptr);
        return view;
    }
    // The angle comes back as it was set, not folded into 0 to 360, so it can be compared with
    // TargetAngle directly; tests that want the position on the circle fold it themselves.
    float WheelAngle(const TurntableView* view) const { return view->rotateTarget->transform()->LocalEulerAngles().z; }
    // Collects the caption of each coin effect now on the canvas, one per payout. An empty list
    // therefore means that no coins were sent flying.
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (Engine::GameObject* effect : CanvasChildren("GetGold(Clone)")) {
            for (Engine::Text* text : effect->GetComponentsInChildren<Engine::Text>(true)) {
                if (text->gameObject()->Name() == "Content") captions.push_back(text->text());
            }
        }
        return captions;
    }
    // Spins and waits until the wheel has stopped.
    void SpinAndStop(TurntableView* view) {
        // The spin takes about three seconds, and 3.05 leaves a few frames to spare. A failed
        // ASSERT in here leaves only this helper, and the calling test goes on.
        Tap(view->BtnStart);
        ASSERT_TRUE(view->IsSpinning());
        StepSeconds(3.05f);
        ASSERT_FALSE(view->IsSpinning());
    }
};

TEST_F(TurntableViewTest, TheShippedWheelShowsSixPrizesAndColourSlotsAsSwatches) {
    Build();
    TurntableView* view = OpenWheel();
    const auto& rows = view->Rows();
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("sector " + std::to_string(i + 1));
        TurntableRewardItem* item = view->turntableRewards[i].Get();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->gameObject()->ActiveInHierarchy());
        EXPECT_EQ(item->text->text(), std::to_string(rows[i]->num()));
        const std::string sprite = SpriteName(item->icon.Get());
        // A colour slot shares one drop picture and gets its colour by tinting; a gold slot has
        // its own picture and stays white, which leaves the picture's colours as they are.
        if (rows[i]->Type() == TurntableView::TypeColor) {
            EXPECT_NE(sprite.find("ColorDrop"), std::string::npos) << sprite;
            EXPECT_EQ(item->icon->color, CommonTools::HexToColor(rows[i]->Icon()));
        } else {
            EXPECT_NE(sprite.find(rows[i]->Icon()), std::string::npos) << sprite;
            EXPECT_EQ(item->icon->color, Engine::Color::White());
        }
        EXPECT_FALSE(item->icon->sprite->GetTexture()->IsPlaceholder());
    }
    EXPECT_TRUE(view->isCanTurntable);
    EXPECT_EQ(view->mIndex, 0);
    EXPECT_FLOAT_EQ(WheelAngle(view), 0.0f);
    EXPECT_EQ(view->lblGoldValue->text(), std::to_string(StartGold));
    EXPECT_TRUE(Active(view->BtnStart));
    EXPECT_TRUE(view->BtnStart->Interactable());
    EXPECT_FALSE(Active(view->BtnVideo));
    EXPECT_FALSE(Active(view->BtnClose));
}

TEST_F(TurntableViewTest, EachPrizeSitsUnderThePointerWhenTheWheelIsTurnedToIt) {
    Build();
    TurntableView* view = OpenWheel();
    auto* canvasRect = dynamic_cast<Engine::RectTransform*>(canvas->transform());
    Engine::Transform* wheel = view->rotateTarget->transform();
    Engine::GameObject* pointer = view->FindElement("picPointer");
    ASSERT_NE(pointer, nullptr);
    for (int i = 0; i < 6; ++i) {
        // Both angles must show the same sector: for index 1 they are 60 and -3900, and -3900 is
        // eleven turns back plus 60. This ties the arithmetic of TargetAngle to where the prizes
        // really sit in the template.
        for (float angle : {60.0f * static_cast<float>(i), TurntableView::TargetAngle(i)}) {
            SCOPED_TRACE("sector " + std::to_string(i + 1) + " at " + std::to_string(angle));
            wheel->SetLocalEulerAngles({0, 0, angle});
            // No frame is stepped in this loop, so the layout is brought up to date by hand before
            // positions are read.
            canvasRect->UpdateLayout();
            const Engine::Vector3 centre = wheel->Position();
            const Engine::Vector3 prize = view->turntableRewards[static_cast<std::size_t>(i)]->transform()->Position();
            const Engine::Vector3 tip = pointer->transform()->Position();
            EXPECT_NEAR(prize.x, centre.x, 0.5f) << "straight above the centre";
            EXPECT_GT(prize.y, centre.y + 100.0f);
            EXPECT_NEAR(tip.x, centre.x, 0.5f) << "the pointer is above the centre too";
            EXPECT_GT(tip.y, prize.y);
            for (int other = 0; other < 6; ++other) {
                if (other == i) continue;
                const Engine::Vector3 p = view->turntableRewards[static_cast<std::size_t>(other)]->transform()->Position();
                // Comparing with the other five sectors rules out a wheel whose prizes overlap or
                // whose order differs from the table's.
                EXPECT_LT(p.y, prize.y - 1.0f) << "sector " << other + 1 << " is lower";
            }
        }
    }
}

TEST_F(TurntableViewTest, ASpinTurnsToTheDrawnSectorPaysItsGoldAndShowsTheCoins) {
    // Only the third slot has a weight, so the draw must give index 2 and 50 gold whatever the
    // random state.
    WriteWheel({{3, "Wheel_GoldSmall", 0, 20}, {1, "FF7EB6FF", 0, 1}, {3, "Wheel_GoldMedium", 5, 50},
                {3, "Wheel_GoldLarge", 0, 200}, {1, "A06CF0FF", 0, 1}, {3, "Wheel_GoldBag", 0, 100}});
    Build();
    TurntableView* view = OpenWheel();
    // Emptied before the tap, so that sounds from opening the view are not counted with the spin's
    // click.
    sounds->entries.clear();
    Tap(view->BtnStart);
    sounds->Scan();
    EXPECT_EQ(sounds->TimesOf("Click").size(), 1u);
    // The result is fixed when the spin starts; the rotation only shows it. Payment waits for the
    // stop, as the unchanged gold halfway through proves.
    EXPECT_EQ(view->mIndex, 2);
    EXPECT_NE(scene.Find("Rotate"), nullptr) << "the rotation runs on its own object";
    StepSeconds(1.5f);
    EXPECT_TRUE(view->IsSpinning());
    EXPECT_EQ(Gold(), StartGold) << "nothing is paid before the wheel stops";
    EXPECT_NEAR(view->BtnStart->transform()->LocalScale().x, 0.0f, 1e-3f) << "the spin button has shrunk away";
    StepSeconds(1.55f);
    EXPECT_FALSE(view->IsSpinning());
    // For index 2 this is -3840, reached exactly and not just approached, so rounding in the
    // rotation does not build up from spin to spin.
    EXPECT_FLOAT_EQ(WheelAngle(view), TurntableView::TargetAngle(2));
    EXPECT_EQ(Gold(), StartGold + 50);
    EXPECT_EQ(view->lblGoldValue->text(), std::to_string(StartGold + 50));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"+ 50"}));
    EXPECT_FALSE(view->isCanTurntable);
    EXPECT_TRUE(Active(view->BtnVideo));
    EXPECT_TRUE(view->BtnVideo->Interactable());
    EXPECT_FALSE(view->BtnStart->Interactable());
    // The finished rotation object is gone only after one more frame, so the scene is searched
    // after that.
    StepFrames(1);
    EXPECT_EQ(scene.Find("Rotate"), nullptr) << "the rotation object goes when it is done";
}

TEST_F(TurntableViewTest, TheCloseButtonShowsTwoSecondsAfterASpinAndNeverBefore) {
    Build();
    TurntableView* view = OpenWheel();
    StepSeconds(5.0f);
    EXPECT_FALSE(Active(view->BtnClose)) << "never before the first spin";
    Tap(view->BtnStart);
    StepSeconds(3.05f);
    ASSERT_FALSE(view->IsSpinning());
    // About 4.9 seconds after the tap the button is still hidden, and 0.2 seconds later it shows:
    // three seconds of turning plus two of waiting.
    StepSeconds(1.85f);
    EXPECT_FALSE(Active(view->BtnClose));
    StepSeconds(0.2f);
    EXPECT_TRUE(Active(view->BtnClose));

    // Closing goes through the fade.
    view->BtnClose->Click();
    // The view closes at the middle of the fade, half a second in, so it is checked at 0.4 and at
    // 0.6 seconds.
    StepSeconds(0.4f);
    EXPECT_TRUE(view->IsOpened);
    StepSeconds(0.2f);
    EXPECT_FALSE(view->IsOpened);
}

TEST_F(TurntableViewTest, ASecondTapWhileTheWheelTurnsPaysNothingMore) {
    WriteWheel({{3, "Wheel_GoldMedium", 1, 50}});
    Build();
    TurntableView* view = OpenWheel();
    view->BtnStart->Click();
    StepSeconds(0.1f);
    view->BtnStart->Click();
    // Called directly as well as through the button, so the rule of one payout has to be kept by
    // StartLottery itself and not just by the button's state.
    view->StartLottery();
    StepSeconds(3.2f);
    EXPECT_EQ(Gold(), StartGold + 50);
    EXPECT_EQ(Captions().size(), 1u);
    view->StartLottery();  // a spin already used
    StepSeconds(3.2f);
    EXPECT_EQ(Gold(), StartGold + 50);
}

TEST_F(TurntableViewTest, AVideoGivesAnotherSpinThatEndsOnItsOwnSectorWhateverTheLastAngle) {
    Build();
    // The shipped table has several possible prizes, so a seed makes the sequence of results the
    // same in each run.
    CommonTools::SeedRandom(2024u);
    TurntableView* view = OpenWheel();
    SpinAndStop(view);
    const int first = view->mIndex;
    EXPECT_FLOAT_EQ(WheelAngle(view), TurntableView::TargetAngle(first));

    Tap(view->BtnVideo);
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableClickCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_turntable_click"), 1);
    StepSeconds(2.5f);  // the video pays; the close button had come meanwhile
    EXPECT_TRUE(view->isCanTurntable);
    EXPECT_FALSE(Active(view->BtnVideo));
    EXPECT_FALSE(Active(view->BtnClose));
    EXPECT_TRUE(view->BtnStart->Interactable());
    // The tween runs forward to shrink the button away and backward to bring it back, so its
    // direction shows the return before the scale has changed much.
    EXPECT_FALSE(view->BtnStart->GetComponent<Engine::UITween>()->IsForward()) << "the spin button comes back";
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableSucceedCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_turntable_succeed"), 1);
    StepSeconds(0.5f);
    EXPECT_NEAR(view->BtnStart->transform()->LocalScale().x, 1.0f, 1e-3f);

    // The next spins start wherever the last one stopped and still end on their sector.
    for (int spin = 0; spin < 4; ++spin) {
        // The first round uses the spin the video has just given. Later rounds publish the reward
        // event themselves, which gives a spin without playing another video.
        if (spin > 0) {
            PublishReward();
            StepFrames(1);
        }
        SpinAndStop(view);
        float rest = std::fmod(WheelAngle(view), 360.0f);
        if (rest < 0) rest += 360.0f;
        EXPECT_NEAR(rest, std::fmod(60.0f * static_cast<float>(view->mIndex), 360.0f), 1e-2f);
        // The target is absolute and not added to the last angle. Added up, the second spin would
        // stop at the sum of both results and under the wrong prize.
        EXPECT_FLOAT_EQ(WheelAngle(view), TurntableView::TargetAngle(view->mIndex));
    }
}

TEST_F(TurntableViewTest, OtherVideoCodesGiveNoSpin) {
    Build();
    TurntableView* view = OpenWheel();
    SpinAndStop(view);
    // A closed video, a failed one and an event without any value: none may count as a reward. The
    // video button stays so that the player can try again.
    for (const EventData& data : {EventData(VideoCallBack::Close), EventData(VideoCallBack::Fail), EventData()}) {
        EventDispatcher::Instance().InvokeTrigger(EventNameList::OnViewVideo, data);
    }
    EXPECT_FALSE(view->isCanTurntable);
    EXPECT_TRUE(Active(view->BtnVideo));
}

TEST_F(TurntableViewTest, AWheelTableWithoutRowsOffersNoSpin) {
    WriteWheel({});
    Build();
    // Set up before the view opens, because the message about missing rows is logged during
    // opening.
    TestSupport::LogCatcher log;
    TurntableView* view = OpenWheel();
    EXPECT_TRUE(view->Rows().empty());
    EXPECT_FALSE(view->isCanTurntable);
    EXPECT_FALSE(Active(view->BtnStart));
    EXPECT_FALSE(Active(view->BtnVideo));
    for (const auto& item : view->turntableRewards) EXPECT_FALSE(Active(item)) << "no prize to show";
    EXPECT_TRUE(log.Contains("no rows"));
    // With no rows there is nothing to index, so both the direct call and the button must stop
    // before a draw or a rotation begins.
    view->StartLottery();
    view->BtnStart->Click();
    EXPECT_FALSE(view->IsSpinning());
    EXPECT_EQ(scene.Find("Rotate"), nullptr);
    PublishReward();  // a video cannot make a spin out of nothing
    EXPECT_FALSE(view->isCanTurntable);
    // Normally a spin starts the wait for the close button. Without a possible spin the wait has
    // to start on opening, or the player could not leave.
    StepSeconds(2.1f);
    EXPECT_TRUE(Active(view->BtnClose)) << "the player can leave";
    EXPECT_EQ(Gold(), StartGold);
}

TEST_F(TurntableViewTest, AllWeightsZeroSpinToTheFirstSector) {
    WriteWheel({{3, "Wheel_GoldSmall", 0, 20}, {3, "Wheel_GoldBag", 0, 100}});
    Build();
    TurntableView* view = OpenWheel();
    // The weights add up to 0, so the draw returns the previous result, which is 0 on a freshly
    // opened wheel. The first slot is then paid in full, 20 gold, although its own weight is zero.
    SpinAndStop(view);
    EXPECT_EQ(view->mIndex, 0);
    EXPECT_FLOAT_EQ(WheelAngle(view), TurntableView::TargetAngle(0));
    EXPECT_EQ(Gold(), StartGold + 20);
}

// A prize shown is a prize paid: a colour slot gives the water of its colour when the
// player does not have it; otherwise no coins fly and a tip says what the prize was.
struct ColourCase {
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* colour;  // the slot's icon
    int ownedBefore;     // a water item owned before the spin (0: none more than the default)
    int given;           // the water item the spin gives (0: none)
    const char* tip;     // "" when no tip shows
};

// Keeps the wheel helpers of the base and adds the parameter, so that one test body runs once for
// each colour case.
class ColourSlotTest : public TurntableViewTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourSlotTest, AColourSlotGivesItsWaterOrSaysWhatItWas) {
    const ColourCase& c = GetParam();
    // The gold slot has weight 0, so the colour slot at index 1 always wins and any change in gold
    // would be a mistake.
    WriteWheel({{3, "Wheel_GoldSmall", 0, 20}, {1, c.colour, 4, 1}});
    Build();
    if (c.ownedBefore) Items()->GetDataByID(c.ownedBefore)->SetIsHave(true);
    TurntableView* view = OpenWheel();
    EXPECT_FALSE(Active(view->turntableRewards[2])) << "sectors beyond the table stay empty";
    // Building and opening may have logged lines already, so the spin is measured against this
    // count.
    const std::size_t linesBefore = AnalyticsLines().size();
    SpinAndStop(view);
    EXPECT_EQ(view->mIndex, 1);
    EXPECT_EQ(Gold(), StartGold);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Gold_", -1), StartGold);
    EXPECT_TRUE(Captions().empty()) << "no coins fly for a colour";
    EXPECT_EQ(AnalyticsLines().size(), linesBefore) << "the prize sends no analytics of its own";
    for (int id : {202, 203, 204, 205, 206}) {
        // With 203 owned before and 202 given, exactly those two must read as owned and the other
        // three as not. The stored value is checked beside the one in memory, since a prize kept
        // only in memory would be lost at a restart.
        const bool owned = id == c.given || id == c.ownedBefore;
        EXPECT_EQ(Items()->GetDataByID(id)->IsHave(), owned) << id;
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_IsHave_" + std::to_string(id), -1), owned ? 1 : 0) << id;
    }
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Select_Water_ID_", -1), 201) << "a won colour is not put in use";
    EXPECT_TRUE(Items()->GetSelectData(ItemTempType::Water)->Data().ID() == 201);
    // The box may never have been created or may exist but be hidden; both count as not shown, so
    // the pointer is tested before it is used.
    RewardBoxView* box = RewardBoxView::Instance();
    if (c.given) {
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->gameObject()->ActiveInHierarchy()) << "the reward box shows the colour";
        EXPECT_EQ(box->picRewardWater->color, CommonTools::HexToColor(Items()->GetDataByID(c.given)->Data().Icon()));
        StepSeconds(1.0f);
        EXPECT_GT(box->objRewardWater->transform()->LocalScale().x, 0.9f) << "the water group popped in";
    } else {
        EXPECT_TRUE(box == nullptr || !box->gameObject()->ActiveInHierarchy()) << "nothing to show in the box";
    }
    TipsView* tips = TipsView::Instance();
    if (std::string(c.tip).empty()) {
        EXPECT_TRUE(tips == nullptr || !tips->gameObject()->ActiveInHierarchy());
    } else {
        ASSERT_NE(tips, nullptr);
        EXPECT_TRUE(tips->gameObject()->ActiveInHierarchy());
        EXPECT_EQ(tips->lblText->text(), c.tip);
    }
}

// The cases cover a new colour, a match in lower case while another colour is owned, a colour
// already owned, and one that no water item has. In the last two nothing is given, and the tip
// starts with the row's name, "Slot".
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourSlotTest,
    ::testing::Values(ColourCase{"NotOwnedIsGiven", "A06CF0FF", 0, 204, ""},
                      ColourCase{"EitherCaseMatches", "ff7eb6ff", 203, 202, ""},
                      ColourCase{"OwnedSaysSo", "A06CF0FF", 204, 0, "Slot: you already have this water colour"},
                      ColourCase{"UnknownColourSaysSo", "123456FF", 0, 0, "Slot: this water colour is not in the game"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurntableViewTest, ASlotOfAnotherKindFliesNoCoinsAndSaysWhatItWas) {
    // Type 7 is neither gold nor a colour, so its amount of 5 must not reach the wallet even
    // though the slot can be drawn.
    WriteWheel({{7, "Wheel_Spin", 1, 5}});
    Build();
    TestSupport::LogCatcher log;
    TurntableView* view = OpenWheel();
    SpinAndStop(view);
    EXPECT_EQ(Gold(), StartGold);
    EXPECT_TRUE(Captions().empty());
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "Slot: nothing to collect");
    EXPECT_TRUE(log.Contains("pays nothing"));
}

TEST_F(TurntableViewTest, TheShippedColourSlotsGiveTheirWaterOnce) {
    Build();
    TurntableView* view = OpenWheel();
    for (const auto& row : view->Rows()) {
        if (row->Type() != TurntableView::TypeColor) continue;
        SCOPED_TRACE(row->Name());
        // Checks the shipped data and makes no spin: a mistyped colour in the table would turn
        // this prize into a mere tip.
        const auto water = TurntableView::WaterOfColour(row->Icon());
        ASSERT_TRUE(water) << "every shipped colour slot names a water colour";
        EXPECT_FALSE(water->IsHave()) << "a new player can win it";
    }
}

TEST_F(TurntableViewTest, EachOpeningStartsAtRestWithOneFreeSpin) {
    Build();
    TurntableView* view = OpenWheel();
    SpinAndStop(view);
    StepSeconds(2.1f);
    // Closing keeps the view object and the next opening reuses it, so this pointer stays good.
    // The angle, result and buttons left by the last spin have to be reset on opening.
    view->ToCloseMenu();
    OpenWheel();
    EXPECT_FLOAT_EQ(WheelAngle(view), 0.0f);
    EXPECT_EQ(view->mIndex, 0);
    EXPECT_TRUE(view->isCanTurntable);
    EXPECT_FALSE(Active(view->BtnVideo));
    EXPECT_FALSE(Active(view->BtnClose));
    EXPECT_NEAR(view->BtnStart->transform()->LocalScale().x, 1.0f, 1e-6f);
    EXPECT_TRUE(view->BtnStart->Interactable());
}

// --- the start menu's wheel: one free spin a calendar day ---

class DailySpinTest : public TurntableViewTest {
protected:
    static std::string Today() { return TurntableView::LocalDate(std::time(nullptr)); }
    // The default "absent" keeps a date that was never written apart from a stored empty string,
    // which one of the tests below puts there.
    static std::string StoredDate() { return Engine::PlayerPrefs::GetString("Turntable_FreeSpinDate_", "absent"); }
    // The start menu's wheel button, through the fade.
    TurntableView* OpenFromMenu(StartView* menu) {
        Tap(menu->FindComponet<Engine::Button>("btnTurntable"));
        // Opening happens halfway through the fade, so 0.9 seconds are well past it. The result
        // may be null if the wheel did not open; callers check it before use.
        StepSeconds(0.9f);
        TurntableView* wheel = Live<TurntableView>("TurntableView");
        EXPECT_TRUE(wheel && wheel->IsOpened);
        return wheel;
    }
    void CloseWheel(TurntableView* wheel) {
        Tap(wheel->BtnClose);
        StepSeconds(0.9f);
        ASSERT_FALSE(wheel->IsOpened);
    }
    // The gold a spin that stopped on the wheel's current result pays.
    int PrizeGold(const TurntableView* wheel) const {
        // Read this after the wheel has stopped and before the next spin, since mIndex changes as
        // soon as a new spin starts. It needs a table with rows.
        const auto& row = *wheel->Rows()[static_cast<std::size_t>(wheel->mIndex)];
        return row.Type() == TurntableView::TypeGold ? row.num() : 0;
    }
    // Only gold slots: every spin pays, so a free spin cannot hide.
    void GoldWheel() {
        // The weights 3, 2 and 1 give chances of a half, a third and a sixth, but the smallest
        // prize is still 20 gold.
        WriteWheel({{3, "Wheel_GoldSmall", 3, 20}, {3, "Wheel_GoldMedium", 2, 50}, {3, "Wheel_GoldBag", 1, 100}});
    }
};

TEST_F(DailySpinTest, TheMenusWheelGivesOneFreeSpinADayAndLaterSpinsForAVideo) {
    GoldWheel();
    Build();
    StartView* menu = Open<StartView>("StartView");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(StoredDate(), "absent");

    TurntableView* wheel = OpenFromMenu(menu);
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->isCanTurntable) << "the day's free spin";
    EXPECT_TRUE(wheel->IsDailySpin());
    EXPECT_FALSE(Active(wheel->BtnClose));
    Tap(wheel->BtnStart);
    // The date is stored at the start of the spin and not at the payout, so leaving while the
    // wheel turns does not keep the free spin for later.
    EXPECT_EQ(StoredDate(), Today()) << "taken as the spin starts";
    StepSeconds(3.05f);
    const int afterFree = StartGold + PrizeGold(wheel);
    EXPECT_GT(afterFree, StartGold);
    EXPECT_EQ(Gold(), afterFree);
    // The close button comes two seconds after the stop, and CloseWheel needs it on the screen to
    // tap it.
    StepSeconds(2.1f);
    CloseWheel(wheel);

    // The same day: every later opening shows the video, at once with the close button.
    for (int opening = 0; opening < 5; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening + 2));
        wheel = OpenFromMenu(menu);
        ASSERT_NE(wheel, nullptr);
        EXPECT_FALSE(wheel->isCanTurntable);
        EXPECT_FALSE(wheel->IsDailySpin());
        EXPECT_FALSE(Active(wheel->BtnStart));
        EXPECT_TRUE(Active(wheel->BtnVideo));
        EXPECT_TRUE(wheel->BtnVideo->Interactable());
        EXPECT_TRUE(Active(wheel->BtnClose)) << "nothing to wait for";
        wheel->StartLottery();  // even asked for directly
        wheel->BtnStart->Click();
        // Longer than a whole spin, so one started by mistake would have paid by now and changed
        // the gold.
        StepSeconds(3.2f);
        EXPECT_FALSE(wheel->IsSpinning());
        EXPECT_EQ(Gold(), afterFree) << "no free gold";
        CloseWheel(wheel);
    }
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableClickCount"), 0);

    // A spin for a video, from the menu's wheel: paid, and the day's date stays.
    wheel = OpenFromMenu(menu);
    Tap(wheel->BtnVideo);
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableClickCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_turntable_click"), 1);
    StepSeconds(2.5f);  // the test network's video pays
    EXPECT_EQ(CountEvent("logByFlurry", "Video_TurntableSucceedCount"), 1);
    EXPECT_EQ(CountEvent("logClick", "AD_turntable_succeed"), 1);
    ASSERT_TRUE(wheel->isCanTurntable);
    EXPECT_FALSE(wheel->IsDailySpin());
    EXPECT_FALSE(Active(wheel->BtnClose));
    // Gives the spin button time to grow back to full size before it is tapped.
    StepSeconds(0.5f);
    Tap(wheel->BtnStart);
    StepSeconds(3.05f);
    // The total is built on afterFree, so it also proves that the five openings in between paid
    // nothing.
    EXPECT_EQ(Gold(), afterFree + PrizeGold(wheel));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Player_Gold_", -1), afterFree + PrizeGold(wheel));
    EXPECT_EQ(StoredDate(), Today());
}

TEST_F(DailySpinTest, ANewDayGivesTheMenusFreeSpinAgain) {
    GoldWheel();
    Build();
    StartView* menu = Open<StartView>("StartView");
    // An old date, an empty string and text that is no date must all count as "not today", so a
    // damaged entry can't lock the player out of the free spin.
    for (const char* earlier : {"2001-02-03", "", "not a date"}) {
        SCOPED_TRACE(std::string("stored: \"") + earlier + "\"");
        Engine::PlayerPrefs::SetString("Turntable_FreeSpinDate_", earlier);
        TurntableView* wheel = OpenFromMenu(menu);
        ASSERT_NE(wheel, nullptr);
        EXPECT_TRUE(wheel->isCanTurntable);
        EXPECT_TRUE(wheel->IsDailySpin());
        EXPECT_EQ(StoredDate(), earlier) << "opening alone does not take the spin";
        // The wallet keeps growing from round to round, so each prize is measured from the gold
        // just before its own spin.
        const int before = Gold();
        Tap(wheel->BtnStart);
        StepSeconds(3.05f);
        EXPECT_EQ(Gold(), before + PrizeGold(wheel));
        EXPECT_EQ(StoredDate(), Today());
        StepSeconds(2.1f);
        CloseWheel(wheel);
    }
}

TEST_F(DailySpinTest, AFreeSpinLeftUntakenWaitsForTheNextOpening) {
    GoldWheel();
    Build();
    StartView* menu = Open<StartView>("StartView");
    TurntableView* wheel = OpenFromMenu(menu);
    ASSERT_NE(wheel, nullptr);
    // The close button only shows after a spin; the wheel is closed another way.
    wheel->ToCloseMenu();
    // Opening and closing without a spin stores nothing, so the next opening still finds the day's
    // spin unused.
    EXPECT_EQ(StoredDate(), "absent");
    wheel = OpenFromMenu(menu);
    EXPECT_TRUE(wheel->isCanTurntable);
    EXPECT_TRUE(wheel->IsDailySpin());
}

TEST_F(DailySpinTest, TheScoreViewsWheelAndOtherOpeningsKeepTheirSpin) {
    GoldWheel();
    Build();
    // Today's date is stored first to show that it holds back only an opening through the menu's
    // button. A wheel opened directly still has its spin, and IsDailySpin is false because that
    // spin is not the menu's.
    Engine::PlayerPrefs::SetString("Turntable_FreeSpinDate_", Today());  // the menu's spin is taken
    TurntableView* wheel = OpenWheel();  // as the score view's offer and the debug key open it
    EXPECT_TRUE(wheel->isCanTurntable);
    EXPECT_FALSE(wheel->IsDailySpin());
    SpinAndStop(wheel);
    EXPECT_EQ(Gold(), StartGold + PrizeGold(wheel));
    EXPECT_EQ(StoredDate(), Today());
}

TEST(DailySpinDate, LocalCalendarDates) {
    // tm_year counts from 1900 and tm_mon from 0, so 1 is February. A tm_isdst of -1 lets mktime
    // work out daylight saving for the local zone, and noon leaves room for a shift of an hour
    // when a day is added.
    std::tm noon{};
    noon.tm_year = 2024 - 1900;
    noon.tm_mon = 1;
    noon.tm_mday = 29;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t leapDay = std::mktime(&noon);
    EXPECT_EQ(TurntableView::LocalDate(leapDay), "2024-02-29");
    EXPECT_EQ(TurntableView::LocalDate(leapDay + 24 * 3600), "2024-03-01");
    // Noon less eleven hours is one in the morning. In zones more than an hour ahead of UTC the
    // UTC date is still the 28th then, so a conversion that used UTC would fail here.
    EXPECT_EQ(TurntableView::LocalDate(leapDay - 11 * 3600), "2024-02-29") << "one in the morning, local time";
}

TEST_F(TurntableViewTest, ThePromotionBarIsHiddenWhileTheWheelIsShown) {
    Build();
    // Shared with the hooks: they stay installed while the fixture's scene goes.
    const auto calls = std::make_shared<std::vector<std::string>>();
    TurntableView::Promotion().hideAdBar = [calls] { calls->push_back("hide"); };
    TurntableView::Promotion().showAdBar = [calls] { calls->push_back("show"); };
    TurntableView* view = OpenWheel();
    EXPECT_EQ(*calls, (std::vector<std::string>{"hide"}));
    // The bar comes back on closing, and the third entry shows that a reopened view hides it again
    // and not just a newly created one.
    view->ToCloseMenu();
    EXPECT_EQ(*calls, (std::vector<std::string>{"hide", "show"}));
    OpenWheel();
    EXPECT_EQ(*calls, (std::vector<std::string>{"hide", "show", "hide"}));
}

}  // namespace
