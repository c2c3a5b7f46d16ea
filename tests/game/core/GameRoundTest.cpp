// The game scene as the game builds it (loading screen, start menu, flow controller,
// views, ads and analytics on the desktop test network), played like a player: what a
// round leaves behind in analytics lines, sounds and stored keys is pinned here, and so
// is a level whose hint file is broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/DateTime.h"
#include "engine/PlayerPrefs.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequestManager.h"
#include "engine/platform/DesktopNotifications.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameManager.h"
#include "game/core/GameSceneFixture.h"
#include "game/core/GameScene.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/data/SaveNotice.h"
#include "game/level/JsonControl.h"
#include "game/level/MapControl.h"
#include "game/level/MapElement.h"
#include "game/services/GameServerTime.h"
#include "game/ui/PlayView.h"
#include "game/liquid/LiquidCameraSupport.h"
#include "game/ui/RewardViewsFixture.h"
#include "game/ui/ScoreView.h"
#include "game/ui/StartView.h"
#include "game/ui/TipsView.h"
#include "support/ErrorLines.h"
#include "support/ReadOnlyPlace.h"
#include "support/TempDir.h"

using namespace Game;

namespace {

class GameRound : public GameSceneTest::GameSceneFixture {
protected:
    // The scene of a normal start: the loading screen leads to the start menu.
    // This test's resource root without one shipped file ("Prefabs/UI/ScoreView.json"):
    // the links to its two folders become folders of links to everything else.
    void LeaveOutShipped(const std::string& top, const std::string& sub, const std::string& file) {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(INKBLOOM_TEST_RESOURCE_ROOT) / top;
        const fs::path here = Root() / top;
        fs::remove(here);  // the link to the shipped folder, not the folder
        fs::create_directories(here / sub);
        for (const auto& entry : fs::directory_iterator(shipped)) {
            if (entry.path().filename() != sub) fs::create_symlink(entry.path(), here / entry.path().filename());
        }
        for (const auto& entry : fs::directory_iterator(shipped / sub)) {
            if (entry.path().filename() != file) fs::create_symlink(entry.path(), here / sub / entry.path().filename());
        }
    }

    void BuildGame(int startLevel = 0) {
        BuildGameScene(scene, startLevel);
        sounds = scene.CreateGameObject("SoundJournal")->AddComponent<RewardViewsTest::SoundJournal>();
    }

    // Every analytics line in a short form: the channel and the event, with what tells
    // one call from another (a quest's level, kind and name, the kind of ad asked for).
    std::vector<std::string> Journal() const {
        std::vector<std::string> out;
        for (const auto& line : AnalyticsLines()) {
            const std::string type = line.value("type", "?");
            const nlohmann::json& p = line["parameters"];
            std::string entry = type;
            if (type == "logQuestBegin" || type == "logQuestCompleted") {
                entry += " " + std::to_string(p.value("questIndex", -1)) + " " + p.value("questType", "?") + " " +
                         p.value("questName", "?");
            } else if (type.rfind("logAdv", 0) == 0) {
                if (p.contains("type")) entry += " " + p.value("type", "?");
            } else if (line.value("event", "") != type) {
                entry += " " + line.value("event", "?");
                for (const auto& [key, value] : p.items()) {
                    entry += " " + key + "=" + (value.is_string() ? value.get<std::string>() : value.dump());
                }
            }
            out.push_back(std::move(entry));
        }
        return out;
    }
    // The journal from entry `from` on.
    std::vector<std::string> JournalFrom(std::size_t from) const {
        const auto all = Journal();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    // The effects heard, by clip name ("Click", "PackFull"); the drawing and pouring
    // sounds follow the physics and are left out.
    std::vector<std::string> Effects() const {
        std::vector<std::string> out;
        for (const auto& e : sounds->entries) {
            const std::string name = e.clip.substr(e.clip.rfind('/') + 1);
            if (name != "PaintBrush" && name != "water") out.push_back(name);
        }
        return out;
    }

};

// Loading, the start menu, level 1 won by tracing its guide line, a restart from the
// score view and one from the play view, the hint bought with a rewarded video, home.
TEST_F(GameRound, OneRoundLeavesItsAnalyticsSoundsAndKeys) {
    BuildGame();
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 20)) << "the loading screen opens the start menu";
    EXPECT_EQ(Journal(), (std::vector<std::string>{
                             "logByFlurry Game_Start", "logClick Gamestart", "logMainPageShow",
                             "logAdvReady banner",  // the end of loading
                         }));
    std::size_t seen = Journal().size();

    // The start button: a fade into level 1, a guide level that draws its hint by itself.
    Tap(Live<StartView>("StartView")->FindComponet<Engine::Button>("btnStartGame"));
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start); }, 3));
    EXPECT_TRUE(IsOpen("PlayView"));
    EXPECT_EQ(Drawer()->ListPromptLine().size(), 1u);
    EXPECT_EQ(JournalFrom(seen), (std::vector<std::string>{
                                     "logAdvReady banner",  // the fade
                                     "logByFlurry Level_EnterNum Level_EnterNum=1",
                                     "logByFlurry Level_1_EnterNum Level_1_EnterNum=1",
                                     "logByFlurry Level_1_EnterCount Level_1_EnterCount=1",
                                     "logQuestBegin 1 new level",
                                     "logQuestBegin 1 main Enterlevel",
                                     "logClick all_restart",
                                 }));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Level_1_EnterNum", 0), 1);
    seen = Journal().size();

    // Tracing the guide line wins with three crowns.
    StepSeconds(0.4f);  // the fade lets go of the screen
    Stroke(HintOf(1)[0]);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::WinLVL); }, 20));
    const float wonAt = Engine::Time::time;
    ASSERT_TRUE(StepUntil([&] { return IsOpen("ScoreView"); }, 3));
    EXPECT_EQ(sounds->TimesOf("PackFull"), std::vector<float>{wonAt}) << "the win sounds at once";
    StepSeconds(3);  // the crowns come in one by one
    EXPECT_EQ(JournalFrom(seen), (std::vector<std::string>{
                                     // the win is recorded at once
                                     "logByFlurry Level_1_SucceedNum Level_1_SucceedNum=1",
                                     "logByFlurry Level_SucceedNum Level_SucceedNum=1",
                                     "logByFlurry Level_SucceedCount Level_SucceedCount=1",
                                     "logByFlurry Level_Succeed_Star_Three Level_Succeed_Star_Three=1",
                                     "logQuestCompleted 1 new level",
                                     "logQuestCompleted 1 main Succeedlevel",
                                     "logClick All_playgames",
                                     "logAdvReady banner",  // the fade to the score view
                                 }));
    seen = Journal().size();

    // Again from the score view, then from the play view.
    Tap(Live<ScoreView>("ScoreView")->btnReStart);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    Tap(Live<PlayView>("PlayView")->btnRestart);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    const std::vector<std::string> start = {
        "logByFlurry Level_1_EnterCount Level_1_EnterCount=1",
        "logQuestBegin 1 new level",
        "logQuestBegin 1 main Enterlevel",
        "logClick all_restart",
    };
    std::vector<std::string> twice = {"logAdvReady banner", "logByFlurry Level_All_RestartCout"};
    twice.insert(twice.end(), start.begin(), start.end());
    twice.insert(twice.end(), {"logAdvReady banner", "logByFlurry Level_All_RestartCout",
                               "logByFlurry Game_ClickRestartCount Game_ClickRestartCount=1",
                               "logClick Game_restart_click"});
    twice.insert(twice.end(), start.begin(), start.end());
    EXPECT_EQ(JournalFrom(seen), twice);
    seen = Journal().size();

    // Level 1's guide already shows its whole hint: the hint button offers no video for
    // nothing, it says so.
    PlayView* play = Live<PlayView>("PlayView");
    Tap(play->btnPrompt);
    StepSeconds(1);
    EXPECT_FALSE(Control()->isShowPromptLine);
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), GameConfigs::Tips_HintShown);
    EXPECT_EQ(JournalFrom(seen), std::vector<std::string>{}) << "no hint click counted, no video asked for";
    seen = Journal().size();

    // Home: the level goes, the start menu and its pour come back, the hint is forgotten.
    Tap(play->btnHome);
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 3));
    StepFrames(2);
    EXPECT_FALSE(IsOpen("PlayView"));
    EXPECT_EQ(Control()->GameSte(), GameState::Unload);
    EXPECT_TRUE(scene.FindObjectsOfType<MapElement>().empty());
    EXPECT_FALSE(Control()->isShowPromptLine);
    EXPECT_TRUE(Active(Control()->mainCoffeeAni)) << "the menu pours again";
    EXPECT_EQ(JournalFrom(seen), std::vector<std::string>{"logAdvReady banner"});

    // What was heard: a click for every button, the win once, each crown of the score view.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"Click",                                        // start
                                                   "PackFull", "GetCrown", "GetCrown", "GetCrown",  // the win
                                                   "LevelPassed",
                                                   "Click", "Click",  // the two restarts
                                                   "Click"}));        // home
}

// A level without a guide line: the hint is bought by a rewarded video, its analytics
// and its sound pinned; once all of it shows, the button asks for no second video.
TEST_F(GameRound, AHintIsBoughtByARewardedVideoWhereNoGuideShowsIt) {
    BuildGame(3);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    StepSeconds(0.5f);  // the fade lets go of the screen
    ASSERT_TRUE(Drawer()->ListPromptLine().empty()) << "level 3 has no guide";
    std::size_t seen = Journal().size();
    const std::size_t heard = Effects().size();

    PlayView* play = Live<PlayView>("PlayView");
    Tap(play->btnPrompt);
    ASSERT_TRUE(StepUntil([&] { return Control()->isShowPromptLine; }, 5)) << "the video pays out";
    StepSeconds(0.5f);
    EXPECT_EQ(Drawer()->ListPromptLine().size(), 1u) << "the hint shows";
    EXPECT_EQ(JournalFrom(seen),
              (std::vector<std::string>{
                  "logByFlurry Video_PromptClickCount Video_PromptClickCount=3",
                  "logClick AD_prompt_click",
                  "logAdvReady reward",
                  "logAdvOpen reward",
                  "logClick XGAME_ADV_OPERATION_DEBUG category_s=START container_s= position_s=3 result_code_s=1 "
                  "type_s=REWARD",
                  "logAdvContentShow reward",
                  "logByFlurry Video_PrompSucceedCount Video_PrompSucceedCount=3",  // paid: the hint shows
                  "logClick AD_prompt_succeed",
                  "logAdvRewarded",
                  "logAdvClose reward",
              }));
    const std::vector<std::string> effects = Effects();
    EXPECT_EQ(std::vector<std::string>(effects.begin() + static_cast<long>(heard), effects.end()),
              std::vector<std::string>{"Click"});

    seen = Journal().size();
    Tap(play->btnPrompt);
    StepSeconds(1);
    EXPECT_EQ(JournalFrom(seen), std::vector<std::string>{}) << "no second video for a hint already shown";
    EXPECT_EQ(TipsView::Instance()->lblText->text(), GameConfigs::Tips_HintShown);
}

// The score view's template is missing: after the win the screen would stay black with
// nothing on it. The player is told and the start menu comes back; the win is kept.
TEST_F(GameRound, AResultViewThatCannotOpenLeadsBackToTheStartMenu) {
    LeaveOutShipped("Prefabs", "UI", "ScoreView.json");
    TestSupport::ExpectErrorLines("Template not found: Prefabs/UI/ScoreView", 1);
    BuildGame(1);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    StepSeconds(0.4f);
    Stroke(HintOf(1)[0]);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::WinLVL); }, 20));
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 4)) << "not a blank screen";
    EXPECT_FALSE(IsOpen("PlayView"));
    EXPECT_TRUE(scene.FindObjectsOfType<MapElement>().empty());
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), GameConfigs::Tips_ViewNotOpened);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(PlayerPrefsTools::LevelCrownCountKey(1), 0), 3) << "the win is kept";
}

// A data folder the game may not write: the game runs on a store in memory and tells the
// player once, in the tips bubble on the start menu; saves go on for the run.
TEST_F(GameRound, AStoreThatCannotSaveTellsThePlayerOnce) {
    TempDir data("unsaved-data");
    TestSupport::ReadOnlyPlace readOnly(data.path());
    // Root's writes cannot be stopped everywhere; no one can create a file under /proc.
    const std::filesystem::path file =
        readOnly.Made() ? data.path() / "prefs.sqlite" : std::filesystem::path("/proc/inkbloom-no-data/prefs.sqlite");
    TestSupport::ExpectErrorLine("cannot be opened");
    TestSupport::ExpectErrorLine("this run keeps its progress in memory only");
    ASSERT_TRUE(Engine::PlayerPrefs::Open(file));
    ASSERT_FALSE(Engine::PlayerPrefs::IsSaving());

    BuildGame();
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 20));
    TipsView* tips = TipsView::Instance();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(tips->lblText->text(), SaveNotice::Text);

    StepSeconds(TipsView::ShowSeconds + 0.5f);
    EXPECT_FALSE(tips->gameObject()->ActiveInHierarchy());
    const int gold = GameManager::Instance().Gold();
    ASSERT_TRUE(GameManager::Instance().DoConsume(ItemType::Gold, 25, false));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(PlayerPrefsTools::Player_Gold, -1), gold + 25) << "kept for the run";
    StepFrames(2);
    EXPECT_FALSE(tips->gameObject()->ActiveInHierarchy()) << "told once, not at every save";
}

// The start menu opens on a clean field, whoever opens it: the level under it goes.
TEST_F(GameRound, OpeningTheStartMenuTearsDownTheLevel) {
    BuildGame(1);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    ASSERT_EQ(scene.FindObjectsOfType<MapElement>().size(), 1u);
    ASSERT_FALSE(Drawer()->ListPromptLine().empty()) << "level 1 draws its guide line";

    ASSERT_NE(UIManager::Instance()->OpenUI("StartView", GameConfigs::ResourcesPath_UI), nullptr);
    StepFrames(1);
    EXPECT_EQ(Control()->GameSte(), GameState::Unload);
    EXPECT_TRUE(scene.FindObjectsOfType<MapElement>().empty());
    EXPECT_TRUE(Drawer()->ListPromptLine().empty());
    EXPECT_FALSE(Drawer()->IsDrawLineEnable());
}

// Under the loading screen's opaque background nothing of the world is drawn; once the
// start menu is up (it shows the world's camera clear behind its sky) the camera draws
// its layers again.
TEST_F(GameRound, TheLoadingScreenHidesTheWorldUntilTheStartMenuOpens) {
    ASSERT_TRUE(Engine::Display::Init(true, 720, 1280));
    struct CloseDisplay {
        ~CloseDisplay() { Engine::Display::Shutdown(); }
    } closeDisplay;
    BuildGame(0);
    StepFrames(2);
    Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->cullingMask, 0u) << "the loading screen covers the world";
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 8));
    StepFrames(1);
    EXPECT_EQ(camera->cullingMask, ~(1u << LiquidCameraSupport::LiquidLayer)) << "every layer but the liquid's again";
}

// The shipped settings name no time service: the game scene's clock starts from the
// device's time once a connection is reported, sends nothing and logs no error.
TEST_F(GameRound, TheNetworkClockRunsOfflineFromTheDeviceTime) {
    struct Reported {
        Reported() { Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork); }
        ~Reported() { Engine::Network::SetReachabilityOverride(std::nullopt); }
    } reported;
    const auto now = *Engine::DateTime::FromParts(2026, 12, 25, 8, 30, 0);
    Engine::DateTime::SetLocalNowOverride(now);
    BuildGame();
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 20));
    GameServerTime* clock = scene.FindObjectOfType<GameServerTime>();
    ASSERT_NE(clock, nullptr) << "placed in the game scene";
    EXPECT_TRUE(clock->isStartTimer);
    const std::int64_t start = now.Ticks() / Engine::DateTime::TicksPerSecond;
    EXPECT_GE(clock->CurTime(), start);
    EXPECT_LE(clock->CurTime(), start + 20) << "counted on in real seconds since";
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u);
    EXPECT_TRUE(clock->gameObject()->SurvivesSceneChange());
}

// The install reminder lives in the game scene: the first start stores the install day
// and cancels, leaving the game schedules the reminder, coming back cancels it.
TEST_F(GameRound, LeavingTheGameSchedulesTheReminderAndComingBackCancelsIt) {
    Engine::DateTime::SetLocalNowOverride(Engine::DateTime::FromParts(2026, 12, 25, 9));
    BuildGame(1);
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    EXPECT_EQ(Engine::PlayerPrefs::GetString(PlayerPrefsTools::InstallTime), "639337536000000000");

    Engine::DateTime::SetLocalNowOverride(Engine::DateTime::FromParts(2026, 12, 25, 10));
    scene.BroadcastApplicationFocus(false);
    scene.BroadcastApplicationPause(true);
    StepFrames(2);
    scene.BroadcastApplicationPause(false);
    scene.BroadcastApplicationFocus(true);
    StepFrames(1);

    std::vector<std::string> calls;
    std::ifstream in(Engine::DesktopNotificationManager::RecordFile());
    for (std::string line; std::getline(in, line);) {
        const auto record = nlohmann::json::parse(line);
        calls.push_back(record.value("method", "?") + " " + std::to_string(record.value("delay", 0LL)));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"CancelAll 0", "SetNotification 185400", "CancelAll 0"}));
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(PlayerPrefsTools::InstallNotifiState, -1), -1);
}

// A guide level whose hint file is broken starts like any level: no hint, the finger
// invites the first stroke, the entry is counted and reported, and one error line says
// which file to look at (never what is in it). So on every start of that level.
struct BrokenHint {
    const char* name;
    const char* text;  // every case carries "mallory", which must not reach the log
};

class BrokenHintFile : public GameRound, public ::testing::WithParamInterface<BrokenHint> {
protected:
    // Level 1's hint file (map 1) holds `text`; the other resources are the shipped ones.
    void BreakLevelOnesHint(const std::string& text) {
        LeaveOutShipped("Json", "LinePrompt", "Line1.json");
        std::ofstream(Root() / "Json" / "LinePrompt" / "Line1.json", std::ios::binary) << text;
    }
};

TEST_P(BrokenHintFile, TheLevelStartsWithoutItsHintAndOneLineNamesTheFile) {
    BreakLevelOnesHint(GetParam().text);
    TestSupport::LogCatcher log;
    TestSupport::ExpectedErrors broken{"hint-line file Json/LinePrompt/Line1.json"};
    BuildGame();
    ASSERT_TRUE(StepUntil([&] { return IsOpen("StartView"); }, 20));
    std::size_t seen = Journal().size();
    const std::vector<std::string> counted = {
        "logByFlurry Level_1_EnterCount Level_1_EnterCount=1",
        "logQuestBegin 1 new level",
        "logQuestBegin 1 main Enterlevel",
        "logClick all_restart",
    };

    Tap(Live<StartView>("StartView")->FindComponet<Engine::Button>("btnStartGame"));
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start); }, 3));
    StepFrames(1);
    EXPECT_TRUE(IsOpen("PlayView"));
    EXPECT_TRUE(Drawer()->IsDrawLineEnable());
    EXPECT_TRUE(Drawer()->ListPromptLine().empty());
    EXPECT_TRUE(Active(Live<PlayView>("PlayView")->finger)) << "the finger invites the first stroke instead";
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Level_1_EnterNum", 0), 1);
    std::vector<std::string> first = {"logAdvReady banner", "logByFlurry Level_EnterNum Level_EnterNum=1",
                                      "logByFlurry Level_1_EnterNum Level_1_EnterNum=1"};
    first.insert(first.end(), counted.begin(), counted.end());
    EXPECT_EQ(JournalFrom(seen), first);
    EXPECT_EQ(broken.Count("hint-line file Json/LinePrompt/Line1.json"), 1);
    seen = Journal().size();

    // The hint button asks for no video for a hint that cannot be shown, and says so;
    // nothing more is said in the log.
    seen = Journal().size();
    Tap(Live<PlayView>("PlayView")->btnPrompt);
    StepSeconds(1);
    EXPECT_FALSE(Control()->isShowPromptLine);
    EXPECT_TRUE(Drawer()->ListPromptLine().empty());
    EXPECT_EQ(JournalFrom(seen), std::vector<std::string>{}) << "no video watched for nothing";
    ASSERT_NE(TipsView::Instance(), nullptr);
    EXPECT_EQ(TipsView::Instance()->lblText->text(), GameConfigs::Tips_NoHint);
    EXPECT_EQ(broken.Count("hint-line file Json/LinePrompt/Line1.json"), 1);

    // Every start of the level is counted, and says it once more.
    seen = Journal().size();
    Control()->RestartGame();
    ASSERT_TRUE(StepUntil([&] { return InState(GameState::Start) && IsOpen("PlayView"); }, 3));
    std::vector<std::string> again = {"logAdvReady banner", "logByFlurry Level_All_RestartCout"};
    again.insert(again.end(), counted.begin(), counted.end());
    EXPECT_EQ(JournalFrom(seen), again);
    EXPECT_EQ(broken.Count("hint-line file Json/LinePrompt/Line1.json"), 2);

    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("mallory"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    GameRound, BrokenHintFile,
    ::testing::Values(
        BrokenHint{"NotJson", R"({"name": "1", "lines": [{"points": ["{\"x\":-2,\"y\":0.38}", mallory)"},
        BrokenHint{"LinesNotAList", R"({"name": "1", "lines": "mallory"})"},
        BrokenHint{"PointNotAString", R"({"lines": [{"points": [{"x": "mallory"}]}]})"},
        BrokenHint{"PointNotAPoint",
                   R"({"lines": [{"points": ["{\"x\":\"mallory\",\"y\":0}", "{\"x\":1,\"y\":0}"]}]})"},
        BrokenHint{"PointNotFinite",
                   R"({"lines": [{"points": ["{\"x\":1e999,\"y\":0,\"mallory\":1}", "{\"x\":1,\"y\":0}"]}]})"},
        BrokenHint{"NestedTooDeeply", R"({"lines": [], "notes": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["mallory")"
                                      R"(]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})"}),
    [](const ::testing::TestParamInfo<BrokenHint>& info) { return std::string(info.param.name); });

}  // namespace
