// The promotion videos against a loopback file server: the list read from the cloud file
// "gamevideo.json" and the cache built from it (rebuilt only when the text changes,
// duplicates by md5 ignored, stale files deleted in the background and nothing else),
// hostile list entries (an md5 "../../x", addresses that are not http or https), the
// embedded video's countdown (remote "9p3Lag"), its frame styles and its tap through to
// the store, a damaged cached video rebuilt through FileLost, and the full-screen video's
// countdown (remote "dVrBUg", preference "left_times_to_show_interstitial_video").
#include <gtest/gtest.h>

#include "VideoPromotionFixture.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "engine/video/VideoPlayer.h"
#include "game/data/PlayerPrefsTools.h"
#include "game/promotion/ClickHelper.h"
#include "game/promotion/InterstitialVideoController.h"
#include "game/promotion/VideoPromotionController.h"
#include "game/ui/UrlOpener.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

namespace {

using namespace PromotionVideos;
using Game::InterstitialVideoController;
using Game::VideoPromotionController;
using Game::VideoResourceManager;

// Fixture for all the tests below. Each test gets its own folders, preference store and loopback
// server through `env`, while `opened` and `log` record the links and log lines the promotion code
// produces. A typical test serves clips, writes the list and the remote attributes, starts the
// manager or a prefab, then steps frames by hand until the expected state is reached.
class VideoPromotionTest : public TestSupport::SceneFixture {
protected:
    // The server has to be running before a test writes a list, because every entry carries its
    // address. Loom comes up next since background work reports through it. The UrlOpener hook
    // records each link in `opened` and answers true, so a tap can be checked without a browser.
    void SetUp() override {
        ASSERT_TRUE(env.server.Running()) << "loopback server did not start";
        Game::Loom::Init();
        Game::UrlOpener::SetHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The scene is emptied while `env` still exists. As a member, `env` is destroyed only after
    // TearDown, so objects in the scene go before the preference store closes and the folders are
    // reset.
    void TearDown() override { scene.UnloadAll(false); }

    // Counts the requests for this clip's exact path since the server was made. Nothing is reset
    // between steps, so a clip fetched, damaged and fetched again counts 2.
    int Requests(const Clip& clip) {
        int count = 0;
        for (const auto& path : env.server.Requests()) count += path == "/v/" + clip.name;
        return count;
    }

    // The start menu's frame, as the start-up puts it in.
    VideoPromotionController* MakeFrame() {
        // Returns null when the prefab cannot be made and also when the frame removes itself
        // during the one stepped frame, as it does with the remote switch off. HasInstance is
        // asked first so that Instance is called only when there is a controller.
        frame = Engine::Template::Instantiate("Prefabs/Promotion/VideoFrame");
        if (!frame) return nullptr;
        StepFrames(1);
        return VideoPromotionController::HasInstance() ? VideoPromotionController::Instance() : nullptr;
    }
    // One opening of the start menu: Play, then the frames until the video plays (or a
    // second of frames when none does). Whether a video plays.
    bool OpenMenu(VideoPromotionController& video) {
        // The result of RunUntil is dropped on purpose: during the countdown no video is due, and
        // running out the second is a valid outcome. Nothing is stopped here, so the caller must
        // call StopPlay before the next opening.
        video.Play();
        RunUntil(scene, [&] { return video.Player()->isPlaying(); }, 1.0);
        // Both are required: a player that runs behind a hidden picture does not count as a video
        // shown.
        const bool playing = video.Player()->isPlaying() && video.VideoContent->ActiveSelf();
        return playing;
    }
    // Names of the frame styles shown.
    std::vector<std::string> ShownStyles(const VideoPromotionController& video) const {
        // Looks at each style's own active flag, not at its parents, and keeps the order of
        // UiFrames. An empty result means the frame shows no style at all.
        std::vector<std::string> shown;
        for (const auto& style : video.UiFrames)
            if (style->ActiveSelf()) shown.push_back(style->Name());
        return shown;
    }

    // Declared before the other members, so it is destroyed after them. Its destructor waits for
    // deletions and aborts web requests before it closes the preferences.
    Environment env;
    Engine::GameObject* frame = nullptr;
    std::vector<std::string> opened;
    TestSupport::LogCatcher log;
};

// ---- The list and the cache ----------------------------------------------------------

TEST_F(VideoPromotionTest, TheListIsDownloadedIntoTheCacheNamedByMd5) {
    // The two clips come from different sources, so their MD5s differ and both entries stay in the
    // list.
    const Clip a = env.AddClip("a"), b = env.AddClip("b", "sample2");
    env.SetList(nlohmann::json::array({env.Entry(a, "Daisy"), env.Entry(b, "Cup")}));
    VideoResourceManager::Init();
    ASSERT_TRUE(RunUntilDownloaded(scene));

    auto& videos = VideoResourceManager::Videos();
    ASSERT_EQ(videos.Keys(), (std::vector<std::string>{a.md5, b.md5})) << "in list order";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both whole clips into the output
    // on a failure.
    EXPECT_TRUE(ReadFile(env.CachedFile(a)) == a.bytes);
    EXPECT_TRUE(ReadFile(env.CachedFile(b)) == b.bytes);
    EXPECT_EQ(videos.Find(a.md5)->video_file_path, env.CachedFile(a).string());
    EXPECT_EQ(videos.Find(b.md5)->text_title, "Cup");
    EXPECT_EQ(videos.Find(b.md5)->pkg_url, "https://store.inkbloom.test/b.mp4");
    // FileExists needs both the file and a matching hash: the right file with b's hash is refused
    // just like a path that is not there.
    EXPECT_TRUE(Game::Utils::FileExists(env.CachedFile(a), a.md5));
    EXPECT_FALSE(Game::Utils::FileExists(env.CachedFile(a), b.md5)) << "another hash";
    EXPECT_FALSE(Game::Utils::FileExists(env.VideoFolder() / "missing.mp4", a.md5));
}

TEST_F(VideoPromotionTest, TheSameListTextKeepsTheCacheAndAChangedOneRebuildsIt) {
    const Clip a = env.AddClip("a"), b = env.AddClip("b", "sample2");
    env.SetList(nlohmann::json::array({env.Entry(a)}));
    VideoResourceManager::Init();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    // The baseline for the counts below: one fetch for the first list. It must still be 1 after
    // both later reads.
    ASSERT_EQ(Requests(a), 1);

    // The same text: nothing is read again, not even a title changed behind its back.
    VideoResourceManager::Videos().Find(a.md5)->text_title = "kept";
    // The title was altered in memory only. If the same text were parsed again, the entry would be
    // rebuilt and "kept" would be replaced by the title from the list.
    VideoResourceManager::GetVideo();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    EXPECT_EQ(VideoResourceManager::Videos().Find(a.md5)->text_title, "kept");
    EXPECT_EQ(Requests(a), 1);

    // A changed text: the list is read again; the cached video is kept, the new one fetched.
    env.SetList(nlohmann::json::array({env.Entry(a, "again"), env.Entry(b)}));
    // The new text changes a's title and adds b, which separates the two effects: the entries are
    // rebuilt, while a file already in the cache is reused.
    VideoResourceManager::GetVideo();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    EXPECT_EQ(VideoResourceManager::Videos().Find(a.md5)->text_title, "again");
    EXPECT_EQ(Requests(a), 1) << "a cached video is not fetched again";
    EXPECT_EQ(Requests(b), 1);
    EXPECT_EQ(VideoResourceManager::Videos().Find(b.md5)->video_file_path, env.CachedFile(b).string());

    // Without the cloud file the built-in list (empty) is used: no videos.
    fs::remove(Engine::DesktopPublisherSdk::CloudFolder() / "gamevideo.json");
    VideoResourceManager::GetVideo();
    // Checked without stepping a frame: the old entries must be gone as soon as GetVideo returns.
    EXPECT_TRUE(VideoResourceManager::Videos().Empty());
}

TEST_F(VideoPromotionTest, ALaterEntryWithTheSameMd5IsIgnored) {
    // Both clips are the unchanged "sample1", so the bytes and the MD5 are equal and only the
    // addresses differ. The request counts can therefore tell which entry was used.
    const Clip a = env.AddClip("a"), copy = env.AddClip("copy");
    ASSERT_EQ(a.md5, copy.md5);
    env.SetList(nlohmann::json::array({env.Entry(a, "first"), env.Entry(copy, "second")}));
    VideoResourceManager::Init();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    ASSERT_EQ(VideoResourceManager::Videos().Size(), 1u);
    EXPECT_EQ(VideoResourceManager::Videos().Find(a.md5)->text_title, "first");
    EXPECT_EQ(Requests(a), 1);
    EXPECT_EQ(Requests(copy), 0) << "the duplicate's address is never asked";
}

TEST_F(VideoPromotionTest, StaleFilesAreDeletedInTheBackgroundAndNothingElse) {
    const Clip a = env.AddClip("a"), b = env.AddClip("b", "sample2");
    // Lies beside the cache folder, inside the test's own temporary folder, so files reached
    // through a link can be compared afterwards.
    const fs::path outside = env.dir.path() / "outside";
    fs::create_directories(outside);
    WriteFile(outside / "victim.mp4", "not ours");
    WriteFile(outside / (b.md5 + ".mp4"), b.bytes);
    // In the cache: b's file, a stale video, a link to a file outside (named like a stale
    // video), a link to b's file outside (named as b would be), a folder named like a video
    // and a file that is no video.
    const std::string stale = std::string(32, 'e');
    WriteFile(env.VideoFolder() / (stale + ".mp4"), "old video");
    // Right name and right bytes, so b counts as cached and must cause no request.
    WriteFile(env.VideoFolder() / (b.md5 + ".mp4"), b.bytes);
    fs::create_symlink(outside / "victim.mp4", env.VideoFolder() / (std::string(32, 'f') + ".mp4"));
    fs::create_directories(env.VideoFolder() / (std::string(32, 'd') + ".mp4"));
    WriteFile(env.VideoFolder() / (std::string(32, 'd') + ".mp4") / "inner.mp4", "inside a folder");
    WriteFile(env.VideoFolder() / "notes.txt", "kept");

    env.SetList(nlohmann::json::array({env.Entry(a), env.Entry(b)}));
    VideoResourceManager::Init();
    // Waits for the worker to finish deleting. Its report still needs stepped frames to arrive, so
    // the log is checked only after StepFrames.
    VideoResourceManager::WaitForDeletions();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    StepFrames(2);  // the worker's report arrives through Loom

    EXPECT_FALSE(fs::exists(env.VideoFolder() / (stale + ".mp4")));
    // The count of 1 matters as much as the message: the link, the folder and notes.txt are not
    // counted as stale.
    EXPECT_TRUE(log.Contains("VideoResourceManager: 1 stale video file(s) deleted"));
    EXPECT_EQ(ReadFile(outside / "victim.mp4"), "not ours") << "no link is followed";
    EXPECT_TRUE(fs::is_symlink(env.VideoFolder() / (std::string(32, 'f') + ".mp4"))) << "links are left alone";
    EXPECT_EQ(ReadFile(env.VideoFolder() / (std::string(32, 'd') + ".mp4") / "inner.mp4"), "inside a folder");
    EXPECT_EQ(ReadFile(env.VideoFolder() / "notes.txt"), "kept");
    EXPECT_EQ(Requests(b), 0) << "b was cached";
    EXPECT_EQ(Requests(a), 1);

    // Once b leaves the list its file goes too, and a's stays.
    env.SetList(nlohmann::json::array({env.Entry(a)}));
    VideoResourceManager::GetVideo();
    VideoResourceManager::WaitForDeletions();
    StepFrames(2);
    EXPECT_FALSE(fs::exists(env.CachedFile(b)));
    EXPECT_TRUE(ReadFile(env.CachedFile(a)) == a.bytes);
    // This file has the same name as the one just deleted from the cache, but lies outside it, so
    // it must survive.
    EXPECT_TRUE(ReadFile(outside / (b.md5 + ".mp4")) == b.bytes);
}

TEST_F(VideoPromotionTest, HostileEntriesDownloadAndWriteNothingOutsideTheCache) {
    const Clip a = env.AddClip("a");
    // Taken after AddClip has removed its scratch file, so whatever is new in the later listing
    // was written by the code under test or by the list itself.
    const auto before = Listing(env.dir.path());
    nlohmann::json traversal = env.Entry(a);
    traversal["md5"] = "../../x";
    nlohmann::json absolute = env.Entry(a);
    // The tail is a real MD5, but with "/tmp/" in front the value has 37 characters and contains
    // slashes, so it is not accepted as 32 hexadecimal digits.
    absolute["md5"] = "/tmp/" + a.md5;
    nlohmann::json local = env.Entry(a);
    // Here the MD5 is well formed and only the address is bad. The entry therefore stays in the
    // list, but with an empty file path and no download.
    local["md5"] = std::string(32, 'c');
    local["video_url"] = "file:///etc/passwd";
    nlohmann::json notText = env.Entry(a);
    notText["md5"] = 12345;
    env.SetList(nlohmann::json::array({traversal, absolute, local, notText, "not an entry"}));
    VideoResourceManager::Init();
    ASSERT_TRUE(RunUntilDownloaded(scene));

    // The entries with a bad md5 still carry a's working address, so a download started in spite
    // of the md5 would show up here.
    EXPECT_TRUE(env.server.Requests().empty()) << "nothing was fetched";
    ASSERT_EQ(VideoResourceManager::Videos().Keys(), (std::vector<std::string>{std::string(32, 'c')}));
    EXPECT_EQ(VideoResourceManager::Videos().Find(std::string(32, 'c'))->video_file_path, "");
    EXPECT_EQ(log.Count("PromotionCache: an md5 that is not 32 hexadecimal digits was skipped"), 3) << "one line per entry";
    EXPECT_EQ(log.Count("VideoResourceManager: a video address that is not http or https was skipped"), 1);
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.find("../../x"), std::string::npos) << "the value is not echoed: " << line;
        EXPECT_EQ(line.find("/etc/passwd"), std::string::npos) << line;
    }
    auto after = Listing(env.dir.path());
    // Removes what was there before, leaving only new names. Those are relative to the test's
    // folder, and rfind with position 0 is a starts-with check on "cache" or "data".
    for (const auto& name : before) after.erase(name);
    for (const auto& name : after) {
        EXPECT_TRUE(name.rfind("cache", 0) == 0 || name.rfind("data", 0) == 0) << "written outside the cache: " << name;
    }
    EXPECT_FALSE(fs::exists(env.dir.path() / "x"));
    EXPECT_FALSE(fs::exists(env.cache / "x"));
}

TEST_F(VideoPromotionTest, AListThatIsNotAnArrayGivesNoVideos) {
    // An object, an array nested four deep, a text cut off in the middle and a bare number. The
    // second is an array in JSON terms, yet the same refusal is expected for it. Each text differs
    // from the one before, so none is skipped as unchanged.
    for (const std::string text : {"{\"data\": []}", "[[[[1]]]]", "[{\"md5\": \"", "42"}) {
        SCOPED_TRACE(text);
        env.SetList(text);
        // Init starts the manager once; later rounds go through GetVideo, which reads the list
        // again.
        if (!VideoResourceManager::IsInit()) {
            VideoResourceManager::Init();
        } else {
            VideoResourceManager::GetVideo();
        }
        EXPECT_TRUE(VideoResourceManager::Videos().Empty());
    }
    EXPECT_EQ(log.Count("VideoResourceManager: the promotion video list is not a JSON array; no videos"), 4);
}

// ---- The embedded video ---------------------------------------------------------------

TEST_F(VideoPromotionTest, RemoteSwitchZeroRemovesTheFrameAndFetchesNothing) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a)}));
    // A missing attribute, zero and a negative number all have to mean off.
    for (const nlohmann::json& cloud : {nlohmann::json::object(), nlohmann::json{{"9p3Lag", 0}}, nlohmann::json{{"9p3Lag", -3}}}) {
        SCOPED_TRACE(cloud.dump());
        env.SetCloud(cloud);
        EXPECT_EQ(MakeFrame(), nullptr);
        StepFrames(1);
        EXPECT_EQ(scene.Find("VideoFrame(Clone)"), nullptr) << "the frame removed itself";
    }
    // Removing the frame is not enough: the manager must not have been started at all, otherwise
    // the list would be read for a video that can never show.
    EXPECT_FALSE(VideoResourceManager::IsInit());
    EXPECT_TRUE(env.server.Requests().empty());
}

TEST_F(VideoPromotionTest, RemoteSwitchTwoPlaysFromTheThirdOpeningOn) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a, "Daisy drift")}));
    env.SetCloud({{"9p3Lag", 2}});
    VideoPromotionController* video = MakeFrame();
    ASSERT_NE(video, nullptr);
    // With the download finished before the first opening, a missing video can only be due to the
    // countdown, not to a slow fetch.
    ASSERT_TRUE(RunUntilDownloaded(scene)) << "the list is fetched when the frame is made";
    EXPECT_FALSE(video->FrameButton()->Interactable());

    std::vector<bool> played;
    for (int opening = 1; opening <= 4; ++opening) {
        // With the switch at 2, openings 1 and 2 use up the countdown and 3 and 4 play, which also
        // gives the two show events checked at the end.
        played.push_back(OpenMenu(*video));
        if (played.back()) {
            EXPECT_TRUE(video->FrameButton()->Interactable()) << opening;
            EXPECT_EQ(video->Title(), "Daisy drift");
        }
        // Called after the silent openings too: StopPlay also prepares the next video, so it
        // belongs to every opening, not just to those that played.
        video->StopPlay();
        StepFrames(1);
        EXPECT_FALSE(video->VideoContent->ActiveSelf()) << opening;
        EXPECT_FALSE(video->Player()->isPlaying()) << opening;
        EXPECT_FALSE(video->FrameButton()->Interactable()) << opening;
    }
    EXPECT_EQ(played, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(env.Events("show", "embedded_video"), 2) << "one show event per video shown";
}

// One run of the style test: `playCount` goes into PlayCountToChangeUi and `styles` lists the
// style expected for each video actually played. Its length sets how many videos the test plays.
struct StyleCase {
    int playCount;
    std::vector<std::string> styles;  // of videos 1, 2, ...
};

// Takes the parameter through WithParamInterface because the fixture is already a gtest Test;
// TestWithParam would bring in a second Test base.
class FrameStyleTest : public VideoPromotionTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FrameStyleTest, TheFrameStyleChangesEveryPlayCountToChangeUiVideos) {
    std::vector<Clip> clips;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
        // One, two or three extra bytes give each clip its own MD5. Without them videos 0 and 2,
        // both from "sample1", would be duplicates and one would be dropped.
        clips.push_back(env.AddClip("v" + std::to_string(i), i % 2 ? "sample2" : "sample1", std::string(i + 1, 'x')));
        list.push_back(env.Entry(clips.back(), "Video " + std::to_string(i + 1)));
    }
    env.SetList(list);
    env.SetCloud({{"9p3Lag", 1}});
    VideoPromotionController* video = MakeFrame();
    ASSERT_NE(video, nullptr);
    // Set before the first opening, so the whole sequence is counted with the test's value rather
    // than the prefab's.
    video->PlayCountToChangeUi = GetParam().playCount;
    ASSERT_TRUE(RunUntilDownloaded(scene));
    ASSERT_FALSE(OpenMenu(*video)) << "the first opening plays nothing";
    video->StopPlay();

    std::vector<std::string> styles;
    for (std::size_t n = 0; n < GetParam().styles.size(); ++n) {
        ASSERT_TRUE(OpenMenu(*video)) << "video " << n + 1;
        const auto shown = ShownStyles(*video);
        ASSERT_EQ(shown.size(), 1u) << "one style at a time";
        styles.push_back(shown[0]);
        Engine::GameObject* style = video->CurrentUi();
        EXPECT_EQ(style->Name(), shown[0]);
        // Three videos and up to six plays: n = 0, 1, 2 expect "Video 1" to "Video 3", and n = 3
        // wraps round to "Video 1". The title is read from the current style, so it must be filled
        // in after a style change too.
        EXPECT_EQ(style->transform()->Find("Title")->GetComponent<Engine::Text>()->text(),
                  "Video " + std::to_string(n % 3 + 1)) << "the videos take turns in list order";
        EXPECT_TRUE(style->GetComponentInChildren<Engine::UITween>(true)->Enabled()) << "its animation plays";
        video->StopPlay();
        // The animation may stay enabled only if this style is still the current one after
        // StopPlay.
        EXPECT_FALSE(style->GetComponentInChildren<Engine::UITween>(true)->Enabled() && style != video->CurrentUi())
            << "a style that is gone does not keep animating";
    }
    EXPECT_EQ(styles, GetParam().styles);
}

// The expected style follows the video number divided by the count, even for FrameSky and odd for
// FrameSun. With a count of 2, videos 1 to 6 give 0, 1, 1, 2, 2, 3: Sky, Sun, Sun, Sky, Sky, Sun.
// The first run is thus one video shorter than the others, and with a count of 1 the first video
// already has FrameSun.
INSTANTIATE_TEST_SUITE_P(
    Counts, FrameStyleTest,
    ::testing::Values(StyleCase{2, {"FrameSky", "FrameSun", "FrameSun", "FrameSky", "FrameSky", "FrameSun"}},
                      StyleCase{3, {"FrameSky", "FrameSky", "FrameSun", "FrameSun", "FrameSun", "FrameSky"}},
                      StyleCase{1, {"FrameSun", "FrameSky", "FrameSun"}}),
    [](const auto& info) { return "Every" + std::to_string(info.param.playCount); });

TEST_F(VideoPromotionTest, ATapOpensThePlayingVideosStoreLinkThroughTheUrlOpener) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a, "Daisy", "https://store.inkbloom.test/daisy")}));
    env.SetCloud({{"9p3Lag", 1}});
    VideoPromotionController* video = MakeFrame();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(RunUntilDownloaded(scene));

    video->FrameButton()->Click();
    EXPECT_TRUE(opened.empty()) << "no video yet: the frame does not answer taps";
    EXPECT_FALSE(OpenMenu(*video));
    video->StopPlay();
    ASSERT_TRUE(OpenMenu(*video));
    video->FrameButton()->Click();
    // The whole list is compared, so the early tap must have left nothing behind and the second
    // must have opened the link exactly once.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.inkbloom.test/daisy"}));
    EXPECT_EQ(env.Events("click", "embedded_video"), 1);
    EXPECT_EQ(env.Events("click", "interstitial_video"), 0);
}

TEST_F(VideoPromotionTest, AStoreLinkThatIsNotAWebOrStoreAddressIsNotOpened) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a, "Daisy", "javascript:alert(1)")}));
    env.SetCloud({{"9p3Lag", 1}});
    VideoPromotionController* video = MakeFrame();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(RunUntilDownloaded(scene));
    // Uses up the one countdown opening directly, without the second of frames OpenMenu would
    // wait.
    video->Play();
    video->StopPlay();
    ASSERT_TRUE(OpenMenu(*video));
    // The video itself plays normally; the link is judged only on the tap, and it must be refused
    // before the UrlOpener hook is reached.
    video->FrameButton()->Click();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains("OpenStorePage: refused a link that is neither a store nor a web address"));
}

TEST_F(VideoPromotionTest, ADamagedCachedVideoIsFetchedAgainThroughFileLost) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a)}));
    env.SetCloud({{"9p3Lag", 1}});
    VideoPromotionController* video = MakeFrame();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(RunUntilDownloaded(scene));
    ASSERT_EQ(Requests(a), 1);

    // The cached file is overwritten with rubbish before it is first played.
    WriteFile(env.CachedFile(a), "rubbish, not a video");
    EXPECT_FALSE(OpenMenu(*video)) << "the countdown";
    video->StopPlay();  // prepares the next video: the damage is found there
    EXPECT_FALSE(video->IsPrepareCalled()) << "nothing is prepared from a damaged file";
    ASSERT_TRUE(RunUntilDownloaded(scene));
    EXPECT_EQ(Requests(a), 2) << "FileLost fetched it again";
    EXPECT_TRUE(ReadFile(env.CachedFile(a)) == a.bytes);
    EXPECT_TRUE(OpenMenu(*video)) << "the rebuilt video plays";
    EXPECT_EQ(env.Events("show", "embedded_video"), 1);

    // A file that went missing is fetched again the same way.
    video->StopPlay();
    fs::remove(env.CachedFile(a));
    // Called directly here, with the file already gone, instead of waiting for StopPlay to find
    // the loss. The entry must end up with its path again, not just the file on disk.
    VideoResourceManager::FileLost(a.md5);
    ASSERT_TRUE(RunUntilDownloaded(scene));
    EXPECT_EQ(Requests(a), 3);
    EXPECT_TRUE(Game::Utils::FileExists(env.CachedFile(a), a.md5));
    EXPECT_EQ(VideoResourceManager::Videos().Find(a.md5)->video_file_path, env.CachedFile(a).string());
}

TEST_F(VideoPromotionTest, AListedVideoThatCannotBeDecodedShowsNothingAndNothingCrashes) {
    // The list's md5 is the rubbish's own, so the file passes the hash and reaches the player.
    Clip rubbish{"rubbish.mp4", std::string(4096, 'r'), ""};
    // AddClip reads real clips from the resources, so this one is written, hashed and served by
    // hand.
    WriteFile(env.dir.path() / "r.bin", rubbish.bytes);
    rubbish.md5 = Game::Utils::CalculateMd5Hash(env.dir.path() / "r.bin");
    env.server.Serve(rubbish.name, rubbish.bytes);
    env.SetList(nlohmann::json::array({env.Entry(rubbish)}));
    env.SetCloud({{"9p3Lag", 1}});
    VideoPromotionController* video = MakeFrame();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(RunUntilDownloaded(scene));
    EXPECT_FALSE(OpenMenu(*video));
    video->StopPlay();
    // The first opening was the countdown; this is the one that would play, so the failure to
    // decode has to show here.
    EXPECT_FALSE(OpenMenu(*video));
    StepFrames(10);
    EXPECT_FALSE(video->VideoContent->ActiveSelf());
    EXPECT_TRUE(ShownStyles(*video).empty()) << "the frame shows nothing";
    EXPECT_TRUE(log.Contains("VideoPromotionController: a promotion video could not be played"));
    EXPECT_EQ(env.Events("show", "embedded_video"), 0);
}

// ---- The full-screen video ------------------------------------------------------------

TEST_F(VideoPromotionTest, RemoteInterstitialSwitchThreeShowsFromTheFourthCreationOn) {
    const Clip a = env.AddClip("a"), b = env.AddClip("b", "sample2");
    env.SetList(nlohmann::json::array({env.Entry(a), env.Entry(b)}));
    VideoResourceManager::Init();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    // The switch is set only after both clips are cached, so every creation has a video available
    // and the countdown alone decides.
    env.SetCloud({{"dVrBUg", 3}});

    std::vector<bool> shown;
    std::vector<int> left;
    for (int creation = 1; creation <= 5; ++creation) {
        Engine::GameObject* go = Engine::Template::Instantiate(InterstitialVideoController::TemplatePath);
        ASSERT_NE(go, nullptr);
        auto* controller = go->GetComponent<InterstitialVideoController>();
        RunUntil(scene, [&] { return controller->IsShowing(); }, 1.0);
        shown.push_back(controller->IsShowing());
        // The default 99 would reveal a counter that was never stored. The first creation takes
        // the remote 3 and leaves 2; the video shows once the stored value has dropped below zero,
        // which is -1 at the fourth creation, and counting goes on after that.
        left.push_back(Game::PlayerPrefsTools::GetInt(Game::PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 99));
        if (controller->IsShowing()) {
            // Either clip is accepted, since the test does not fix which video is chosen.
            EXPECT_TRUE(controller->StoreUrl() == "https://store.inkbloom.test/a.mp4" ||
                        controller->StoreUrl() == "https://store.inkbloom.test/b.mp4")
                << controller->StoreUrl();
            EXPECT_TRUE(controller->interstitialVideoPlayer->isPlaying());
        }
        Engine::Destroy(go);
        StepFrames(1);
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(left, (std::vector<int>{2, 1, 0, -1, -2}));
    EXPECT_EQ(env.Events("show", "interstitial_video"), 2);
}

TEST_F(VideoPromotionTest, RemoteInterstitialSwitchOffRemovesItAndStoresNothing) {
    for (const nlohmann::json& cloud : {nlohmann::json::object(), nlohmann::json{{"dVrBUg", 0}}}) {
        env.SetCloud(cloud);
        Engine::GameObject* go = Engine::Template::Instantiate(InterstitialVideoController::TemplatePath);
        ASSERT_NE(go, nullptr);
        StepFrames(1);
        EXPECT_EQ(scene.Find("InterstitialVideo(Clone)"), nullptr);
    }
    EXPECT_FALSE(Game::PlayerPrefsTools::HasKey(Game::PlayerPrefsTools::LeftTimesToShowInterstitialVideo));
    // A value already stored is not replaced by the remote one.
    Game::PlayerPrefsTools::SetData(Game::PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 7);
    env.SetCloud({{"dVrBUg", 2}});
    // Enable is asked without creating the prefab. The stored 7 must stay as it is: neither
    // replaced by the remote 2 nor counted down by the question.
    EXPECT_TRUE(InterstitialVideoController::Enable());
    EXPECT_EQ(Game::PlayerPrefsTools::GetInt(Game::PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 0), 7);
}

// One button press: which button is used, the links the hook should record and the number of click
// events logged.
struct StoreCase {
    bool openStore;
    std::vector<std::string> opened;
    int clicks;
};

class InterstitialStoreTest : public VideoPromotionTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(InterstitialStoreTest, ItsButtonsOpenTheStoreOrOnlyCloseAndItGoesEitherWay) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a, "Daisy", "https://store.inkbloom.test/daisy")}));
    VideoResourceManager::Init();
    ASSERT_TRUE(RunUntilDownloaded(scene));
    env.SetCloud({{"dVrBUg", 1}});
    // A stored 0 drops below zero at the first creation, so the video shows at once. The remote
    // switch must still be on for it to appear.
    Game::PlayerPrefsTools::SetData(Game::PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 0);
    Engine::GameObject* go = Engine::Template::Instantiate(InterstitialVideoController::TemplatePath);
    auto* controller = go->GetComponent<InterstitialVideoController>();
    ASSERT_TRUE(RunUntil(scene, [&] { return controller->IsShowing(); }, 2.0));
    (GetParam().openStore ? controller->btnOpenStore : controller->btnClose)->Click();
    // The object is gone from the scene only after a further frame, so the search for it comes
    // after this step.
    StepFrames(1);
    EXPECT_EQ(scene.Find("InterstitialVideo(Clone)"), nullptr);
    EXPECT_EQ(opened, GetParam().opened);
    EXPECT_EQ(env.Events("click", "interstitial_video"), GetParam().clicks);
}

// Closing must leave no trace of a tap: no link opened and no click event.
INSTANTIATE_TEST_SUITE_P(Buttons, InterstitialStoreTest,
                         ::testing::Values(StoreCase{true, {"https://store.inkbloom.test/daisy"}, 1},
                                           StoreCase{false, {}, 0}),
                         [](const auto& info) { return info.param.openStore ? "OpenStore" : "Close"; });

TEST_F(VideoPromotionTest, TheFullScreenVideoWithNoCachedFileGoesAtOnce) {
    const Clip a = env.AddClip("a");
    env.SetList(nlohmann::json::array({env.Entry(a)}));
    env.SetCloud({{"dVrBUg", 1}});
    // With the countdown already used up, the video would be due now, so its disappearance can
    // only come from the file that is not cached yet.
    Game::PlayerPrefsTools::SetData(Game::PlayerPrefsTools::LeftTimesToShowInterstitialVideo, 0);
    // The list is read now, its video not downloaded yet.
    Engine::GameObject* go = Engine::Template::Instantiate(InterstitialVideoController::TemplatePath);
    ASSERT_NE(go, nullptr);
    StepFrames(1);
    EXPECT_EQ(scene.Find("InterstitialVideo(Clone)"), nullptr);
    // A show event belongs to a video that was really shown, so the failed attempt must log none.
    EXPECT_EQ(env.Events("show", "interstitial_video"), 0);
}

}  // namespace

#endif
