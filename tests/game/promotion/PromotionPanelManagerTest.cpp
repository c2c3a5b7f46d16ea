// The promotion bar against a promotion service on loopback: what is asked (the body's
// members in order), which answers give tiles ("code" 0 or missing, the placement, the
// first "adorder" list), tiles built one a frame and shown only with their icons, the
// ring of showing and cached tiles flipped every 5 seconds in an eighth of a second,
// the countdown of showings, the view and click reports, and the score view and wheel
// that show and hide the bar.
#include <gtest/gtest.h>

#include <regex>

#include "PromotionBarFixture.h"
#include "engine/Time.h"
#include "game/ui/TurntableView.h"
#include "support/ErrorLines.h"

namespace {

using namespace PromotionTest;
using Game::AdItemController;
using Game::PromotionPanelManager;

// A second bar is refused while the first one lives, so a test that goes through several bars
// unloads the scene at the end of each round.
class PromotionBarTest : public PromotionBarFixture {};

TEST_F(PromotionBarTest, AsksOnceWithTheBodyMembersInOrder) {
    // The remote value under this key replaces the placement id. The answer below has to be filed
    // under the same 42424242, or no tile would come and the wait would fail.
    WriteCloud({{"waYg8KD", "42424242"}});
    server.SetAnswer(Answer(Entries(1), "42424242"));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitForTiles(*bar, 1));
    const auto bodies = server.Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    // Compares the start only, so a charset may follow the type.
    EXPECT_EQ(server.ContentType().rfind("application/json", 0), 0u) << server.ContentType();
    // ordered_json keeps the members as they were sent; plain nlohmann::json would sort them by
    // name and the order check would mean nothing.
    const auto body = nlohmann::ordered_json::parse(bodies[0]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"osType", "packageName", "adpid", "requestId", "adnum"}));
    EXPECT_EQ(body["osType"], "1");
    EXPECT_EQ(body["packageName"], "com.inkbloom.puzzle");
    EXPECT_EQ(body["adpid"], "42424242");
    // The form of a random (version 4) UUID in lower case: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(body["requestId"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << body["requestId"];
    // The type is checked on its own because nlohmann compares numbers by value, and 10.0 would
    // equal 10.
    EXPECT_TRUE(body["adnum"].is_number_integer());
    EXPECT_EQ(body["adnum"], 10);
}

TEST_F(PromotionBarTest, NoRequestWithoutAHostOrWhenTheBarIsNeverShown) {
    struct Case {
        const char* name;
        std::string host;
        nlohmann::json cloud;
    } cases[] = {{"no host", "", nlohmann::json::object()},
                 {"remote 0: never", server.Base(), {{"qatEyV1", 0}}},
                 {"remote beyond 99999", server.Base(), {{"qatEyV1", 100000}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, or the empty host of the first row would carry over to the
        // others.
        Engine::Settings::Set("promotion.host", c.host);
        WriteCloud(c.cloud);
        server.SetAnswer(Answer(Entries(3)));
        PromotionPanelManager* bar = MakeBar();
        ASSERT_NE(bar, nullptr);
        StepUntil([] { return false; }, 0.3);
        // The server can't tell the whole story: with an empty host a request would not reach it,
        // so the bar's own flag is checked as well.
        EXPECT_FALSE(bar->RequestSent());
        EXPECT_TRUE(server.Bodies().empty());
        // One call proves little, since a remote value of 3 would show the bar only at the third.
        for (int i = 0; i < 3; ++i) bar->ShowAdBar();
        EXPECT_FALSE(bar->IsBarShown());
        scene.UnloadAll(false);
    }
}

TEST_F(PromotionBarTest, OnlyCodeZeroOrMissingWithThePlacementAndTheFirstOrderGiveTiles) {
    const std::string base = server.Base();
    nlohmann::json two = Entries(2);
    nlohmann::json other = nlohmann::json::array({Entry("x9", base)});
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> titles;  // showing tiles, in bar order
    } cases[] = {
        {"code 0", Answer(two), {"Game e0", "Game e1"}},
        {"code missing", nlohmann::json{{"data", {{"75011255", {{"adorder", {two}}}}}}}.dump(), {"Game e0", "Game e1"}},
        {"code 1", nlohmann::json{{"code", 1}, {"data", {{"75011255", {{"adorder", {two}}}}}}}.dump(), {}},
        {"code \"0\" as text", nlohmann::json{{"code", "0"}, {"data", {{"75011255", {{"adorder", {two}}}}}}}.dump(), {}},
        {"another placement", Answer(two, "99999999"), {}},
        {"only the first adorder list", nlohmann::json{{"code", 0}, {"data", {{"75011255", {{"adorder", {two, other}}}}}}}.dump(),
         {"Game e0", "Game e1"}},
        {"not JSON", "<html>busy</html>", {}},
        {"empty body", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetAnswer(c.answer);
        // The server goes on counting across rounds, so the wait below looks for one body more
        // than before; waiting for a first body would end at once from the second round on.
        const std::size_t asked = server.Bodies().size();
        PromotionPanelManager* bar = MakeBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(StepUntil([&] { return server.Bodies().size() > asked; }));
        StepUntil([] { return false; }, 0.4);  // the answer, the tiles and their icons
        // Icons may arrive in either order, so the titles are sorted before comparing, and the
        // rows have to list theirs sorted too.
        std::vector<std::string> sorted = Titles(bar->ShowingItems);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, c.titles);
        EXPECT_EQ(bar->BuiltCount(), static_cast<int>(c.titles.size()));
        // Two tiles at most fit into the three places, so nothing may be left over for the cache.
        EXPECT_TRUE(bar->CacheItems.empty());
        bar->ShowAdBar();
        EXPECT_EQ(bar->IsBarShown(), !c.titles.empty()) << "no tile: the bar never shows";
        scene.UnloadAll(false);
        Engine::Template::ClearCache();
    }
}

TEST_F(PromotionBarTest, TilesAreBuiltOnePerFrame) {
    server.SetAnswer(Answer(Entries(7)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    // Stops at the first frame that has a tile, so a count above 1 right after it would mean that
    // several were built together.
    ASSERT_TRUE(StepUntil([&] { return bar->BuiltCount() > 0; }));
    EXPECT_EQ(bar->BuiltCount(), 1);
    for (int expected = 2; expected <= 7; ++expected) {
        Frames(1);
        EXPECT_EQ(bar->BuiltCount(), expected);
    }
    // A few frames more show that building stops at the number of entries.
    Frames(3);
    EXPECT_EQ(bar->BuiltCount(), 7);
}

TEST_F(PromotionBarTest, ATileShowsOnlyOnceItsIconIsThereAndNeverWhenItFails) {
    // The names steer the server's icon answers: e3 gets its picture at once, broken and
    // notapicture never get a usable one, and held gets it only after server.Release().
    nlohmann::json list = nlohmann::json::array(
        {Entry("e3", server.Base()), Entry("broken", server.Base()), Entry("notapicture", server.Base()),
         Entry("held", server.Base())});
    server.SetAnswer(Answer(list));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(StepUntil([&] { return bar->ShowingItems.size() == 1; }));
    // Leaves time for the two bad icons to come back and fail before the titles are checked.
    StepUntil([] { return false; }, 0.3);
    EXPECT_EQ(Titles(bar->ShowingItems), (std::vector<std::string>{"Game e3"}));
    // The held tile exists but waits, out of the bar, in the hidden holder.
    std::vector<AdItemController*> all = scene.FindObjectsOfType<AdItemController>(true);
    // A tile object exists for each of the four entries, also for the three without an icon, so it
    // is not the building that waits for the picture.
    ASSERT_EQ(all.size(), 4u);
    for (AdItemController* tile : all) {
        if (tile->ItemInfo().res.front().label == "Game e3") continue;
        EXPECT_FALSE(tile->HasIcon());
        EXPECT_FALSE(tile->IsShowing());
        EXPECT_FALSE(tile->gameObject()->ActiveInHierarchy());
    }
    // One tile is enough to show the bar. It stays up from here on, so the held tile has to join a
    // bar that is already on screen.
    bar->ShowAdBar();
    EXPECT_TRUE(bar->IsBarShown());

    server.Release();
    ASSERT_TRUE(StepUntil([&] { return bar->ShowingItems.size() == 2; }));
    EXPECT_EQ(Titles(bar->ShowingItems), (std::vector<std::string>{"Game e3", "Game held"}))
        << "tiles join in the order their icons arrive";
    StepUntil([] { return false; }, 0.3);
    // Both lists are added up, so a failed tile can't hide in the cache.
    EXPECT_EQ(bar->ShowingItems.size() + bar->CacheItems.size(), 2u) << "the failed icons never show";
}

TEST_F(PromotionBarTest, SevenEntriesThreeShownFlipThroughTheRingEveryFiveSeconds) {
    server.SetAnswer(Answer(Entries(7)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    // Icons arrive in any order; the bar order is the order of their arrival.
    ASSERT_TRUE(WaitForTiles(*bar, 7));
    // The ring is the showing tiles followed by the cached ones. A flip moves three places along
    // it: with n = 7, flip 1 shows places 3, 4, 5, flip 2 shows 6, 0, 1 and flip 3 shows 2, 3, 4.
    std::vector<std::string> ring = Titles(bar->ShowingItems);
    for (const auto& t : Titles(bar->CacheItems)) ring.push_back(t);
    ASSERT_EQ(bar->ShowingItems.size(), 3u);
    ASSERT_EQ(bar->CacheItems.size(), 4u);

    bar->ShowAdBar();
    ASSERT_TRUE(bar->IsBarShown());
    const std::size_t n = ring.size();
    auto turn = [](const Engine::Ref<AdItemController>& tile) { return tile->transform()->LocalEulerAngles().y; };
    int framesSinceFlip = 0;  // game frames since the last flip ended (or since showing)
    for (int flip = 1; flip <= 3; ++flip) {
        SCOPED_TRACE("flip " + std::to_string(flip));
        const std::vector<std::string> before = Titles(bar->ShowingItems);
        // Nothing turns until 5 seconds have passed.
        const int quiet = static_cast<int>(PromotionPanelManager::RefreshTime * 60) - 3 - framesSinceFlip;
        // Stops three frames short of the flip. With 5 seconds at 60 frames the first round waits
        // 300 - 3 - 0 = 297 frames. If the turn then took 7 frames, framesSinceFlip becomes 7 + 40
        // - 16 = 31 and the next round waits 266.
        Frames(quiet);
        EXPECT_EQ(Titles(bar->ShowingItems), before);
        for (const auto& tile : bar->ShowingItems) EXPECT_EQ(turn(tile), 0.0f);
        int waited = 0;
        // Steps one frame at a time to find where the turn begins; the limit of 10 ends the loop
        // if it never does, and the assertion after it reports that.
        while (turn(bar->ShowingItems[0]) == 0.0f && waited < 10) {
            Frames(1);
            ++waited;
        }
        ASSERT_NE(turn(bar->ShowingItems[0]), 0.0f) << "the first tile starts turning at 5 s";
        // Adds the frames of this round to those already spent since the last flip. Four frames of
        // slack absorb the rounding and the estimate in framesSinceFlip.
        EXPECT_NEAR((quiet + waited + framesSinceFlip) * Dt, PromotionPanelManager::RefreshTime, 4 * Dt);
        // The first tile turns away for an eighth of a second, then the next cached one
        // is in its place.
        int turning = 0;
        // The title changes at the moment of the swap, so this loop covers just the turn away. The
        // angle runs from 0 towards -90, where a tile is edge-on and the exchange can't be seen.
        while (Titles(bar->ShowingItems)[0] == before[0] && turning < 30) {
            EXPECT_LT(turn(bar->ShowingItems[0]), 0.0f);
            EXPECT_GT(turn(bar->ShowingItems[0]), -90.0f);
            Frames(1);
            ++turning;
        }
        // An eighth of a second is 7.5 frames at 60 a second. The 1 adds the frame in which the
        // turn was first noticed, which the loop above did not count.
        EXPECT_NEAR((turning + 1) * Dt, 0.125, 2 * Dt);
        EXPECT_EQ(Titles(bar->ShowingItems)[0], ring[(3 * static_cast<std::size_t>(flip)) % n]);
        // The sign tells the halves apart: a tile leaves through negative angles and its successor
        // comes in from positive ones.
        EXPECT_GT(turn(bar->ShowingItems[0]), 0.0f) << "the new one turns into view";
        // Each of the three in turn; then every tile faces the player again.
        Frames(40);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < 3; ++i) expected.push_back(ring[(3 * static_cast<std::size_t>(flip) + i) % n]);
        EXPECT_EQ(Titles(bar->ShowingItems), expected);
        for (const auto& tile : bar->ShowingItems) {
            EXPECT_EQ(turn(tile), 0.0f);
            // A tile that came out of the cache has to be moved under the bar, not just made
            // visible.
            EXPECT_EQ(tile->transform()->Parent(), bar->IconParentBarTransform.Get());
            EXPECT_TRUE(tile->IsShowing());
        }
        for (const auto& tile : bar->CacheItems) EXPECT_FALSE(tile->IsShowing());
        // Three tiles left the cache and three went in, so its size stays the same after each
        // flip.
        EXPECT_EQ(bar->CacheItems.size(), 4u);
        // The three flips took about 3 x 1/8 s of the frames stepped since the start.
        framesSinceFlip = turning + 40 - 2 * 8;
    }
}

TEST_F(PromotionBarTest, TwoEntriesInThreePlacesFlipToCopiesOfThemselves) {
    server.SetAnswer(Answer(Entries(2)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(WaitForTiles(*bar, 2));
    const std::vector<std::string> before = Titles(bar->ShowingItems);
    // The copies carry the same titles, so only the object pointers can tell an original from its
    // copy.
    const std::vector<AdItemController*> originals = {bar->ShowingItems[0].Get(), bar->ShowingItems[1].Get()};
    bar->ShowAdBar();
    // 300 frames reach the first flip and 60 more let it finish, well before the second one is due
    // at about 600.
    Frames(static_cast<int>(PromotionPanelManager::RefreshTime * 60) + 60);
    EXPECT_EQ(Titles(bar->ShowingItems), before) << "each flipped to its own copy";
    EXPECT_NE(bar->ShowingItems[0].Get(), originals[0]);
    EXPECT_NE(bar->ShowingItems[1].Get(), originals[1]);
    EXPECT_TRUE(bar->ShowingItems[0]->HasIcon());
    EXPECT_EQ(bar->BuiltCount(), 2) << "copies are no new entries";
    EXPECT_EQ(Titles(bar->CacheItems), before) << "the originals wait in the cache";
    // The copy takes over the picture already loaded, which is also why it has its icon at once.
    EXPECT_EQ(server.IconHits("e0"), 1) << "a copy downloads nothing";
}

// A remote value of n shows the bar at the nth call and at each call after it: with 3, two calls
// only count down and the third shows. Hiding does not start the count again. Values below zero
// behave like 1.
TEST_F(PromotionBarTest, TheCountdownOfShowings) {
    struct Case {
        int remote;
        std::vector<bool> shownAfterCall;  // after the 1st, 2nd, 3rd call
    } cases[] = {{1, {true, true, true}}, {2, {false, true, true}}, {3, {false, false, true}}, {-1, {true, true, true}},
                 {-5, {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("remote " + std::to_string(c.remote));
        WriteCloud({{"qatEyV1", c.remote}});
        server.SetAnswer(Answer(Entries(2)));
        PromotionPanelManager* bar = MakeBar();
        ASSERT_NE(bar, nullptr);
        // Calls before any tile is there are not counted.
        bar->ShowAdBar();
        bar->ShowAdBar();
        // Were these two calls counted, a remote value of 2 would be used up here and the first
        // call of the loop would show the bar, where the row expects false.
        EXPECT_FALSE(bar->IsBarShown());
        ASSERT_TRUE(WaitForTiles(*bar, 2));
        // Events of earlier rounds are still in the log, so only the difference counts.
        const int showsBefore = LogEvents("show");
        int shows = 0;
        for (std::size_t call = 0; call < c.shownAfterCall.size(); ++call) {
            bar->ShowAdBar();
            EXPECT_EQ(bar->IsBarShown(), c.shownAfterCall[call]) << "call " << call + 1;
            if (bar->IsBarShown()) ++shows;
            // Hides the bar after each call, so that the next check sees what that call did and
            // not a bar left over from the one before.
            bar->HindAdBar();
        }
        EXPECT_EQ(LogEvents("show") - showsBefore, shows) << "one show event per showing";
        scene.UnloadAll(false);
    }
}

TEST_F(PromotionBarTest, TheShowEventNamesTheBar) {
    server.SetAnswer(Answer(Entries(1)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_TRUE(WaitForTiles(*bar, 1));
    bar->ShowAdBar();
    // Without this flag the test would pass if no show event were logged, since the check inside
    // the loop would never run.
    bool found = false;
    for (const auto& line : AnalyticsLines()) {
        // value() with a default passes over lines that lack a type or an event, where a plain
        // lookup could not.
        if (line.value("type", "") == "logEvent" && line.value("event", "") == "show") {
            EXPECT_EQ(line["parameters"]["name_s"], "nimbrook_game_over_recommend");
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(PromotionBarTest, ViewReportsOncePerShowingReArmedByHiding) {
    server.SetAnswer(Answer(Entries(4)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_TRUE(WaitForTiles(*bar, 4));
    const std::vector<std::string> shown = Titles(bar->ShowingItems);
    // Drops the five characters of "Game ", so the title "Game e0" gives the track key "view:e0".
    auto key = [](const std::string& title) { return "view:" + title.substr(5); };
    // A report sent too early would need a moment to arrive, so the zeros are read only after this
    // wait.
    PollFor(0.2);
    for (const auto& t : shown) EXPECT_EQ(server.Track(key(t)), 0) << "not on screen yet: " << t;

    bar->ShowAdBar();
    for (const auto& t : shown) EXPECT_TRUE(WaitForTrack(key(t), 1)) << t;
    bar->ShowAdBar();  // shown again without hiding: no new report
    PollFor(0.3);
    for (const auto& t : shown) EXPECT_EQ(server.Track(key(t)), 1) << t;

    bar->HindAdBar();
    bar->ShowAdBar();
    for (const auto& t : shown) EXPECT_TRUE(WaitForTrack(key(t), 2)) << t;
    // The wait above ends as soon as the second report is there; this one leaves room for an
    // unwanted third.
    PollFor(0.3);
    for (const auto& t : shown) EXPECT_EQ(server.Track(key(t)), 2) << t;

    // The cached one reports when it flips in.
    const std::string cached = Titles(bar->CacheItems)[0];
    EXPECT_EQ(server.Track(key(cached)), 0);
    // The 20 frames past the 5 seconds cover the turn of the first tile, about 8 frames, after
    // which the only cached tile stands in its place.
    Frames(static_cast<int>(PromotionPanelManager::RefreshTime * 60) + 20);
    EXPECT_TRUE(WaitForTrack(key(cached), 1));
}

TEST_F(PromotionBarTest, ATapOpensTheStorePageReportsAndTracksTheClick) {
    const std::string base = server.Base();
    // A market link becomes the web page of the store with nothing but the id, so the referrer is
    // lost, and its scheme may be in capitals. A https link opens as it is. Other schemes, a
    // market link without an id and an empty link open nothing.
    struct Case {
        std::string clickUrl;
        std::vector<std::string> opened;
    } cases[] = {
        {"market://details?id=com.example.e0&referrer=bar", {"https://play.google.com/store/apps/details?id=com.example.e0"}},
        {"MARKET://details?hl=en&id=com.example.e0", {"https://play.google.com/store/apps/details?id=com.example.e0"}},
        {"https://games.example.com/e0", {"https://games.example.com/e0"}},
        {"javascript:alert(1)", {}},
        {"file:///etc/passwd", {}},
        {"market://details?hl=en", {}},
        {"", {}},
    };
    // The server's click count runs on through the rounds, so round 3 waits for 3 reports of the
    // same entry.
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clickUrl);
        nlohmann::json entry = Entry("e0", base);
        entry["clickUrl"] = c.clickUrl;
        server.SetAnswer(Answer(nlohmann::json::array({entry})));
        PromotionPanelManager* bar = MakeBar();
        ASSERT_TRUE(WaitForTiles(*bar, 1));
        bar->ShowAdBar();
        opened.clear();
        const int clicksBefore = LogEvents("click");
        bar->ShowingItems[0]->itemButton->Click();
        ++clicks;
        EXPECT_EQ(opened, c.opened);
        // The event is logged, and the click tracked below, whether or not the link opened
        // something.
        EXPECT_EQ(LogEvents("click") - clicksBefore, 1);
        const auto lines = AnalyticsLines();
        // Read straight after the tap, so that the click is the newest line. The reference points
        // into lines, which has to stay alive with it.
        const auto& last = lines.back();
        EXPECT_EQ(last["parameters"]["name_s"], "nimbrook_game_over_recommend");
        EXPECT_EQ(last["parameters"]["package_s"], "com.example.e0");
        EXPECT_TRUE(WaitForTrack("click:e0", clicks));
        scene.UnloadAll(false);
    }
}

TEST_F(PromotionBarTest, TheScoreViewAndTheWheelShowAndHideTheBar) {
    server.SetAnswer(Answer(Entries(3)));
    PromotionPanelManager* bar = MakeBar();
    // The tiles must be there before the score view opens, since a bar without tiles does not
    // show.
    ASSERT_TRUE(WaitForTiles(*bar, 3));
    Game::ScoreView* score = Open<Game::ScoreView>("ScoreView");
    ASSERT_NE(score, nullptr);
    EXPECT_TRUE(bar->IsBarShown());
    // The bar has to be the last child of the canvas: with 4 children its index is 3.
    EXPECT_EQ(bar->transform()->GetSiblingIndex() + 1, static_cast<int>(canvas->transform()->Children().size()))
        << "over the score view";
    Game::TurntableView* wheel = Open<Game::TurntableView>("TurntableView");
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(bar->IsBarShown()) << "hidden while the wheel is on screen";
    wheel->ToCloseMenu();
    // Closing needs a frame or two to take effect before the bar's state can be read.
    Frames(2);
    EXPECT_TRUE(bar->IsBarShown()) << "back when it goes";
    score->ToCloseMenu();
    Frames(2);
    EXPECT_FALSE(bar->IsBarShown()) << "gone with the score view";
}

TEST_F(PromotionBarTest, ASecondBarIsRefused) {
    server.SetAnswer(Answer(Entries(1)));
    PromotionPanelManager* bar = MakeBar();
    ASSERT_NE(bar, nullptr);
    // Has to be announced before the second bar is made, because the error comes while that one
    // starts up.
    TestSupport::ExpectErrorLine(PromotionPanelManager::SecondInstanceError);
    Engine::GameObject* second = Engine::Template::Instantiate(PromotionPanelManager::TemplatePath, canvas->transform());
    Frames(2);
    EXPECT_EQ(PromotionPanelManager::Instance(), bar);
    // The refused component must be gone, not just switched off: one bar is left in the scene.
    EXPECT_EQ(scene.FindObjectsOfType<PromotionPanelManager>(true).size(), 1u);
    (void)second;
    // The first bar goes on working: its tile still arrives after the refusal.
    ASSERT_TRUE(WaitForTiles(*bar, 1));
    EXPECT_EQ(server.Bodies().size(), 1u) << "only the first asks";
}

}  // namespace
