// The wallet against a real preference store, and the interstitial pacing against the
// real ad facade on the desktop test network.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "game/ads/AdsTestSupport.h"
#include "game/ads/IronsourceSDK.h"
#include "game/ads/SDKManager.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/core/FlowStartup.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameManager.h"
#include "game/data/DataModuleHooks.h"
#include "game/data/LevelDataModule.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/liquid/LiquidHooks.h"
#include "support/TempDir.h"

using namespace Game;
using Engine::PlayerPrefs;

namespace {

// Each wallet test gets its own preference store in a temporary folder and a listener that
// collects the gold announcements in order. Member initialisers run before the constructor body,
// so the folder exists when the store opens in it, and the destructor body closes the store before
// `dir` is destroyed.
class WalletTest : public ::testing::Test {
protected:
    WalletTest() {
        Engine::Log::SetEchoToStderr(false);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and a
        // constructor cannot do that; a failed open marks the test failed but its body still runs.
        EXPECT_TRUE(PlayerPrefs::Open(dir.path() / "prefs.sqlite"));
        EventDispatcher::Instance().AddListenerTrigger(EventNameList::Event_GoldChange, Listener());
    }
    ~WalletTest() override {
        EventDispatcher::Instance().RemoveListenerTrigger(EventNameList::Event_GoldChange, Listener());
        PlayerPrefs::Close();
        Engine::Log::SetEchoToStderr(true);
    }
    // Registration and removal each build a new handler, so both must carry the same owner and
    // "gold" key. The lambda captures `this`, so it has to be unregistered before the fixture
    // goes.
    EventHandler Listener() {
        return EventHandler(this, "gold", [this](const EventData& d) { announced.push_back(d.Get<int>()); });
    }
    // The default of -1 tells a missing key from a stored balance of 0, which the steps below do
    // reach.
    static int Stored() { return PlayerPrefs::GetInt(PlayerPrefsTools::Player_Gold, -1); }

    TempDir dir{"inkbloom-wallet"};
    std::vector<int> announced;
};

TEST_F(WalletTest, GoldIsStoredAndAnnouncedAndNeverGoesBelowZero) {
    GameManager& wallet = GameManager::Instance();
    // `num` is a change to the balance, or the new balance itself when `isReset` is set; `gold` is
    // what must remain afterwards, accepted or refused.
    struct Step {
        int num;
        bool isReset;
        bool ok;
        int gold;
    };
    // The steps share one running balance, so their order matters: 100, 300, 180, still 180, 0,
    // still 0. Beginning with a reset makes the table independent of whatever the wallet held
    // before.
    const Step steps[] = {
        {100, true, true, 100},   // the start-up balance
        {200, false, true, 300},  // a video's gold
        {-120, false, true, 180}, // a purchase
        {-181, false, false, 180},// one more than the balance: refused
        {-180, false, true, 0},   // exactly the balance
        {-1, true, false, 0},     // a negative reset is refused too
    };
    for (const Step& s : steps) {
        announced.clear();
        EXPECT_EQ(wallet.DoConsume(ItemType::Gold, s.num, s.isReset), s.ok) << s.num;
        EXPECT_EQ(wallet.Gold(), s.gold) << s.num;
        EXPECT_EQ(Stored(), s.gold) << s.num;
        // An accepted step announces the new balance exactly once, a refused one announces
        // nothing.
        EXPECT_EQ(announced, s.ok ? std::vector<int>{s.gold} : std::vector<int>{}) << s.num;
    }
}

TEST_F(WalletTest, ZeroReloadsTheStoredBalanceAndAnnouncesIt) {
    GameManager& wallet = GameManager::Instance();
    wallet.DoConsume(ItemType::Gold, 50, true);
    // This write bypasses the wallet, which still holds 50 in memory, so the 640 below can only
    // come from a reload.
    PlayerPrefs::SetInt(PlayerPrefsTools::Player_Gold, 640);  // the promotion side paid coins
    announced.clear();
    EXPECT_TRUE(wallet.DoConsume(ItemType::Gold, 0, false));
    EXPECT_EQ(wallet.Gold(), 640);
    EXPECT_EQ(announced, std::vector<int>{640});

    PlayerPrefs::DeleteKey(PlayerPrefsTools::Player_Gold);
    EXPECT_TRUE(wallet.DoConsume(ItemType::Gold, 0, false)) << "nothing stored: the balance stays";
    EXPECT_EQ(wallet.Gold(), 640);
    // The balance in memory is written back under the deleted key; otherwise this would read -1.
    EXPECT_EQ(Stored(), 640);
}

TEST_F(WalletTest, TheSecondCurrencyStaysInMemoryAndEmptiesOnOverspending) {
    GameManager& wallet = GameManager::Instance();
    EXPECT_TRUE(wallet.DoConsume(ItemType::Diamon, 5, false));
    EXPECT_TRUE(wallet.DoConsume(ItemType::Diamon, -2, false));
    EXPECT_EQ(wallet.Diamon(), 3);
    // 3 - 4 would be negative: the call reports failure like gold does, but sets the balance to 0
    // instead of leaving it at 3.
    EXPECT_FALSE(wallet.DoConsume(ItemType::Diamon, -4, false));
    EXPECT_EQ(wallet.Diamon(), 0);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(PlayerPrefs::HasKey(PlayerPrefsTools::Player_Gold));
    EXPECT_FALSE(wallet.DoConsume(static_cast<ItemType>(7), 1, false));
}

TEST(InterstitialBands, BuiltInAndBrokenRemoteTables) {
    struct Case {
        int maxUnLock;
        int interval;
    };
    // The values sit on both sides of each band edge: 4 still gives 1 while 5 already gives 3, and
    // 9 gives 3 while 10 gives 2, so a band includes its lower bound.
    for (const Case c : {Case{0, 1}, Case{4, 1}, Case{5, 3}, Case{9, 3}, Case{10, 2}, Case{40, 2}}) {
        EXPECT_EQ(GameManager::IntervalFor(c.maxUnLock), c.interval) << c.maxUnLock;
    }
    // A pair that breaks the one-more-interval rule never replaces the tables, but
    // should one ever be in place the last interval covers the higher bands.
    GameConfigs::GameLevelPoints() = {5, 10, 20};
    // Three points make four bands but only two intervals are given; 30 lies past the last point,
    // so the lookup falls back to the last interval, 4.
    GameConfigs::GameTimesInteral() = {1, 4};
    EXPECT_EQ(GameManager::IntervalFor(30), 4);
    GameConfigs::GameTimesInteral() = {};
    EXPECT_EQ(GameManager::IntervalFor(30), -1) << "no intervals: never";
}

// `name` becomes part of the generated test's name, so it must be unique and hold only letters,
// digits and underscores.
struct PacingCase {
    const char* name;
    int maxUnLock;
    int played;          // the stored play counter
    bool firstOfTheRun;  // no play view opened yet in this run
    bool shown;
};

class InterstitialPacingTest : public AdsTest::AdsFixture, public ::testing::WithParamInterface<PacingCase> {
protected:
    InterstitialPacingTest() {
        InstallFlowStartup();
        Engine::GameObject::Create("IronsourceSDK")->AddComponent<IronsourceSDK>();
        Engine::GameObject::Create("SDKManager")->AddComponent<SDKManager>();
        StepSeconds(0.6f);  // the first interstitial has loaded
    }
};

TEST_P(InterstitialPacingTest, ShowsOnlyWhenDueAndNeverFirstInARun) {
    const PacingCase& c = GetParam();
    // Without a loaded ad, the cases that expect nothing to show would pass for the wrong reason.
    ASSERT_TRUE(SDKManager::Instance()->IsInterstitialAdReady());
    LevelDataModule::SetMaxUnLockLevel(c.maxUnLock);
    PlayerPrefs::SetInt(PlayerPrefsTools::GameTimesIntersti, c.played);
    GameManager& wallet = GameManager::Instance();
    // This call uses up the run's first play view, which must show nothing even when the stored
    // count is already due; the call below is then judged on level and count alone.
    if (!c.firstOfTheRun) wallet.CheckInterstitial();  // the run's first play view
    ASSERT_EQ(network->Showing(), Engine::DesktopAdNetwork::FullScreen::None);

    wallet.CheckInterstitial();
    EXPECT_FALSE(wallet.IsFirstPlayThisTimes());
    EXPECT_EQ(network->Showing() == Engine::DesktopAdNetwork::FullScreen::Interstitial, c.shown);

    StepSeconds(1.2f);  // the test network closes it by itself
    EXPECT_EQ(network->Showing(), Engine::DesktopAdNetwork::FullScreen::None);
    // Checking does not itself count a play: level 5 with 2 plays keeps its 2, while level 7 with
    // 3 plays shows the ad and drops to 0.
    EXPECT_EQ(wallet.GetGameTimes_Intersti(), c.shown ? 0 : c.played) << "a closed interstitial starts the count again";
}

// The cases pair a count one short of the band's interval with one that meets it, such as 2 and 3
// plays for an interval of 3. Level 1 with 50 plays shows nothing although its band's interval is
// 1, so passing only the first level is a separate exclusion.
INSTANTIATE_TEST_SUITE_P(
    Pacing, InterstitialPacingTest,
    ::testing::Values(PacingCase{"FirstOfTheRunNeverEvenWhenLongDue", 12, 50, true, false},
                      PacingCase{"OnlyTheFirstLevelPassedNever", 1, 50, false, false},
                      PacingCase{"BelowFiveEveryLevelNotYetPlayed", 3, 0, false, false},
                      PacingCase{"BelowFiveEveryLevel", 3, 1, false, true},
                      PacingCase{"FromFiveEveryThirdNotYet", 5, 2, false, false},
                      PacingCase{"FromFiveEveryThird", 7, 3, false, true},
                      PacingCase{"FromTenEverySecondNotYet", 10, 1, false, false},
                      PacingCase{"FromTenEverySecond", 12, 2, false, true}),
    [](const ::testing::TestParamInfo<PacingCase>& info) { return std::string(info.param.name); });

TEST_F(WalletTest, PlaysAreCountedAndCleared) {
    GameManager& wallet = GameManager::Instance();
    EXPECT_EQ(wallet.GetGameTimes_Intersti(), 0);
    wallet.SetGameTimes();
    wallet.SetGameTimes();
    // Reading the store directly shows that each counted play is saved, not just held in memory.
    EXPECT_EQ(PlayerPrefs::GetInt(PlayerPrefsTools::GameTimesIntersti, -1), 2);
    wallet.ClearGameTimes_Intersti();
    EXPECT_EQ(wallet.GetGameTimes_Intersti(), 0);
    // Clearing stores a zero and keeps the key.
    EXPECT_TRUE(PlayerPrefs::HasKey(PlayerPrefsTools::GameTimesIntersti));
}

}  // namespace
