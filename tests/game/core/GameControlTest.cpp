// The flow controller on the game's own pieces and the shipped levels: crowns by strict
// comparisons, the result path after a win (crown-upgrade offer for two crowns), the
// wallet and crown total at start, the out-of-bounds restart, restarting during the
// pour, the bought hint across restarts, the last level, and the water colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/PreferenceStore.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/platform/JavaBridge.h"
#include "game/ads/AdsTestSupport.h"
#include "game/core/FlowFixture.h"
#include "support/ErrorLines.h"
#include "support/NewRun.h"
#include "game/data/CommonTools.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/liquid/FlowObject.h"
#include "game/ui/TipsView.h"

using namespace Game;
using Engine::PlayerPrefs;
using Engine::Vector2;
using FlowTests::FlowFixture;
using FlowTests::StateRecorder;

namespace {

// Level 1's limits: ink budget 200, two crowns below 100, three below 60.
const std::map<int, float> Level1Crowns{{1, 200.0f}, {2, 100.0f}, {3, 60.0f}};

// The map's key is a crown count and its value the ink limit for it. 59.99 is below 60 and gives
// three; 60 itself is not, but is below 100, so it gives two.
TEST(GameControlCrowns, StrictComparisonsAtTheLimits) {
    struct Case {
        float ink;
        int crowns;
    };
    const Case cases[] = {
        {0.0f, 3},   {59.99f, 3}, {60.0f, 2},   // exactly the three-crown limit: two
        {99.99f, 2}, {100.0f, 1},               // exactly the two-crown limit: one
        {200.0f, 1}, {350.0f, 1},               // past the whole budget still wins one
    };
    for (const Case& c : cases) EXPECT_EQ(GameControl::CheckCrown(c.ink, Level1Crowns), c.crowns) << "ink " << c.ink;
    // With no limits to beat the result falls to the same floor of one crown as an overspent
    // budget; a win never yields zero.
    EXPECT_EQ(GameControl::CheckCrown(10.0f, {}), 1) << "a level without limits";
}

// Helpers for the controller tests. They work on the scene, drawer and controller of the fixture,
// so a test calls Build() and opens a level before it uses them.
class GameControlTest : public FlowFixture {
protected:
    // A 4-unit line (40 ink) high above level 1's playfield; drawn lines fall away.
    void TopStroke() {
        // One call costs about 40 ink, so repeated calls reach 40, 80 and 120 and step through
        // level 1's crown limits. The first stroke of an attempt also starts the pour, which is
        // why tests can assert Flowing right after this.
        StraightStroke({-2.2f, 3.0f}, 4.25f);
        Seconds(0.5f);
    }
    // Null when no map is loaded or the map has no cups. The cup goes with its map, so it has to
    // be fetched again after a restart rather than kept.
    ObsCup* FirstCup() const {
        MapElement* map = control->CurMap();
        return map && !map->listCup.empty() ? map->listCup.front().Get() : nullptr;
    }
    // Searches the scene itself instead of asking the generator for its count, so a test can tell
    // that the particle objects are gone and not merely that the counter was reset.
    std::vector<Engine::GameObject*> Particles() const {
        std::vector<Engine::GameObject*> found;
        for (FlowObject* f : scene.FindObjectsOfType<FlowObject>()) found.push_back(f->gameObject());
        return found;
    }
};

TEST_F(GameControlTest, CheckCrownWeighsTheDrawnInkAgainstTheSelectedLevel) {
    Build();
    OpenLevel(1);
    struct Step {
        float minInk, maxInk;
        int crowns;
        bool icon2, icon3;
    };
    // The steps build on each other: no line is cleared between them, so the ink grows by one
    // stroke per pass and the order of the rows matters. The range of one unit either way allows
    // for how the stroke is sampled.
    const Step steps[] = {
        {39, 41, 3, true, true},     // below 60
        {79, 81, 2, true, false},    // past the three-crown limit
        {119, 121, 1, false, false}, // past the two-crown limit
    };
    for (const Step& s : steps) {
        TopStroke();
        const float ink = drawer->GetAllLineLength();
        EXPECT_GE(ink, s.minInk);
        EXPECT_LE(ink, s.maxInk);
        // The overload without arguments takes the ink from the drawer and the limits from the
        // selected level, then applies the same strict comparisons as the static one.
        EXPECT_EQ(control->CheckCrown(), s.crowns) << "ink " << ink;
        PlayView* view = View();
        ASSERT_NE(view, nullptr);
        // Exact float equality is intended. If the view kept its own sum, rounding could put it on
        // the other side of a limit and the icons would disagree with the crowns awarded.
        EXPECT_EQ(view->lineLength, ink) << "the play view counts the same ink, to the last bit";
        // The first crown is lit in all three steps because one crown is the least a win can give.
        EXPECT_TRUE(view->crownItem[0].objCronwIcon->ActiveSelf());
        EXPECT_EQ(view->crownItem[1].objCronwIcon->ActiveSelf(), s.icon2);
        EXPECT_EQ(view->crownItem[2].objCronwIcon->ActiveSelf(), s.icon3);
    }
}

// One win to play through. The strokes decide the crowns: one stroke is 40 ink and three crowns,
// two are 80 and two crowns, three are 120 and one crown.
struct WinCase {
    const char* name;
    int strokes;
    // Whether the hook for the crown-upgrade offer is installed; without it a two-crown win has no
    // view to open.
    bool starUpView;
    int crowns;
};

class GameControlWinTest : public GameControlTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(GameControlWinTest, ResultViewTwoSecondsAfterTheWinBehindTheFade) {
    const WinCase& c = GetParam();
    int starUpOpened = 0;
    std::vector<int> scoreOpened;
    // The hooks only note that they were called, so the test sees which result view the controller
    // chose without building either one.
    if (c.starUpView) GameControl::ResultViewHooks().openStarUpView = [&] { ++starUpOpened; };
    GameControl::ResultViewHooks().openScoreView = [&](int crowns) { scoreOpened.push_back(crowns); };
    const auto bridge = std::make_shared<AdsTest::RecordingJavaBridge>();  // the analytics lines
    // Set before Build(), so analytics calls made while the game starts are recorded as well.
    Engine::JavaBridge::Set(bridge);
    Build();
    OpenLevel(1);
    for (int i = 0; i < c.strokes; ++i) TopStroke();
    // The win has to come from Flowing: from Start the same event is outside the transition table
    // and would log an error.
    ASSERT_EQ(control->GameSte(), GameState::Flowing);

    Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL);  // what the judge says
    EXPECT_FALSE(drawer->IsDrawLineEnable());
    EXPECT_FALSE(maskObj->ActiveSelf());
    EXPECT_FALSE(View()->isCanClickBtn) << "the play view's buttons are off after the win";
    // The crowns are already in the level data while the result view is still more than two
    // seconds away; the waiting only delays what is shown.
    EXPECT_EQ(Levels()->GetDataByID(1)->CrownCount(), c.crowns) << "recorded at the win itself";
    {
        // A second store on the same file reads what has reached the disk, not what PlayerPrefs
        // may hold in memory. The default of -1 tells a missing key from a stored zero.
        Engine::PreferenceStore early;  // a game killed during the wait keeps the win
        ASSERT_TRUE(early.Open(dir.path() / "prefs.sqlite"));
        EXPECT_EQ(early.GetInt(PlayerPrefsTools::LevelCrownCountKey(1), -1), c.crowns);
        // The stored number is the highest level won, not the highest one open: it is 1 here
        // although level 2 can now be played.
        EXPECT_EQ(early.GetInt(PlayerPrefsTools::MaxUnLockLevel, -1), 1);
    }

    // 1.9 s stops just short of the two-second wait. The 0.75 s further down covers the last 0.1 s
    // of it and leaves 0.65 s for the fade to reach black.
    Seconds(1.9f);
    EXPECT_EQ(starUpOpened + static_cast<int>(scoreOpened.size()), 0) << "nothing before two seconds";
    EXPECT_TRUE(View()->IsOpened);
    Seconds(0.75f);  // the remaining wait and the fade to black
    EXPECT_FALSE(View()->IsOpened) << "the play view closes at full black";

    const auto level = Levels()->GetDataByID(1);
    // Three outcomes: two crowns with the hook open only the offer, two crowns without it open
    // nothing, and one or three crowns open the score view once with that count.
    if (c.crowns == 2 && c.starUpView) {
        EXPECT_EQ(starUpOpened, 1);
        EXPECT_TRUE(scoreOpened.empty());
    } else {
        EXPECT_EQ(starUpOpened, 0);
        if (c.crowns == 2) {
            EXPECT_TRUE(scoreOpened.empty()) << "two crowns never open the score view";
        } else {
            EXPECT_EQ(scoreOpened, std::vector<int>{c.crowns});
        }
    }
    // Every win is recorded once, at the win, the two-crown one before its offer: a game
    // killed now (the offer or its video still on screen) keeps the win.
    EXPECT_EQ(level->CrownCount(), c.crowns);
    EXPECT_EQ(LevelDataModule::MaxUnLockLevel(), 1);
    EXPECT_EQ(control->StarNum(), c.crowns);
    EXPECT_TRUE(Levels()->GetDataByID(2)->IsUnLock());
    // Closed first so that the second store reads what a finished run leaves behind, and opened
    // again below so that the preferences are usable when the test ends.
    PlayerPrefs::Close();
    Engine::PreferenceStore store;  // what the next start reads
    ASSERT_TRUE(store.Open(dir.path() / "prefs.sqlite"));
    EXPECT_EQ(store.GetInt(PlayerPrefsTools::LevelCrownCountKey(1), -1), c.crowns);
    EXPECT_EQ(store.GetInt(PlayerPrefsTools::MaxUnLockLevel, -1), 1) << "level 2 opens at the next start";
    EXPECT_EQ(store.GetInt(PlayerPrefsTools::UnlockLevelStarNum, -1), c.crowns);
    EXPECT_TRUE(store.HasKey(PlayerPrefsTools::LevelSucceedNumKey(1)));
    store.Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
    // The event name depends on the crown count, so looking for the matching one also checks that
    // the right count was reported.
    const std::string star = c.crowns == 3 ? "Level_Succeed_Star_Three" : c.crowns == 2 ? "Level_Succeed_Star_Two" : "Level_Succeed_Star_One";
    int succeeded = 0, stars = 0;
    // The first text of a call is the event name. Counting matches instead of searching for one
    // catches a win reported twice, once at the win and again with the result view.
    for (const auto& call : bridge->Calls("logByFlurry")) {
        succeeded += AdsTest::Texts(call).front() == "Level_SucceedCount" ? 1 : 0;
        stars += AdsTest::Texts(call).front() == star ? 1 : 0;
    }
    EXPECT_EQ(succeeded, 1) << "one win, reported once";
    EXPECT_EQ(stars, 1);
}

// The last two-crown row leaves the offer hook unset, to show that recording the win does not
// depend on the offer. The names become part of the test names, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Wins, GameControlWinTest,
    ::testing::Values(WinCase{"TwoCrownsAreRecordedThenTheCrownUpgradeOfferOpens", 2, true, 2},
                      WinCase{"ThreeCrownsOpenTheScoreViewAndRecord", 1, true, 3},
                      WinCase{"OneCrownOpensTheScoreViewAndRecords", 3, true, 1},
                      WinCase{"TwoCrownsWithoutTheOfferAreRecordedToo", 2, false, 2}),
    [](const ::testing::TestParamInfo<WinCase>& info) { return std::string(info.param.name); });

TEST_F(GameControlTest, StartRestoresTheWalletAndTheCrownTotal) {
    struct Case {
        const char* name;
        int storedGold;  // -1: none stored (a new player)
        int storedStars;
        int gold;
        int stars;
    };
    const Case cases[] = {{"new player", -1, -1, 100, 0}, {"returning player", 250, 7, 250, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestSupport::NewRun run(scene);  // each case is a start of the game
        // Cleared and filled before Build(), because the controller reads the stored values while
        // it starts. A case with -1 skips the write, leaving the key missing rather than zero.
        PlayerPrefs::DeleteAll();
        if (c.storedGold >= 0) PlayerPrefs::SetInt(PlayerPrefsTools::Player_Gold, c.storedGold);
        if (c.storedStars >= 0) PlayerPrefs::SetInt(PlayerPrefsTools::UnlockLevelStarNum, c.storedStars);
        std::vector<int> announced;
        EventHandler listener(this, "gold", [&](const EventData& d) { announced.push_back(d.Get<int>()); });
        // Registered before Build(), since the gold is announced during it, and removed right
        // after, so that no later event can write into a vector that has gone out of scope.
        EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_GoldChange, listener);
        Build();
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_GoldChange, listener);

        EXPECT_EQ(announced, std::vector<int>{c.gold}) << "announced once";
        EXPECT_EQ(GameManager::Instance().Gold(), c.gold);
        // For the new player nothing was stored, so reading 100 here instead of -1 shows that the
        // starting gold was saved and not just held in memory.
        EXPECT_EQ(PlayerPrefs::GetInt(PlayerPrefsTools::Player_Gold, -1), c.gold);
        EXPECT_EQ(control->StarNum(), c.stars);
        EXPECT_EQ(PlayerPrefs::GetInt(PlayerPrefsTools::UnlockLevelStarNum, -1), c.stars) << "written back";
        EXPECT_EQ(control->GameCamera(), camera);
        EXPECT_FALSE(maskObj->ActiveSelf());
    }
}

TEST_F(GameControlTest, ACupOutOfBoundsRestartsOnlyWhileDrawingIsOn) {
    Build();
    OpenLevel(1);
    TopStroke();  // the pour starts and the cup is simulated
    ASSERT_EQ(control->GameSte(), GameState::Flowing);
    ASSERT_TRUE(drawer->IsDrawLineEnable());
    StateRecorder recorder;
    // The reference turns false when its object is destroyed, so the test can ask about the old
    // map later without touching a dangling pointer.
    const Engine::Ref<MapElement> firstMap(control->CurMap());
    FirstCup()->GetComponent<Engine::Rigidbody2D>()->SetPosition({0, -7});  // into the bottom bound
    // The bound is noticed by the simulation and not by the move itself, hence a few frames. The
    // list must hold exactly one Load: a cup still lying in the bound must not restart the game
    // twice.
    Frames(3);
    EXPECT_EQ(recorder.states, std::vector<GameState>{GameState::Load});
    // 0.85 s is the time this suite allows from Load to Start: darkening, loading at full black
    // and opening the play view.
    Seconds(0.85f);
    EXPECT_EQ(control->GameSte(), GameState::Start);
    EXPECT_FALSE(firstMap) << "the old map is gone";
    EXPECT_NE(control->CurMap(), nullptr);

    TopStroke();
    // The win turns drawing off, and that is what makes the controller ignore the bound from here
    // on. The cup is then moved to the same place as before, so only this differs.
    Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL);
    // Drops the states of the restart, the new pour and the win, so that anything found afterwards
    // was caused by the cup.
    recorder.states.clear();
    FirstCup()->GetComponent<Engine::Rigidbody2D>()->SetPosition({0, -7});
    Frames(3);
    EXPECT_TRUE(recorder.states.empty()) << "a cup tipping over after the win changes nothing";
    EXPECT_EQ(control->GameSte(), GameState::WinLVL);
}

TEST_F(GameControlTest, RestartDuringThePourTearsTheAttemptDown) {
    Build();
    OpenLevel(1);
    TopStroke();
    ASSERT_EQ(control->GameSte(), GameState::Flowing);
    Seconds(1.0f);
    // Without particles and a line to begin with, the checks for emptiness after the restart would
    // pass without proving anything.
    ASSERT_GT(generator->ParticleCount(), 0);
    ASSERT_FALSE(drawer->ListLine().empty());
    StateRecorder recorder;

    View()->btnRestart->Click();
    EXPECT_FALSE(View()->IsOpened);
    EXPECT_EQ(recorder.states, std::vector<GameState>{GameState::Load});
    // Checked straight after the click with no frame in between: the map, the particle count, the
    // countdown and the lines must be reset within the call, not at full black.
    EXPECT_EQ(control->CurMap(), nullptr);
    EXPECT_EQ(generator->ParticleCount(), 0);
    EXPECT_FALSE(generator->IsCanGeneratoring());
    EXPECT_FALSE(generator->IsCountingDown());
    EXPECT_TRUE(drawer->ListLine().empty());
    EXPECT_FALSE(drawer->IsDrawLineEnable());
    // The scene is searched one frame later, which gives the destroyed objects time to leave it.
    Frame();
    EXPECT_TRUE(Particles().empty());
    EXPECT_TRUE(scene.FindObjectsOfType<MapElement>().empty()) << "the map went with the attempt";

    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_TRUE(View()->IsOpened);
    EXPECT_EQ(View()->lblSliderValue->text(), "100%");
    // Exactly one map: a second would mean the old one survived or the level was loaded twice.
    EXPECT_EQ(scene.FindObjectsOfType<MapElement>().size(), 1u);
    EXPECT_TRUE(drawer->IsDrawLineEnable());

    // Nothing of the torn-down attempt comes back: no verdict, no pouring.
    Seconds(15.0f);
    // The recorder has been listening since before the click, so these counts cover the restart as
    // well as the fifteen seconds after it.
    EXPECT_EQ(recorder.Count(GameState::End), 0);
    EXPECT_EQ(recorder.Count(GameState::WinLVL), 0);
    EXPECT_EQ(control->GameSte(), GameState::Start);
    EXPECT_TRUE(Particles().empty());
}

TEST_F(GameControlTest, ABoughtHintIsReplayedOnRestartAndForgottenWithTheLevel) {
    Build();
    OpenLevel(3);  // no guide: the finger invites the first stroke
    PlayView* view = View();
    EXPECT_TRUE(view->finger->ActiveSelf());
    EXPECT_TRUE(drawer->ListPromptLine().empty());

    // Publishing the reward is all the hint needs, so no ad has to be played. The hint line and
    // the finger exclude each other: showing the one hides the other.
    Publish(EventNameList::OnViewVideo, VideoCallBack::Reward);  // the hint video paid out
    EXPECT_TRUE(control->isShowPromptLine);
    EXPECT_FALSE(view->finger->ActiveSelf());
    EXPECT_EQ(drawer->ListPromptLine().size(), 1u);

    control->RestartGame();
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(drawer->ListPromptLine().size(), 1u) << "replayed at the restart";
    EXPECT_FALSE(view->finger->ActiveSelf()) << "no finger while the hint shows";

    // Selecting a different level clears the flag at once, before anything is loaded.
    Levels()->SetNowSelectLevel(4);
    EXPECT_FALSE(control->isShowPromptLine) << "another level forgets the hint";
}

TEST_F(GameControlTest, TheFingerInvitesTheFirstStrokeOfEachAttemptAndGoesAsItBegins) {
    Build();
    std::vector<bool> published;
    EventHandler listener(this, "finger", [&](const EventData& d) { published.push_back(d.Get<bool>()); });
    EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_OnShowPromptFinger, listener);
    for (int level : {4, 12}) {  // levels without a guide line
        SCOPED_TRACE("level " + std::to_string(level));
        // Cleared before the level opens, so that each pass starts from an empty list and the
        // first entry is the one published on entering Start.
        published.clear();
        OpenLevel(level);
        PlayView* view = View();
        ASSERT_TRUE(view->finger->ActiveSelf()) << "shown on entering Start";
        EXPECT_EQ(published, std::vector<bool>{true});

        // The press and the release are sent by hand in separate frames, because TopStroke() makes
        // the whole stroke in one go and would hide whether the finger went at its start or its
        // end.
        const Vector2 down = RawFor({-2.2f, 3.0f});
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Down, down);
        scene.Step(Dt);
        EXPECT_FALSE(view->finger->ActiveSelf()) << "gone as the first stroke begins, before it is finished";
        EXPECT_EQ(published, (std::vector<bool>{true, false}));
        // Each simulated event gets its own BeginFrame() and step. Releasing at the same point
        // makes a stroke without length, and the finger stays away even after that.
        Engine::Input::BeginFrame();
        Engine::Input::SimulateMouse(Engine::PointerAction::Up, down);
        scene.Step(Dt);
        TopStroke();  // later strokes publish nothing more
        EXPECT_EQ(published, (std::vector<bool>{true, false}));
        EXPECT_FALSE(view->finger->ActiveSelf());

        control->RestartGame();  // a new attempt invites again
        Seconds(0.85f);
        ASSERT_EQ(control->GameSte(), GameState::Start);
        EXPECT_TRUE(view->finger->ActiveSelf());
        TopStroke();
        EXPECT_FALSE(view->finger->ActiveSelf());
        // Two attempts make two pairs: true on entering Start and false at the first stroke, then
        // the same again after the restart. The second stroke of the first attempt adds nothing.
        EXPECT_EQ(published, (std::vector<bool>{true, false, true, false}));
    }
    // The handler refers to the local vector, so it must be gone before the test returns.
    EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_OnShowPromptFinger, listener);
}

TEST_F(GameControlTest, ALostAttemptSaysSoAboveTheRestartsFade) {
    Build();
    OpenLevel(1);
    // Published directly, as no real pour is needed here; it puts the controller in the state from
    // which End is a regular change.
    Publish(EventNameList::Event_RefreshGameState, GameState::Flowing);
    StateRecorder recorder;
    Publish(EventNameList::Event_RefreshGameState, GameState::End);  // the judge: a cup short
    // Load is already recorded when Publish() returns, so the restart runs inside the handling of
    // End and no frame is needed.
    EXPECT_EQ(recorder.Count(GameState::Load), 1) << "the restart follows at once";
    TipsView* tips = TipsView::Instance();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->gameObject()->ActiveSelf());
    EXPECT_EQ(tips->lblText->text(), "Out of water! Try again");

    // Later siblings are drawn over earlier ones, so the tip is on top when its index is the last
    // one: 4 among five children. It is asked anew each time because the fade and the play view
    // also change the order.
    auto onTop = [tips] {
        const Engine::Transform* t = tips->transform();
        return t->GetSiblingIndex() == t->Parent()->ChildCount() - 1;
    };
    Seconds(0.4f);  // darkening
    EXPECT_TRUE(onTop()) << "above the fade";
    Seconds(0.45f);  // the new attempt has opened its play view behind the fade
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_TRUE(tips->gameObject()->ActiveSelf());
    EXPECT_TRUE(onTop()) << "still above the fade and the play view it opened";
    // The steps add up to 2.15 s since the loss: the tip is still up at 0.85 s, when the new
    // attempt starts, and gone once its two seconds are over.
    Seconds(1.3f);
    EXPECT_FALSE(tips->gameObject()->ActiveSelf()) << "brief: two seconds";

    // A restart of the player's own, or after a win, says nothing.
    View()->btnRestart->Click();
    Seconds(0.85f);
    EXPECT_FALSE(tips->gameObject()->ActiveSelf());
    // The same route as the lost attempt with only the verdict changed, so the tip depends on End
    // and not on leaving Flowing.
    Publish(EventNameList::Event_RefreshGameState, GameState::Flowing);
    Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL);
    EXPECT_FALSE(tips->gameObject()->ActiveSelf());
}

TEST_F(GameControlTest, NextGameStopsAtTheLastLevelWithATip) {
    Build();
    // The number of levels doubles as the last level's ID, which holds as long as the IDs run from
    // 1 without gaps.
    const int last = static_cast<int>(Levels()->listData.size());
    OpenLevel(last);
    StateRecorder recorder;
    // False tells the caller that there is no level to go to. Nothing else may move then: no Load,
    // the same selection and the attempt still in Start.
    EXPECT_FALSE(control->NextGame());
    EXPECT_TRUE(recorder.states.empty());
    EXPECT_EQ(Levels()->NowSelectLevel(), last);
    EXPECT_EQ(control->GameSte(), GameState::Start);
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_TRUE(TipsView::Instance()->gameObject()->ActiveSelf());
    EXPECT_EQ(TipsView::Instance()->lblText->text(), "The new level will be released soon!");

    OpenLevel(5);  // Next goes by the level played
    // Opening level 5 passes through states of its own; they are dropped so that the list shows
    // only what NextGame() does.
    recorder.states.clear();
    EXPECT_TRUE(control->NextGame());
    EXPECT_EQ(Levels()->NowSelectLevel(), 6);
    EXPECT_EQ(recorder.states, std::vector<GameState>{GameState::Load});
    Seconds(0.85f);
    EXPECT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(View()->lblLevel->text(), "Level 6");
}

// ---- after a win: the selection moves on, the result view still means the level won ----

class GameControlAfterWinTest : public GameControlTest {
protected:
    // The judge's verdict for the level open; the result view opens 2.75 s later.
    void Win() {
        // Flowing comes first because a win straight from Start would be logged as a change the
        // game never makes.
        Publish(EventNameList::Event_RefreshGameState, GameState::Flowing);
        Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL);
        Seconds(2.75f);
    }
    // What a relaunch would select, or -1 if nothing was stored, as opposed to the selection held
    // in the level data.
    int StoredSelection() const { return PlayerPrefs::GetInt(PlayerPrefsTools::NowSelectLevel, -1); }
    // Counts the recorded analytics calls whose first text is exactly this name; the other
    // arguments are ignored.
    int Sent(const std::string& eventName) const {
        int n = 0;
        for (const auto& call : bridge->Calls("logByFlurry")) n += AdsTest::Texts(call).front() == eventName ? 1 : 0;
        return n;
    }
    // The bridge is a member with an initialiser, so it exists by the time SetUp() runs and is in
    // place before a test calls Build().
    void SetUp() override { Engine::JavaBridge::Set(bridge); }
    std::shared_ptr<AdsTest::RecordingJavaBridge> bridge = std::make_shared<AdsTest::RecordingJavaBridge>();
};

TEST_F(GameControlAfterWinTest, PlayOpensTheNextLevelNowAndAfterARelaunch) {
    {
        // The block ends the first run before the second begins, so what the relaunch knows about
        // level 6 comes from the stored preferences.
        const TestSupport::NewRun run(scene);
        Build();
        OpenLevel(5);
        Win();
        // Two numbers part ways at a win: the level played stays 5 for the result view, while the
        // selection has already moved to 6.
        EXPECT_EQ(control->PlayedLevel(), 5) << "the result view is level 5's";
        EXPECT_EQ(Levels()->NowSelectLevel(), 6) << "Play opens the level the win unlocked";
        EXPECT_EQ(StoredSelection(), 6);
        EXPECT_EQ(Sent("Level_5_SucceedNum"), 1);
    }
    const TestSupport::NewRun relaunch(scene);
    Build();
    EXPECT_EQ(Levels()->NowSelectLevel(), 6) << "a relaunch opens level 6 too";
    Publish(EventNameList::Event_RefreshGameState, GameState::Load);  // the start view's Play
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(View()->lblLevel->text(), "Level 6");
}

TEST_F(GameControlAfterWinTest, RetryReplaysTheLevelWonAndNextOpensTheOneAfterIt) {
    Build();
    OpenLevel(5);
    Win();
    ASSERT_EQ(Levels()->NowSelectLevel(), 6);

    // Restarting goes by the level played, so it has to pull both the selection and its stored
    // copy back from 6 to 5.
    control->RestartGame();  // the score view's Retry
    EXPECT_EQ(Levels()->NowSelectLevel(), 5);
    EXPECT_EQ(StoredSelection(), 5) << "killed during the retry, the game reopens level 5";
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(View()->lblLevel->text(), "Level 5");
    // One entry from OpenLevel(5) and one from the retry. Level 6 was selected in between but
    // never started, so it must not be counted.
    EXPECT_EQ(Sent("Level_5_EnterCount"), 2) << "the retry is counted for level 5";
    EXPECT_EQ(Sent("Level_6_EnterCount"), 0);

    Win();  // again: the selection moves on again
    EXPECT_EQ(Levels()->NowSelectLevel(), 6);
    EXPECT_EQ(Sent("Level_5_SucceedNum"), 1) << "the once-event stays once";
    EXPECT_TRUE(control->NextGame());  // the score view's Next
    // Next is also reckoned from the level played: 5 + 1 = 6. Adding one to the selection, which
    // the win had already moved to 6, would skip to level 7.
    EXPECT_EQ(Levels()->NowSelectLevel(), 6) << "level 6, not the one after the selection";
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(View()->lblLevel->text(), "Level 6");
    EXPECT_EQ(control->PlayedLevel(), 6);
}

TEST_F(GameControlAfterWinTest, TheSelectionStaysWhenNoLaterLevelIsOpen) {
    Build();
    const int last = static_cast<int>(Levels()->listData.size());
    OpenLevel(last);
    Win();
    EXPECT_EQ(Levels()->NowSelectLevel(), last);
    EXPECT_EQ(StoredSelection(), last);
    EXPECT_FALSE(control->NextGame()) << "nothing after the last level";
}

TEST_F(GameControlAfterWinTest, ABoughtHintStaysWithItsLevelAcrossTheWin) {
    Build();
    OpenLevel(3);
    Publish(EventNameList::OnViewVideo, VideoCallBack::Reward);  // the hint video paid out
    ASSERT_EQ(drawer->ListPromptLine().size(), 1u);
    Win();
    ASSERT_EQ(Levels()->NowSelectLevel(), 4);
    // The selection has changed from 3 to 4, yet the flag survives: the win's own move must not
    // clear the hint the way a level chosen by the player does.
    EXPECT_TRUE(control->isShowPromptLine) << "the win keeps level 3's hint for a retry";

    control->RestartGame();
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(drawer->ListPromptLine().size(), 1u) << "Retry replays the hint bought for level 3";

    Win();
    // Going on is the point where the hint is dropped, since from here on the level played is no
    // longer the one it was bought for.
    ASSERT_TRUE(control->NextGame());
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_EQ(View()->lblLevel->text(), "Level 4");
    EXPECT_TRUE(drawer->ListPromptLine().empty()) << "level 4 gets no free hint";
    EXPECT_FALSE(control->isShowPromptLine);
    EXPECT_TRUE(View()->finger->ActiveSelf()) << "the finger invites the first stroke instead";
}

TEST_F(GameControlAfterWinTest, AHintBoughtOnALevelIsNeverReplayedOnAnother) {
    Build();
    OpenLevel(3);
    Publish(EventNameList::OnViewVideo, VideoCallBack::Reward);
    Win();  // selection 4, hint kept for level 3
    // The level list, reached from the score view, opens level 4: the selection does not
    // change, the hint must still not come along.
    Levels()->SetNowSelectLevel(4);
    // The win had already selected level 4, so a reset that only reacts to a changed number would
    // miss this path and show level 3's hint state on level 4.
    Publish(EventNameList::Event_RefreshGameState, GameState::Load);
    Seconds(0.85f);
    ASSERT_EQ(control->GameSte(), GameState::Start);
    EXPECT_TRUE(drawer->ListPromptLine().empty());
    EXPECT_FALSE(control->isShowPromptLine);
}

TEST_F(GameControlTest, EntryEventsGoOutForLevelOneAndEveryFifthLevelOnly) {
    // What reaches the publisher SDK's Java side, through the desktop bridge.
    const auto bridge = std::make_shared<AdsTest::RecordingJavaBridge>();
    Engine::JavaBridge::Set(bridge);
    Build();
    // Counts the calls with this event name so far. The level number is part of the names, so
    // earlier cases do not disturb the later ones.
    auto sent = [&bridge](const std::string& eventName) {
        int n = 0;
        for (const auto& call : bridge->Calls("logByFlurry")) n += AdsTest::Texts(call).front() == eventName ? 1 : 0;
        return n;
    };
    struct Case {
        int level;
        int firstEntry;  // "Level_<n>_EnterNum": the first start only
        int entries;     // "Level_<n>_EnterCount": every start
    };
    // Levels 1 and 5 report their entries, 3 and 11 do not. Level 11 leaves the remainder 1 when
    // divided by five, as level 1 does, so it shows that level 1 is an exception of its own.
    for (const Case c : {Case{1, 1, 2}, Case{5, 1, 2}, Case{3, 0, 0}, Case{11, 0, 0}}) {
        const std::string n = std::to_string(c.level);
        OpenLevel(c.level);
        // Each level is started twice, once by OpenLevel() and once by this restart: "EnterCount"
        // goes out both times and "EnterNum" only the first.
        control->RestartGame();
        Seconds(0.85f);
        EXPECT_EQ(sent("Level_" + n + "_EnterNum"), c.firstEntry) << n;
        EXPECT_EQ(sent("Level_" + n + "_EnterCount"), c.entries) << n;
        // The entry is remembered for the silent levels too; only the level's own events depend on
        // its number.
        EXPECT_TRUE(PlayerPrefs::HasKey(PlayerPrefsTools::LevelEnterNumKey(c.level))) << n;
        EXPECT_TRUE(Levels()->GetDataByID(c.level)->IsEnterLevel()) << n;
    }
    EXPECT_EQ(sent("Level_EnterNum"), 4) << "the first entry of every level, once";
}

TEST_F(GameControlTest, LoadGameDoesNothingWhenThePlayerMovedOnDuringTheFade) {
    Build();
    Levels()->SetNowSelectLevel(2);
    Publish(EventNameList::Event_RefreshGameState, GameState::Load);
    // 0.2 s is still within the darkening. The later 0.5 s carries the fade past full black, where
    // the load would happen; by then the state is Unload, so no map may appear.
    Seconds(0.2f);
    control->ClearGame();  // e.g. home pressed while the screen darkens
    Seconds(0.5f);
    EXPECT_EQ(control->GameSte(), GameState::Unload);
    EXPECT_EQ(control->CurMap(), nullptr);
    EXPECT_TRUE(scene.FindObjectsOfType<MapElement>().empty());
}

// ---- the table of game-state transitions ----

// How a walk makes its change: what the game itself does for it.
enum class Act { PublishLoad, ClearGame, FinishTheFade, FirstStroke, PublishWin, PublishEnd, PublishFlowing, PublishPause };

// One state change to provoke. `reach` and `from` differ when the act passes through another state
// first, and `to` and `after` differ when the game moves on at once: publishing End in Flowing
// tests Flowing to End but leaves the controller in Load.
struct TransitionWalk {
    std::string name;  // made from the states by AllWalks
    GameState reach;  // where the game's own flow brings the controller first
    Act act;
    GameState from, to;  // the change under test
    GameState after;     // where the controller stands once the act has run
    bool legal;
};
// gtest finds this overload by argument-dependent lookup and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const TransitionWalk& w, std::ostream* out) { *out << w.name; }

// The states a level attempt can stand in (End restarts at once; Pause is never entered).
constexpr GameState Reachable[] = {GameState::Unload, GameState::Load, GameState::Start, GameState::Flowing,
                                   GameState::WinLVL};

// Loading and clearing are legal from each of the five reachable states, including Load to Load
// and Unload to Unload, which makes ten walks; the four single steps of an attempt bring it to
// fourteen.
std::vector<TransitionWalk> LegalWalks() {
    std::vector<TransitionWalk> walks;
    for (GameState s : Reachable) {
        walks.push_back({"", s, Act::PublishLoad, s, GameState::Load, GameState::Load, true});
        walks.push_back({"", s, Act::ClearGame, s, GameState::Unload, GameState::Unload, true});
    }
    // LoadGame at full black: Load -> Unload (ClearGame), then Start by event.
    walks.push_back({"", GameState::Load, Act::FinishTheFade, GameState::Unload, GameState::Start, GameState::Start, true});
    walks.push_back({"", GameState::Start, Act::FirstStroke, GameState::Start, GameState::Flowing, GameState::Flowing, true});
    walks.push_back({"", GameState::Flowing, Act::PublishWin, GameState::Flowing, GameState::WinLVL, GameState::WinLVL, true});
    // End restarts: End -> Unload -> Load.
    walks.push_back({"", GameState::Flowing, Act::PublishEnd, GameState::Flowing, GameState::End, GameState::Load, true});
    return walks;
}

// `after` is the forbidden state itself, except for End, because the controller logs the change
// but does not refuse it.
std::vector<TransitionWalk> IllegalWalks() {
    return {
        {"", GameState::Unload, Act::PublishFlowing, GameState::Unload, GameState::Flowing, GameState::Flowing, false},
        {"", GameState::Start, Act::PublishWin, GameState::Start, GameState::WinLVL, GameState::WinLVL, false},
        // Still restarts, as End always does.
        {"", GameState::Start, Act::PublishEnd, GameState::Start, GameState::End, GameState::Load, false},
        {"", GameState::WinLVL, Act::PublishFlowing, GameState::WinLVL, GameState::Flowing, GameState::Flowing, false},
        {"", GameState::Unload, Act::PublishPause, GameState::Unload, GameState::Pause, GameState::Pause, false},
        {"", GameState::Flowing, Act::PublishPause, GameState::Flowing, GameState::Pause, GameState::Pause, false},
    };
}

std::vector<TransitionWalk> AllWalks() {
    std::vector<TransitionWalk> walks = LegalWalks();
    for (const TransitionWalk& w : IllegalWalks()) walks.push_back(w);
    for (TransitionWalk& w : walks) {
        // The suffix names the starting point when it is not the state the change leaves from, as
        // with the fade, which starts in Load and tests Unload to Start. gtest needs these names
        // to be unique.
        w.name = (w.legal ? "" : "Never") + std::string(GameStateName(w.from)) + "To" + std::string(GameStateName(w.to)) +
                 (w.reach != w.from ? "In" + std::string(GameStateName(w.reach)) : "");
    }
    return walks;
}

// Has to match the controller's message word for word, since the transition test counts lines with
// exactly this text.
std::string TransitionError(GameState from, GameState to) {
    return "GameControl: the game never goes from " + std::string(GameStateName(from)) + " to " +
           std::string(GameStateName(to)) + "; the state changes all the same";
}

// Compares the table with the walks in both directions: the walked changes must be in the table,
// and the table's rows must have a walk, so a new row without one fails here.
TEST(GameControlTransitions, TheTableNamesEveryWalkedChangeAndNothingElse) {
    EXPECT_EQ(GameControl::InitialState, GameState::Unload);
    const auto legal = LegalWalks();
    for (const TransitionWalk& w : legal) {
        EXPECT_TRUE(GameControl::IsTransition(w.from, w.to)) << GameStateName(w.from) << " -> " << GameStateName(w.to);
    }
    for (const TransitionWalk& w : IllegalWalks()) {
        EXPECT_FALSE(GameControl::IsTransition(w.from, w.to)) << GameStateName(w.from) << " -> " << GameStateName(w.to);
    }
    // Every row of the table is walked below, from every state the game can stand in.
    for (const GameStateTransition& row : GameControl::Transitions) {
        for (GameState from : Reachable) {
            // A row marked fromAny is checked against each reachable state, any other row only
            // against its own; a row that leaves from a state outside Reachable is passed over.
            if (!row.fromAny && row.from != from) continue;
            const bool walked = std::any_of(legal.begin(), legal.end(),
                                            [&](const TransitionWalk& w) { return w.from == from && w.to == row.to; });
            EXPECT_TRUE(walked) << "no walk of " << GameStateName(from) << " -> " << GameStateName(row.to) << " (" << row.by
                                << ")";
        }
    }
}

class GameControlTransitionTest : public GameControlTest, public ::testing::WithParamInterface<TransitionWalk> {
protected:
    // Brings the controller to `state` the way a player does.
    void Reach(GameState state) {
        Build();
        ASSERT_EQ(control->GameSte(), GameControl::InitialState);
        switch (state) {
            case GameState::Unload: break;
            case GameState::Load:
                Levels()->SetNowSelectLevel(1);
                Publish(EventNameList::Event_RefreshGameState, GameState::Load);
                // A single frame keeps the controller in Load; waiting for the fade would carry it
                // on to Start.
                Frame();
                break;
            case GameState::Start: OpenLevel(1); break;
            case GameState::Flowing:
                OpenLevel(1);
                TopStroke();
                break;
            case GameState::WinLVL:
                OpenLevel(1);
                TopStroke();
                Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL);
                break;
            default: FAIL() << "a walk cannot start in " << GameStateName(state);
        }
        ASSERT_EQ(control->GameSte(), state);
    }
    void Do(Act act) {
        switch (act) {
            case Act::PublishLoad: Publish(EventNameList::Event_RefreshGameState, GameState::Load); break;
            case Act::ClearGame: control->ClearGame(); break;
            // Only meaningful after Reach(Load), which leaves a fade running for this to finish.
            case Act::FinishTheFade: Seconds(0.85f); break;
            case Act::FirstStroke: TopStroke(); break;
            case Act::PublishWin: Publish(EventNameList::Event_RefreshGameState, GameState::WinLVL); break;
            case Act::PublishEnd: Publish(EventNameList::Event_RefreshGameState, GameState::End); break;
            case Act::PublishFlowing: Publish(EventNameList::Event_RefreshGameState, GameState::Flowing); break;
            case Act::PublishPause: Publish(EventNameList::Event_RefreshGameState, GameState::Pause); break;
        }
    }
};

// A change the game makes logs nothing; one it never makes logs one error naming both
// states, and is made all the same.
TEST_P(GameControlTransitionTest, OnlyChangesOutsideTheTableLogAnError) {
    const TransitionWalk& w = GetParam();
    Reach(w.reach);
    if (!w.legal) TestSupport::ExpectErrorLines(TransitionError(w.from, w.to), 1);
    // Created after Reach(), so that only lines logged by the act itself are counted.
    TestSupport::LogCatcher log;
    Do(w.act);
    EXPECT_EQ(control->GameSte(), w.after);
    int errors = 0;
    // rfind() with position 0 is a starts-with test. Counting by the common opening also catches
    // an error about other states, such as one from the Unload and Load that follow End; the exact
    // text is checked separately below.
    for (const std::string& line : log.Lines()) errors += line.rfind("GameControl: the game never goes", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, w.legal ? 0 : 1);
    if (!w.legal) {
        EXPECT_EQ(log.Count(TransitionError(w.from, w.to)), 1);
    }
}

// One test per walk, twenty in all: fourteen legal and six illegal.
INSTANTIATE_TEST_SUITE_P(Walks, GameControlTransitionTest, ::testing::ValuesIn(AllWalks()),
                         [](const ::testing::TestParamInfo<TransitionWalk>& info) { return info.param.name; });

TEST_F(GameControlTest, TheLiquidPlaneTakesTheChosenWaterColour) {
    Engine::GameObject* plane = scene.CreateGameObject("metaballPlane");
    auto* renderer = plane->AddComponent<Engine::MeshQuadRenderer>();
    // Built without a controller, so that the test can add its own and hand it the renderer before
    // the first frame, when the controller applies the colour.
    Build(false);
    control = scene.CreateGameObject("GameControl")->AddComponent<GameControl>();
    control->metaballPlane = renderer;
    Frame();
    const Engine::Color selected = CommonTools::HexToColor("3DA5F5FF");  // the default water
    ASSERT_NE(renderer->material, nullptr);
    EXPECT_EQ(renderer->material->GetColor("_Color"), selected);

    // Wrapped in std::string so that the event carries a string and not a character pointer. The
    // colour is checked without stepping a frame: it must change within the event.
    Publish(EventNameList::Event_SelectWaterColorChange, std::string("FF7EB6FF"));
    EXPECT_EQ(renderer->material->GetColor("_Color"), CommonTools::HexToColor("FF7EB6FF"));
}

}  // namespace
