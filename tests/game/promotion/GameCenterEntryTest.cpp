// The promotion entry as the game runs it, from its own template: the remote
// configuration read once with the daily draw counters, the show delay (at once, never,
// later on a system timer), the hidden cases (no network, the old Android versions, no
// game-center screen, China), the clicks that start the game-center screen with their
// analytics lines, the required scene values, and the wiring into the views.
#include <gtest/gtest.h>

#include "GameCenterFixture.h"
#include "engine/platform/DesktopGameCenter.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/ui/Button.h"
#include "game/data/DataModuleHooks.h"
#include "game/promotion/PromotionStartup.h"
#include "game/ui/ScoreView.h"
#include "game/ui/StartView.h"
#include "support/ErrorLines.h"

namespace {

using namespace GameCenterTest;
using Game::GameCenterContainer;
using Game::GameCenterEntry;

// FromParts yields something that must be dereferenced, so pass a day that exists in December. No
// time is given, which leaves midnight, as the formatted 12/25/2026 00:00:00 further down shows.
Engine::DateTime Day(int day) { return *Engine::DateTime::FromParts(2026, 12, day); }

// ---------------------------------------------------------------------------------------
// The daily counters.

class DailyCounters : public Fixture {};

// On a new, absent or unreadable day both counters take the remote limit. On the same day the left
// count becomes storedLeft + (remote - storedLimit), floored at zero: 4 + (3 - 5) = 2, 1 + (3 - 5)
// = -1 gives 0, and 1 + (6 - 3) = 4. Draws already taken therefore stay taken when the limit
// changes.
TEST_F(DailyCounters, ANewDayResetsBothAndASameDayChangeMovesTheLeftByTheDifferenceNeverBelowZero) {
    struct Case {
        const char* what;
        const char* storedToday;  // nullptr: absent
        // A stored value of -1 means the key is left out of the preferences altogether, which
        // differs from a stored 0, a day whose draws are used up.
        int storedLimit, storedLeft, remote;
        int limit, left;
    };
    // The cases keep bare pointers into these two strings, so both must stay alive in named
    // variables until the loop ends.
    const std::string today = GameCenterEntry::FormatDateTime(Day(25));
    const std::string yesterday = GameCenterEntry::FormatDateTime(Day(24));
    const Case cases[] = {
        {"first start", nullptr, -1, -1, 5, 5, 5},
        {"first start of the day", yesterday.c_str(), 5, 0, 5, 5, 5},
        {"a day that cannot be read", "not a day", 2, 0, 4, 4, 4},
        {"same day, fewer draws", today.c_str(), 5, 4, 3, 3, 2},
        {"same day, fewer draws than taken", today.c_str(), 5, 1, 3, 3, 0},
        {"same day, more draws", today.c_str(), 3, 1, 6, 6, 4},
        {"same day, unchanged", today.c_str(), 5, 2, 5, 5, 2},
    };
    for (const Case& c : cases) {
        // The preferences outlive a loop pass, so without this the keys written by one case would
        // turn the next "absent" case into a stored one.
        Engine::PlayerPrefs::DeleteAll();
        if (c.storedToday) Tools::SetData(Tools::Today, c.storedToday);
        if (c.storedLimit >= 0) Tools::SetData(Tools::CloudLotteryLimitTimes, c.storedLimit);
        if (c.storedLeft >= 0) Tools::SetData(Tools::CloudLotteryLeftTimes, c.storedLeft);
        GameCenterEntry::UpdateDailyCounters(c.remote, Day(25));
        // The fallback -99 matches no expected value, so a counter that was not written fails here
        // and cannot pass as a real number.
        EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLimitTimes, -99), c.limit) << c.what;
        EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, -99), c.left) << c.what;
        EXPECT_EQ(Tools::GetString(Tools::Today, ""), today) << c.what;
    }
}

TEST_F(DailyCounters, TheDayIsWrittenInTheInvariantGeneralForm) {
    // Month 3 and day 7 differ, so swapped fields would show. Single digits in every field but the
    // year check the zero padding.
    EXPECT_EQ(GameCenterEntry::FormatDateTime(*Engine::DateTime::FromParts(2026, 3, 7, 8, 5, 9)), "03/07/2026 08:05:09");
    EXPECT_EQ(GameCenterEntry::FormatDateTime(Day(25)), "12/25/2026 00:00:00");
}

TEST_F(DailyCounters, ProcessCloudStoresWhatTheGameCenterScreenReads) {
    // The two negative numbers check the clean-up on reading: -3 draws become 0, while -20 for the
    // reward becomes 500. The other values must come through unchanged.
    SetCloud(Shown({{"KGkFxbq", "news.example"}, {"bP2SxYU", "ads.example"}, {"GHVeFEC", -3}, {"AGcTku", 600},
                    {"y9Ew52", -20}, {"7PXswh7", 700}}));
    // Creating the container is enough to have the remote values read and stored; no MoveIn or
    // click is needed before the checks.
    ASSERT_TRUE(MakeContainer());
    EXPECT_EQ(Tools::GetString(Tools::CloudNewsHost, ""), "news.example");
    EXPECT_EQ(Tools::GetString(Tools::CloudAdHost, ""), "ads.example");
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLimitTimes, -1), 0) << "a negative draw count is none";
    // No day was stored before, so this takes the new-day path, and the left count receives the
    // limit after it was raised from -3 to 0.
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, -1), 0);
    EXPECT_EQ(Tools::GetString(Tools::Today, ""), "12/25/2026 00:00:00");
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryInterval, -1), 600);
    EXPECT_EQ(GameCenterEntry::BoxInterval(), 600);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryReward, -1), 500) << "a negative reward becomes 500";
    EXPECT_EQ(Tools::GetInt(Tools::CloudVideoMissionReward, -1), 700);
    EXPECT_EQ(Tools::GetString(Tools::PlayerPrefsKeyOfCoin, ""), "Player_Gold_");
    EXPECT_EQ(Tools::GetString(Tools::AppId, ""), "inkbloom.desktop");
}

TEST_F(DailyCounters, WithoutRemoteValuesTheDefaultsAreStored) {
    // An empty object is a configuration that arrived without any keys, so it is still processed
    // and each missing value falls back on its own. With no network nothing would be stored at
    // all.
    SetCloud(nlohmann::json::object());
    ASSERT_TRUE(MakeContainer());
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryLeftTimes, -1), 5);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryInterval, -1), 1800);
    EXPECT_EQ(Tools::GetInt(Tools::CloudLotteryReward, -1), 500);
    EXPECT_EQ(Tools::GetInt(Tools::CloudVideoMissionReward, -1), 1000);
    EXPECT_FALSE(Buttons()->ActiveSelf()) << "the switch is off by default";
}

// ---------------------------------------------------------------------------------------
// When the buttons appear.

class ShowDelay : public Fixture {};

// Any negative delay means the buttons stay hidden, not just -1, and the switch is compared with
// exactly 1: a value of 2 hides them just as 0 does.
TEST_F(ShowDelay, ZeroShowsAtOnceMinusOneNeverAndTheSwitchMustBeOne) {
    struct Case {
        int delay, enable;
        bool shown;
    };
    for (const Case c : {Case{0, 1, true}, Case{-1, 1, false}, Case{-5, 1, false}, Case{0, 0, false}, Case{0, 2, false}}) {
        SetCloud({{"dPkleB6", c.delay}, {"uPz2s8k", c.enable}});
        GameCenterContainer* container = MakeContainer();
        ASSERT_TRUE(container);
        EXPECT_EQ(Buttons()->ActiveSelf(), c.shown) << c.delay << " " << c.enable;
        // Neither an immediate show nor a suppressed one may leave a timer behind, since a timer
        // firing later could change the state checked after the extra frames.
        EXPECT_FALSE(GameCenterEntry::Instance()->HasShowTimer());
        // Frames later nothing has changed.
        StepFrames(5);
        EXPECT_EQ(Buttons()->ActiveSelf(), c.shown) << c.delay << " " << c.enable;
        // The container and the entry are reached through a static Instance, so the old container
        // has to go before the next case makes its own.
        Engine::DestroyImmediate(container->gameObject());
        EXPECT_FALSE(GameCenterContainer::Instance());
    }
}

TEST_F(ShowDelay, ALaterShowWaitsOnASystemTimerAndPostsToTheMainThread) {
    // Ten seconds of 20 ms each: long enough to see the buttons still hidden first.
    Game::GameContext::Current().gameCenter.timerMillisecondsPerSecond = 20;
    // With 20 ms to a configured second, a delay of 10 comes due after about 200 ms.
    SetCloud(Shown({{"dPkleB6", 10}}));
    const auto started = std::chrono::steady_clock::now();
    GameCenterContainer* container = MakeContainer();
    ASSERT_TRUE(container);
    // The panel has to be showing before the timer fires, because the logo appears together with
    // the buttons only in that case.
    container->MoveIn([] {}, -1, -1);
    EXPECT_TRUE(GameCenterEntry::Instance()->HasShowTimer());
    EXPECT_FALSE(Buttons()->ActiveSelf());
    EXPECT_FALSE(Logo()->ActiveSelf());

    ASSERT_TRUE(RunUntil([&] { return Buttons()->ActiveSelf(); }, 5));
    // The clock was started before the container was made, so it covers the whole 200 ms wait; the
    // bound of 190 allows 10 ms for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(190)) << "not before its time";
    EXPECT_TRUE(Logo()->ActiveSelf()) << "the panel is showing, so the logo shows too";
    EXPECT_FALSE(GameCenterEntry::Instance()->HasShowTimer()) << "the timer is done with";
}

// The opposite order to the test above: the timer fires while the panel is parked, so the buttons
// turn active without the logo, and it is the later MoveIn that shows it.
TEST_F(ShowDelay, WhileHiddenTheLogoWaitsForTheNextMoveIn) {
    SetCloud(Shown({{"dPkleB6", 3}}));
    GameCenterContainer* container = MakeContainer();
    ASSERT_TRUE(container);
    ASSERT_TRUE(RunUntil([&] { return Buttons()->ActiveSelf(); }, 5));
    EXPECT_FALSE(Logo()->ActiveSelf()) << "the panel was not showing";
    container->MoveIn([] {}, -1, -1);
    EXPECT_TRUE(Logo()->ActiveSelf());
}

TEST_F(ShowDelay, AnEntryThatGoesCancelsItsTimerAndNothingRunsForIt) {
    Game::GameContext::Current().gameCenter.timerMillisecondsPerSecond = 5;
    SetCloud(Shown({{"dPkleB6", 10}}));
    GameCenterContainer* container = MakeContainer();
    ASSERT_TRUE(container);
    ASSERT_TRUE(GameCenterEntry::Instance()->HasShowTimer());
    // Destroying the layout takes the entry with it, while its timer is still pending: 10 seconds
    // of 5 ms come due only after 50 ms.
    Engine::DestroyImmediate(Find("Layout"));
    // Waiting 120 ms goes well past the 50 ms at which the cancelled timer would have fired.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    StepFrames(3);
    EXPECT_TRUE(Game::GameContext::Current().loomQueue->Empty());
    EXPECT_FALSE(GameCenterEntry::Instance());
}

class HiddenEntry : public Fixture {};

// The blocks share one set of preferences and settings, so each puts back what it changed.
// Otherwise a later block would find the buttons hidden for an earlier block's reason.
TEST_F(HiddenEntry, NoNetworkOldAndroidChinaOrNoScreenKeepTheButtonsHidden) {
    SetCloud(Shown());
    {
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::NotReachable);
        GameCenterContainer* container = MakeContainer();
        EXPECT_FALSE(Buttons()->ActiveSelf());
        // The missing key tells this case from a plain hidden one: the entry gave up before the
        // daily counters were touched.
        EXPECT_FALSE(Tools::HasKey(Tools::CloudLotteryLeftTimes)) << "nothing of the cloud is read";
        Engine::DestroyImmediate(container->gameObject());
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    for (const char* os : {"Android OS 4.1 / API-16 (JB)", "Android OS 4.2 / API-17 (JB)"}) {
        Engine::Settings::Set("device.os", os);
        bridge->Clear();
        GameCenterContainer* container = MakeContainer();
        EXPECT_FALSE(Buttons()->ActiveSelf()) << os;
        // The Android version is tested before the publisher is asked, so on these systems the
        // isChina call is not made at all.
        EXPECT_TRUE(bridge->Calls("isChina").empty()) << os;
        Engine::DestroyImmediate(container->gameObject());
    }
    Engine::Settings::Set("device.os", "Android OS 10 / API-29");
    {
        Engine::Settings::Set("publisher.isChina", true);
        GameCenterContainer* container = MakeContainer();
        // The assertion also guards the index in the next line. The count is one because the
        // recorded calls were cleared in the loop above and the old Android versions added none.
        ASSERT_EQ(bridge->Calls("isChina").size(), 1u);
        EXPECT_EQ(bridge->Calls("isChina")[0].args[0].AsObject()->ClassName(), "android.app.Activity");
        EXPECT_FALSE(Buttons()->ActiveSelf());
        EXPECT_FALSE(Tools::HasKey(Tools::CloudLotteryLeftTimes));
        Engine::DestroyImmediate(container->gameObject());
        Engine::Settings::Set("publisher.isChina", false);
    }
    {
        // A device without the publisher's game-center screen.
        auto bare = std::make_shared<Engine::DesktopJavaBridge>();
        // This bridge knows the publisher's class, so the China question can still be answered,
        // but the class of the game-center screen is not registered and looking for it must fail.
        bare->RegisterClass(std::make_shared<Engine::DesktopPublisherSdk>());
        bridge->inner = bare;
        // The catcher has to exist before the container is made, as the line is logged while the
        // entry sets itself up.
        TestSupport::LogCatcher log;
        GameCenterContainer* container = MakeContainer();
        EXPECT_FALSE(Buttons()->ActiveSelf());
        EXPECT_TRUE(log.Contains("no game-center screen"));
        Engine::DestroyImmediate(container->gameObject());
    }
}

// ---------------------------------------------------------------------------------------
// Starting the game-center screen.

class EntryClicks : public Fixture {};

TEST_F(EntryClicks, TheLogoOpensTheInvitesWhenAnInviteWaitsElseTheBoxAfterATenthOfASecond) {
    struct Case {
        const char* what;
        bool firstInstall;
        int invites;
        // The expected start is a number, a colon and a text: 0 with no text for the box, 1 with
        // logo_prompt for the invites. The trophy test below expects 2 for the ranking.
        std::string start;
    };
    const Case cases[] = {{"no invite", false, 0, "0:"}, {"three new invites", false, 3, "1:logo_prompt"},
                          {"a first-install invite", true, 0, "1:logo_prompt"}};
    for (const Case& c : cases) {
        Engine::PlayerPrefs::DeleteAll();
        if (c.firstInstall) Tools::SetData(Tools::InvitedFirstInstall, 1);
        if (c.invites) Tools::SetData(Tools::ThisTimeInviteNumber, c.invites);
        SetCloud(Shown());
        bridge->Clear();
        GameCenterContainer* container = MakeContainer();
        container->MoveIn([] {}, -1, -1);
        // Removed after MoveIn, so that what showing the panel may have reported is not counted
        // with the click. Removing a file that does not exist is no error.
        std::filesystem::remove(Engine::DesktopPublisherSdk::AnalyticsFile());
        // Read before the click, because the analytics line is expected to carry the status the
        // logo had when it was pressed.
        const std::string status = Game::LogoButtonController::Status();

        Logo()->GetComponent<Engine::Button>()->Click();
        EXPECT_TRUE(ActivityStarts().empty()) << c.what << ": not at once";
        // 0.15 seconds steps just past the tenth of a second that the logo waits before it starts
        // the screen.
        StepSeconds(0.15f);
        EXPECT_EQ(ActivityStarts(), std::vector<std::string>{c.start}) << c.what;
        EXPECT_EQ(EntryEvents(), std::vector<std::string>{"click:nimbrook_entry_logo:" + status + ":logo"}) << c.what;
        // The flag stays set after the screen has been started. It is cleared when the application
        // regains focus, which the trophy test relies on.
        EXPECT_TRUE(container->IsStartingActivity());
        Engine::DestroyImmediate(container->gameObject());
    }
}

TEST_F(EntryClicks, TheTrophyOpensTheRankingAndASecondPressWhileStartingDoesNothing) {
    SetCloud(Shown());
    GameCenterContainer* container = MakeContainer();
    container->MoveIn([] {}, -1, -1);
    std::filesystem::remove(Engine::DesktopPublisherSdk::AnalyticsFile());
    auto* trophy = Find("Layout/Buttons/btnTrophy")->GetComponent<Engine::Button>();
    trophy->Click();
    trophy->Click();
    // No time is stepped between the presses and this check: unlike the logo, the trophy starts
    // the screen at once.
    EXPECT_EQ(ActivityStarts(), std::vector<std::string>{"2:logo_prompt"});
    EXPECT_EQ(EntryEvents(), (std::vector<std::string>{"click:nimbrook_entry_ranking:", "click:nimbrook_entry_ranking:"}))
        << "each press is reported; only the first starts the screen";
    // Back in the game the next press starts it again.
    container->OnApplicationFocus(true);
    trophy->Click();
    EXPECT_EQ(ActivityStarts(), (std::vector<std::string>{"2:logo_prompt", "2:logo_prompt"}));
}

TEST_F(EntryClicks, TheDesktopScreenIsAskedForByAJavaSideMessage) {
    SetCloud(Shown());
    GameCenterContainer* container = MakeContainer();
    // Messages may already be waiting from the set-up, so the test compares with this count and
    // does not expect exactly one.
    const std::size_t before = Engine::JavaBridge::PendingMessages();
    container->ShowGameCenter(GameCenterContainer::TabInvites);
    ASSERT_EQ(Engine::JavaBridge::PendingMessages(), before + 1);
    TestSupport::LogCatcher log;
    // Showing the screen just queues the message. Nothing reaches its target until the queue is
    // delivered, which is why the log catcher is set up between the two steps.
    Engine::JavaBridge::DeliverMessages();
    EXPECT_TRUE(log.Contains(std::string("Java message Open for '") + Engine::DesktopGameCenter::MessageTarget));
}

// ---------------------------------------------------------------------------------------
// The scene's values and the wiring into the game.

class EntryScene : public Fixture {};

TEST_F(EntryScene, AContainerWithoutTheGoldKeyOrTheAppIdFailsItsStartAndWritesNothing) {
    struct Case {
        const char* coinKey;
        const char* appId;
        const char* error;
        bool coinStored;
    };
    // The messages say that the gold key and the APPID were not filled in. The gold key is checked
    // and stored first, so a missing app id still leaves the gold key in the preferences, while
    // the app id is absent in both cases.
    for (const Case c : {Case{"", "x", "没有填写金币的key", false}, Case{"Player_Gold_", "", "没有填写APPID", true}}) {
        Engine::PlayerPrefs::DeleteAll();
        TestSupport::ExpectErrorLine(c.error);
        Engine::GameObject* object = Engine::GameObject::Create("Container");
        auto* container = object->AddComponent<GameCenterContainer>();
        // Both fields are set after the component is added and before the first frame, since the
        // check runs in the component's start during StepFrames.
        container->PlayerPrefsKeyOfCoin = c.coinKey;
        container->AppID = c.appId;
        StepFrames(1);
        EXPECT_EQ(Tools::HasKey(Tools::PlayerPrefsKeyOfCoin), c.coinStored) << c.error;
        EXPECT_FALSE(Tools::HasKey(Tools::AppId)) << c.error;
        Engine::DestroyImmediate(object);
    }
}

TEST_F(EntryScene, MoveInOnceParksOnMoveOutAndPlacesTheButtonsOnlyForPositiveValues) {
    SetCloud(Shown());
    GameCenterContainer* container = MakeContainer();
    auto* rect = dynamic_cast<Engine::RectTransform*>(container->transform());
    auto* layout = container->buttonsLayout.Get();
    ASSERT_TRUE(rect && layout);
    EXPECT_EQ(rect->AnchoredPosition().x, GameCenterContainer::OffScreenX) << "parked from its creation";
    EXPECT_FALSE(GameCenterContainer::IsShowing());
    // Copied before any MoveIn, so the call with -1, -1 can be shown to leave the buttons exactly
    // where the scene put them.
    const Engine::Vector2 home = layout->AnchoredPosition();

    int moveIns = 0, moveOuts = 0;
    container->OnMoveIn.AddListener([&] { ++moveIns; });
    container->OnMoveOut.AddListener([&] { ++moveOuts; });
    container->MoveIn([] {}, -1, -1);
    EXPECT_EQ(rect->AnchoredPosition().x, 0);
    EXPECT_EQ(layout->AnchoredPosition().x, home.x);
    EXPECT_EQ(layout->AnchoredPosition().y, home.y);
    // The panel is already in, so this call raises no second event. The same arguments are used
    // again after MoveOut, where they do take effect.
    container->MoveIn([] {}, 50, 60);
    EXPECT_EQ(moveIns, 1) << "already showing";
    container->MoveOut();
    EXPECT_EQ(rect->AnchoredPosition().x, GameCenterContainer::OffScreenX);
    EXPECT_FALSE(GameCenterContainer::IsShowing());
    container->MoveIn([] {}, 50, 60);
    EXPECT_EQ(layout->AnchoredPosition().x, 50);
    // The vertical value is negated on placing: 60 puts the anchor at y = -60, while the
    // horizontal 50 is used as it is.
    EXPECT_EQ(layout->AnchoredPosition().y, -60);
    EXPECT_EQ(moveIns, 2);
    EXPECT_EQ(moveOuts, 1);
}

TEST_F(EntryScene, TheViewsHooksMoveTheContainerAndTheRankingScoreIsShared) {
    Game::InstallPromotionStartup();
    SetCloud(Shown());
    MakeContainer();
    const auto& start = Game::StartView::Promotion();
    const auto& score = Game::ScoreView::Promotion();
    // The hooks are called directly below, so the test stops here if the installation left one of
    // them empty.
    ASSERT_TRUE(start.moveIn && start.moveOut && score.moveIn && score.moveOut);
    int reloads = 0;
    // The hook takes the two positions first and the reload callback last, the reverse of MoveIn,
    // which takes the callback first.
    start.moveIn(-1, -1, [&] { ++reloads; });
    EXPECT_TRUE(GameCenterContainer::IsShowing());
    start.moveOut();
    EXPECT_FALSE(GameCenterContainer::IsShowing());
    score.moveIn(-1, -1, [&] { ++reloads; });
    EXPECT_TRUE(GameCenterContainer::IsShowing());
    GameCenterContainer::Instance()->OnApplicationFocus(true);
    // Both views handed over a reload, yet one focus event gives a count of 1: the start view's
    // callback no longer counts once it has moved out, and just the score view's runs.
    EXPECT_EQ(reloads, 1) << "the view's gold reload runs when the game is back";
    score.moveOut();
    EXPECT_FALSE(GameCenterContainer::IsShowing());
    GameCenterContainer::Instance()->OnApplicationFocus(true);
    EXPECT_EQ(reloads, 1) << "a view that has gone reloads nothing";

    // The score travels through the data module's hook into the preferences, under the key shared
    // with the game-center screen.
    Game::DataModuleHooks::UpdateRankingScore(17);
    EXPECT_EQ(Tools::GetInt(Tools::RankingScore, 0), 17);
}

}  // namespace
