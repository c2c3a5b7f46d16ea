// The entry's buttons as a player meets them: the treasure box's three states with the
// count-down (4:59 after a long wait on the system timer, 1:39 first from 100 seconds),
// the logo's invite bubble every (interval + 1)-th move-in and its badge, the status
// texts their show events carry, the system timer itself, and the desktop game-center
// screen: a draw pays the reward once, nothing with no draw left, and closing it brings
// the game back through the focus path that reloads the gold.
#include <gtest/gtest.h>

#include <atomic>

#include "GameCenterFixture.h"
#include "engine/platform/DesktopGameCenter.h"
#include "engine/ui/Button.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/GameManager.h"
#include "game/core/GameTypes.h"
#include "game/promotion/GameCenterActivity.h"
#include "game/promotion/GameCenterPanel.h"
#include "game/promotion/SystemTimer.h"
#include "game/ui/UIManager.h"

namespace {

using namespace GameCenterTest;
using Game::GameCenterContainer;
using Game::LogoButtonController;
using Game::TreasureBoxController;

// A stored draw time counted back from the test's fixed noon-like time and not from the real
// clock. A negative number gives a time in the future: Ago(-600) is ten minutes ahead.
std::string Ago(int seconds) { return Game::GameCenterEntry::FormatDateTime(Noonish().AddSeconds(-seconds)); }

// ---------------------------------------------------------------------------------------
// The system timer.

class SystemTimerTest : public TestSupport::SceneFixture {
protected:
    // Shared with the timers, so a posted action can still lie in the queue after its timer has
    // been destroyed.
    std::shared_ptr<Game::Loom::Queue> queue = std::make_shared<Game::Loom::Queue>();
    void RunPosted() {
        // Plays the part of the main loop: takes everything out of the queue and runs it on the
        // calling thread. A second call finds only what was posted since.
        for (auto& action : queue->TakeAll()) action();
    }
};

TEST_F(SystemTimerTest, FiresOnceOnTheMainThreadThroughTheQueue) {
    const auto main = std::this_thread::get_id();
    // Atomic because the action would run on the worker's thread if the timer broke its rule, and
    // the test must be able to read the count in that case too.
    std::atomic<int> runs{0};
    std::thread::id ranOn;
    Game::SystemTimer timer(queue, std::chrono::milliseconds(5), [&] {
        ++runs;
        ranOn = std::this_thread::get_id();
    });
    // A limit on the wait, so that a timer which never posts fails the assertion below instead of
    // hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!timer.Posted() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(timer.Posted());
    // The action has been posted but not run; until the queue is emptied by its owner, nothing
    // happens.
    EXPECT_EQ(runs, 0) << "the worker only posts";
    RunPosted();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, main);
    RunPosted();
    EXPECT_EQ(runs, 1) << "one shot";
}

TEST_F(SystemTimerTest, StoppedBeforeOrAfterPostingNothingRuns) {
    int runs = 0;
    {
        // An hour can't pass during the test, so this covers the stop before posting. Stop must
        // wake the sleeping worker and not wait for the interval to end.
        Game::SystemTimer timer(queue, std::chrono::hours(1), [&] { ++runs; });
        const auto started = std::chrono::steady_clock::now();
        timer.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "the worker wakes at once";
    }
    EXPECT_TRUE(queue->Empty());
    {
        Game::SystemTimer timer(queue, std::chrono::milliseconds(1), [&] { ++runs; });
        while (!timer.Posted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }  // gone with its action still in the queue
    // Proves that an action really was waiting. Running it must then do nothing, because its timer
    // is gone.
    EXPECT_FALSE(queue->Empty());
    RunPosted();
    EXPECT_EQ(runs, 0);
}

// ---------------------------------------------------------------------------------------
// The treasure box.

class TreasureBox : public Fixture {
protected:
    // The entry on, the box started and the panel showing with the draws as given.
    TreasureBoxController* ShowBox(int left, const char* lastDraw) {
        // The cloud values have to be in place before the entry is built and the box starts.
        SetCloud(Shown({{"GHVeFEC", 5}}));
        container = MakeContainer();
        StepFrames(1);  // the box starts
        // Written after the box has started, so these values are the ones in force when the panel
        // moves in. A negative count or a null time leaves the stored value as it is.
        if (left >= 0) Tools::SetData(Tools::CloudLotteryLeftTimes, left);
        if (lastDraw) Tools::SetData(Tools::LastLotteryTime, lastDraw);
        // Removes events from the start-up, so the tests read only what moving in reports.
        std::filesystem::remove(Engine::DesktopPublisherSdk::AnalyticsFile());
        container->MoveIn([] {}, -1, -1);
        return Box();
    }
    std::string CountText() { return Box()->countdownText->text(); }
    bool Opened() { return Box()->boxImage->sprite == Box()->boxOpenedSprite; }
    GameCenterContainer* container = nullptr;
};

TEST_F(TreasureBox, ThreeStatesFromTheDrawsLeftAndTheLastDraw) {
    struct Case {
        const char* what;
        int left;
        std::string last;
        const char* status;
        const char* text;
        bool opened, timer, showEvent;
    };
    // A draw is ready 1800 seconds after the last one, and the final 300 seconds are counted down.
    // At 1700 s ago 100 remain and the text shows 1:39; at 1000 s ago 800 remain, so a timer first
    // covers the 500 before the count-down. With no draw left the time doesn't matter. "No Award
    // Status" has a show event while a timer waits, but none when the draws are used up.
    const Case cases[] = {
        {"no draw left", 0, Ago(5000), "No Award Status", "", false, false, false},
        {"never drawn", 3, "", "AwardStatus", "RECEIVE", true, false, true},
        {"a last draw that cannot be read", 3, "soon", "AwardStatus", "RECEIVE", true, false, true},
        {"1000 s ago", 3, Ago(1000), "No Award Status", "", false, true, true},
        {"1700 s ago", 3, Ago(1700), "CountDownStatus", "1:39", false, false, true},
        {"1800 s ago", 3, Ago(1800), "AwardStatus", "RECEIVE", true, false, true},
        {"a day ago", 1, Ago(86400), "AwardStatus", "RECEIVE", true, false, true},
    };
    for (const Case& c : cases) {
        // Stored draws and times would otherwise carry over from the previous case.
        Engine::PlayerPrefs::DeleteAll();
        // An empty text becomes null, so "never drawn" is tested with the time never written and
        // not with an empty value.
        TreasureBoxController* box = ShowBox(c.left, c.last.empty() ? nullptr : c.last.c_str());
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(box->status, c.status) << c.what;
        EXPECT_EQ(CountText(), c.text) << c.what;
        EXPECT_EQ(Opened(), c.opened) << c.what;
        EXPECT_EQ(box->infoBubble->ActiveSelf(), c.opened) << c.what;
        EXPECT_EQ(box->anim->Enabled(), c.opened) << c.what << ": the box wobbles while a draw waits";
        EXPECT_EQ(box->HasTimer(), c.timer) << c.what;
        EXPECT_EQ(EntryEvents(), c.showEvent ? std::vector<std::string>{std::string("show:nimbrook_entry_box:") + c.status}
                                             : std::vector<std::string>{})
            << c.what;
        // Removed at once so that the next case doesn't start with two entries in the scene.
        Engine::DestroyImmediate(container->gameObject());
    }
}

TEST_F(TreasureBox, TheCountDownFromAHundredShowsOneThirtyNineFirstAndEndsOpen) {
    TreasureBoxController* box = ShowBox(2, Ago(1700).c_str());
    EXPECT_EQ(CountText(), "1:39");
    StepSeconds(1);
    EXPECT_EQ(CountText(), "1:38");
    // Near the end: three seconds left.
    Tools::SetData(Tools::LastLotteryTime, Ago(1797));
    // The time was changed behind the box's back, so it has to be told to read it again. Three
    // seconds remain and the text starts one lower, at 0:02.
    box->RefreshUi();
    EXPECT_EQ(CountText(), "0:02");
    EXPECT_FALSE(Opened());
    StepSeconds(1);
    EXPECT_EQ(CountText(), "0:01");
    StepSeconds(1);
    // The second after 0:01 opens the box directly; the player doesn't see 0:00.
    EXPECT_EQ(CountText(), "RECEIVE");
    EXPECT_TRUE(Opened());
    EXPECT_TRUE(box->infoBubble->ActiveSelf());
    // Minutes are not padded and seconds are padded to two digits: 299 is 4 * 60 + 59, and 9 gives
    // 0:09.
    EXPECT_EQ(TreasureBoxController::FormatCountDown(299), "4:59");
    EXPECT_EQ(TreasureBoxController::FormatCountDown(60), "1:00");
    EXPECT_EQ(TreasureBoxController::FormatCountDown(9), "0:09");
}

TEST_F(TreasureBox, ALongWaitStartsTheCountDownFromFiveMinutesOnTheSystemTimer) {
    // 500 seconds of wait before the count-down, at 0.2 ms each.
    Game::GameContext::Current().gameCenter.timerMillisecondsPerSecond = 0.2;
    TreasureBoxController* box = ShowBox(2, Ago(1000).c_str());
    EXPECT_EQ(box->status, "No Award Status");
    EXPECT_TRUE(box->HasTimer());
    EXPECT_EQ(CountText(), "");
    // The 500 seconds take about 100 ms of real time at this rate, well within the limit of five
    // seconds.
    ASSERT_TRUE(RunUntil([&] { return CountText() == "4:59"; }, 5));
    // The system timer has done its work once the count-down starts; from there the text follows
    // the stepped game time.
    EXPECT_FALSE(box->HasTimer());
    StepSeconds(1);
    EXPECT_EQ(CountText(), "4:58");
}

TEST_F(TreasureBox, OpeningTheScreenClearsTheTextAndAnInactiveBoxRefreshesWhenShownAgain) {
    TreasureBoxController* box = ShowBox(2, nullptr);
    EXPECT_EQ(CountText(), "RECEIVE");
    // Raises the entry's event directly, without opening a screen, to test the box's own listener.
    container->OpenGameCenter.Invoke();
    EXPECT_EQ(CountText(), "");
    box->gameObject()->SetActive(false);
    Tools::SetData(Tools::CloudLotteryLeftTimes, 0);
    // An inactive box doesn't refresh; it only remembers that it should. The flag is cleared when
    // the box is shown again, and the changed number of draws then takes effect.
    box->RefreshUi();
    EXPECT_TRUE(box->shouldRefreshOnEnable);
    box->gameObject()->SetActive(true);
    EXPECT_FALSE(box->shouldRefreshOnEnable);
    EXPECT_EQ(box->status, "No Award Status");
}

TEST_F(TreasureBox, TheClickReportsTheStatusAndOpensTheBoxTab) {
    ShowBox(2, Ago(1700).c_str());
    // Drops the show event from moving in, so the click stands alone in the list.
    std::filesystem::remove(Engine::DesktopPublisherSdk::AnalyticsFile());
    Box()->GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(EntryEvents(), std::vector<std::string>{"click:nimbrook_entry_box:CountDownStatus"});
    // Tab 0 with nothing after the colon: the box passes no extra text, while the logo's bubble
    // below passes "logo_prompt".
    EXPECT_EQ(ActivityStarts(), std::vector<std::string>{"0:"});
}

// ---------------------------------------------------------------------------------------
// The logo's bubble and badge.

class LogoBubble : public Fixture {
protected:
    // Move-ins (1-based) at which the bubble showed, out of `count`.
    std::vector<int> BubbleMoveIns(int count) {
        std::vector<int> shown;
        for (int i = 1; i <= count; ++i) {
            container->MoveIn([] {}, -1, -1);
            // Read straight after moving in, before frames pass, so a short-lived bubble is
            // counted as well.
            if (LogoButtonController::Status() == "Tips") shown.push_back(i);
            StepFrames(2);
            container->MoveOut();
        }
        return shown;
    }
    std::vector<std::string> LogoEvents() const {
        std::vector<std::string> out;
        // The box and the logo report to the same event file, so the box's entries are filtered
        // out here.
        for (const auto& e : EntryEvents()) {
            if (e.find(":nimbrook_entry_logo:") != std::string::npos) out.push_back(e);
        }
        return out;
    }
    GameCenterContainer* container = nullptr;
};

TEST_F(LogoBubble, ShowsAtTheFirstMoveInAndThenEveryIntervalPlusOne) {
    struct Case {
        int interval, stay;
        std::vector<int> shown;
    };
    // An interval of 2 shows the bubble at every third move-in: 1, 4, 7. With 0 or a negative
    // interval it shows at the first one only, and a stay of 0 switches it off altogether.
    const Case cases[] = {{2, 5, {1, 4, 7}}, {1, 5, {1, 3, 5, 7}}, {0, 5, {1}}, {-1, 5, {1}}, {2, 0, {}}};
    for (const Case& c : cases) {
        SetCloud(Shown({{"uHstZrU", c.interval}, {"rPjyUz5", c.stay}}));
        container = MakeContainer();
        EXPECT_EQ(BubbleMoveIns(8), c.shown) << c.interval << " " << c.stay;
        // The next case gets a new entry, and its count of move-ins begins again at 1.
        Engine::DestroyImmediate(container->gameObject());
    }
}

TEST_F(LogoBubble, ZoomsInStaysZoomsOutAndATouchPutsItAway) {
    SetCloud(Shown({{"uHstZrU", 2}, {"rPjyUz5", 2}}));
    container = MakeContainer();
    container->MoveIn([] {}, -1, -1);
    LogoButtonController* logo = LogoController();
    Engine::GameObject* bubble = logo->hintBubbleTransform->gameObject();
    EXPECT_TRUE(bubble->ActiveSelf());
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(logo->hintBubbleTransform->LocalScale().x, 1) << "a third of a second to full size";
    EXPECT_TRUE(logo->hintBubbleShow);
    EXPECT_EQ(LogoButtonController::Status(), "Tips");
    // Three seconds in all, enough for the zoom in, the two seconds of stay and the zoom out.
    StepSeconds(2.5f);
    EXPECT_FALSE(bubble->ActiveSelf());
    EXPECT_EQ(LogoButtonController::Status(), "Init");

    // At the fourth move-in it shows again; a finger going down puts it away.
    for (int i = 0; i < 3; ++i) {
        // One move-in is already behind us, so three more reach the fourth, where an interval of 2
        // shows the bubble again.
        container->MoveOut();
        container->MoveIn([] {}, -1, -1);
    }
    StepSeconds(0.5f);
    ASSERT_TRUE(bubble->ActiveSelf());
    // Starts a new input frame before the press is simulated. The second BeginFrame further down
    // ends the moment of the press, so later frames don't see it as new.
    Engine::Input::BeginFrame();
    Engine::Input::SimulateMouse(Engine::PointerAction::Down, {10, 10});
    StepFrames(1, 0.03f);  // a frame with a physics step sees the touch begin
    Engine::Input::BeginFrame();
    // Half a second is well short of the two seconds of stay, so the bubble can only have gone
    // because of the touch.
    StepSeconds(0.5f);
    EXPECT_FALSE(bubble->ActiveSelf());
}

TEST_F(LogoBubble, TheBadgeShowsTheInvitesAndTheStatusTheShowEventCarries) {
    struct Case {
        const char* what;
        bool firstInstall;
        int invites, stay;
        bool badge;
        const char* count;
        const char* status;
        bool showEvent;
    };
    // The badge decides whether a show event is sent: the bubble alone sets the status to "Tips"
    // but reports nothing. With both, the status joins the two by "&&". A first-install invite
    // shows the badge without a number.
    const Case cases[] = {
        {"nothing waiting, no bubble", false, 0, 0, false, "", "Init", false},
        {"nothing waiting, bubble", false, 0, 5, false, "", "Tips", false},
        {"three invites", false, 3, 0, true, "3", "RedPoint", true},
        {"three invites and the bubble", false, 3, 5, true, "3", "Tips&&RedPoint", true},
        {"a first-install invite", true, 0, 0, true, "", "RedPoint", true},
    };
    for (const Case& c : cases) {
        Engine::PlayerPrefs::DeleteAll();
        // The keys are written only when the case needs them, so the zero cases also cover keys
        // that don't exist.
        if (c.firstInstall) Tools::SetData(Tools::InvitedFirstInstall, 1);
        if (c.invites) Tools::SetData(Tools::ThisTimeInviteNumber, c.invites);
        SetCloud(Shown({{"rPjyUz5", c.stay}}));
        container = MakeContainer();
        std::filesystem::remove(Engine::DesktopPublisherSdk::AnalyticsFile());
        container->MoveIn([] {}, -1, -1);
        LogoButtonController* logo = LogoController();
        EXPECT_EQ(logo->msgBubble->ActiveSelf(), c.badge) << c.what;
        EXPECT_EQ(logo->msgCount->text(), c.count) << c.what;
        EXPECT_EQ(LogoButtonController::Status(), c.status) << c.what;
        EXPECT_TRUE(LogoEvents().empty()) << c.what << ": the show event waits a fifth of a second";
        // Just past the fifth of a second the show event waits, so it has been sent if it is going
        // to be.
        StepSeconds(0.25f);
        EXPECT_EQ(LogoEvents(), c.showEvent ? std::vector<std::string>{std::string("show:nimbrook_entry_logo:") + c.status}
                                             : std::vector<std::string>{})
            << c.what;
        Engine::DestroyImmediate(container->gameObject());
    }
}

TEST_F(LogoBubble, TheBubbleOpensTheInvitesTab) {
    SetCloud(Shown({{"rPjyUz5", 5}}));
    container = MakeContainer();
    container->MoveIn([] {}, -1, -1);
    StepFrames(1);
    // Clears what moving in reported, so the bubble's click is the one event left.
    std::filesystem::remove(Engine::DesktopPublisherSdk::AnalyticsFile());
    LogoController()->hintBubbleImage->gameObject()->GetComponent<Engine::Button>()->Click();
    EXPECT_EQ(EntryEvents(), std::vector<std::string>{"click:nimbrook_entry_logo:Tips:tips"});
    EXPECT_EQ(ActivityStarts(), std::vector<std::string>{"1:logo_prompt"});
}

// ---------------------------------------------------------------------------------------
// The desktop game-center screen and the way back into the game.

class DesktopGameCenter : public Fixture {
protected:
    DesktopGameCenter() {
        Game::UIManager::CreateRootCanvas(scene);
        // Messages for the screen are addressed to an object by its name, so the activity must sit
        // on one with exactly this name, together with the pump that delivers them.
        Engine::GameObject* activity = scene.CreateGameObject(Engine::DesktopGameCenter::MessageTarget);
        activity->AddComponent<Game::GameCenterActivity>();
        activity->AddComponent<Engine::JavaMessagePump>();
    }
    Game::GameCenterActivity* Activity() {
        return scene.Find(Engine::DesktopGameCenter::MessageTarget)->GetComponent<Game::GameCenterActivity>();
    }
    // The box tab's draw button, as the player presses it.
    void PressDraw() { Activity()->Panel()->btnDraw->Click(); }
};

TEST_F(DesktopGameCenter, ADrawPaysOnceTakesADrawAndTheGameReloadsTheGoldWhenBack) {
    // The first value becomes the number of draws for the day and the second the gold paid for
    // each, as the text of the draw panel confirms below.
    SetCloud(Shown({{"GHVeFEC", 2}, {"y9Ew52", 300}}));
    Tools::SetData(Tools::Player_Gold, 100);
    GameCenterContainer* container = MakeContainer();
    StepFrames(1);
    std::vector<int> goldEvents;
    Game::EventDispatcher::Instance().AddListenerTrigger(
        Game::EventNameList::Event_GoldChange,
        Game::EventHandler(this, "gold", [&](const Game::EventData& d) { goldEvents.push_back(d.Get<int>()); }));
    // This callback runs when the game gets its focus back, not when the panel moves in. Consuming
    // 0 gold spends nothing but makes the manager load the stored amount and announce it.
    container->MoveIn([] { Game::GameManager::Instance().DoConsume(Game::ItemType::Gold, 0, false); }, -1, -1);
    EXPECT_EQ(Box()->status, "AwardStatus");
    int opened = 0, resumed = 0;
    container->OpenGameCenter.AddListener([&] { ++opened; });
    container->GameResume.AddListener([&] { ++resumed; });

    Box()->GetComponent<Engine::Button>()->Click();
    StepFrames(1);  // the screen comes up in the next frame, as an activity does
    ASSERT_TRUE(Activity()->IsOpen());
    EXPECT_EQ(Activity()->Panel()->CurrentTab(), 0);
    EXPECT_EQ(opened, 1) << "the game lost its focus to the screen";
    EXPECT_EQ(Box()->countdownText->text(), "");
    EXPECT_EQ(Activity()->Panel()->lblDrawInfo->text(), "Draw for 300 gold\n2 draws left today");

    PressDraw();
    // 100 in the purse and 300 for the draw. The panel writes to the stored values directly, and
    // the running game doesn't know about it yet.
    EXPECT_EQ(Tools::GetInt(Tools::Player_Gold, 0), 400);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, 0), 1);
    EXPECT_EQ(Tools::GetString(Tools::LastLotteryTime, ""), "12/25/2026 10:00:00");
    EXPECT_FALSE(Activity()->Panel()->btnDraw->Interactable()) << "the panel can't pay twice";
    // Calls Draw directly, past the disabled button: the waiting time is checked in Draw itself,
    // so the button's state is not the only guard.
    EXPECT_EQ(Activity()->Panel()->Draw(), Game::GameCenterPanel::DrawResult::TooSoon) << "no second pay";
    EXPECT_EQ(Tools::GetInt(Tools::Player_Gold, 0), 400);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, 0), 1);
    EXPECT_TRUE(goldEvents.empty()) << "the game has not looked yet";

    // Closing gives the focus back to the entry, which runs the callback passed to MoveIn and
    // refreshes the box.
    Activity()->Panel()->btnClose->Click();
    EXPECT_FALSE(Activity()->IsOpen());
    EXPECT_EQ(resumed, 1);
    EXPECT_FALSE(container->IsStartingActivity());
    EXPECT_EQ(Game::GameManager::Instance().Gold(), 400) << "the gold reload ran";
    EXPECT_EQ(goldEvents, std::vector<int>{400});
    // One draw is left, but the last one has only just been made, so the box waits on its timer.
    EXPECT_EQ(Box()->status, "No Award Status") << "the next draw is half an hour away";
    EXPECT_TRUE(Box()->HasTimer());
    EXPECT_EQ(EntryEvents(), (std::vector<std::string>{"show:nimbrook_entry_box:AwardStatus", "click:nimbrook_entry_box:AwardStatus",
                                                       "show:nimbrook_entry_box:No Award Status"}));

    // Half an hour later the last draw of the day pays, and then none is left.
    Engine::DateTime::SetLocalNowOverride(Noonish().AddSeconds(1800));
    container->ShowGameCenter(GameCenterContainer::TabTreasureBox);
    StepFrames(1);
    // Exactly 1800 seconds after the first draw, which is already enough. It pays another 300 and
    // uses up the last draw.
    PressDraw();
    EXPECT_EQ(Tools::GetInt(Tools::Player_Gold, 0), 700);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, 0), 0);
    Engine::DateTime::SetLocalNowOverride(Noonish().AddSeconds(7200));
    // 5400 seconds after the last draw the waiting time is over, so having no draws left is the
    // only reason to refuse.
    EXPECT_EQ(Activity()->Panel()->Draw(), Game::GameCenterPanel::DrawResult::NoneLeft);
    EXPECT_EQ(Tools::GetInt(Tools::Player_Gold, 0), 700);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, 0), 0);
    EXPECT_EQ(Activity()->Panel()->lblDrawInfo->text(), "No draws left today");
}

TEST_F(DesktopGameCenter, NothingIsPaidWithoutTheGoldKeyOrWithALastDrawInTheFuture) {
    Tools::SetData(Tools::CloudLotteryLeftTimes, 3);
    Tools::SetData(Tools::Player_Gold, 50);
    Activity()->Open(0);
    // No entry has been built here, so nothing has stored the name of the key that holds the gold.
    // Draw refuses before it takes a draw away.
    EXPECT_EQ(Activity()->Panel()->Draw(), Game::GameCenterPanel::DrawResult::NoGoldKey);
    // The stored value is itself the name of a key: it tells the panel where the game keeps its
    // gold.
    Tools::SetData(Tools::PlayerPrefsKeyOfCoin, std::string(Tools::Player_Gold));
    Tools::SetData(Tools::LastLotteryTime, Ago(-600));
    // A last draw ten minutes in the future counts as too soon, so setting the clock back doesn't
    // earn a draw.
    EXPECT_EQ(Activity()->Panel()->Draw(), Game::GameCenterPanel::DrawResult::TooSoon);
    EXPECT_EQ(Tools::GetInt(Tools::Player_Gold, 0), 50);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, 0), 3);
}

TEST_F(DesktopGameCenter, TheTabsShowTheInvitesAndTheRankingAndABadTabOpensTheBox) {
    Tools::SetData(Tools::ThisTimeInviteNumber, 3);
    Tools::SetData(Tools::RankingScore, 12);
    // The message holds the tab and an extra text, separated by a semicolon.
    Engine::JavaBridge::SendMessage(Engine::DesktopGameCenter::MessageTarget, "Open", "1;logo_prompt");
    StepFrames(1);
    Game::GameCenterPanel* panel = Activity()->Panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->tabPages[1]->ActiveSelf());
    EXPECT_FALSE(panel->tabPages[0]->ActiveSelf());
    EXPECT_EQ(panel->lblInvites->text(), "3 friends joined");
    // The count is reset when the tab shows it. The default of -1 tells a stored 0 from a key that
    // was removed.
    EXPECT_EQ(Tools::GetInt(Tools::ThisTimeInviteNumber, -1), 0) << "seen";
    panel->tabButtons[2]->Click();
    EXPECT_EQ(panel->lblRanking->text(), "Best level\n12");
    Activity()->Close();
    // A tab that is too high, not a number, negative or empty falls back to tab 0. The ranking tab
    // was open last, so the 0 can't simply be left over from before.
    for (const char* bad : {"7;", "x;", "-1;", ";"}) {
        Engine::JavaBridge::SendMessage(Engine::DesktopGameCenter::MessageTarget, "Open", bad);
        StepFrames(1);
        EXPECT_EQ(panel->CurrentTab(), 0) << bad;
        Activity()->Close();
    }
}

}  // namespace
