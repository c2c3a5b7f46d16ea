// The video player on the sample clips: prepared in the frame after Prepare (headless),
// the clip's pictures on the UI image in step with the game clock, looping, pausing,
// stopping, and the start again after the end.
#include "engine/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "VideoTestSupport.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/render/Display.h"
#include "engine/render/StreamingTexture.h"
#include "support/FrameShot.h"
#include "support/GameProcess.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace VideoTest;

namespace {

class VideoPlayerTest : public VideoFixture {};

TEST_F(VideoPlayerTest, PreparesTheClipAndShowsItsFirstFrameOnTheImage) {
    player->url = "Video/sample1.mp4";
    ASSERT_TRUE(player->Prepare());
    EXPECT_TRUE(player->isPreparing());
    EXPECT_FALSE(player->isPrepared()) << "prepared on the worker, reported from Update";
    EXPECT_EQ(prepared, 0);
    StepFrames(1);
    ASSERT_TRUE(player->isPrepared()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(player->isPlaying()) << "Prepare alone does not play";
    EXPECT_EQ(player->width(), 320);
    EXPECT_EQ(player->height(), 180);
    EXPECT_EQ(player->frameCount(), 90);
    EXPECT_NEAR(player->length(), 3.0, 0.05);
    EXPECT_NEAR(player->frameRate(), 30.0, 1e-6);
    EXPECT_EQ(player->frame(), 0);
    ASSERT_TRUE(player->texture());
    EXPECT_EQ(player->texture()->Width(), 320);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->GetTexture(), player->texture()) << "the target image shows the video's texture";

    // The first frame is the plain sky the daisy has not entered yet.
    Render();
    for (const auto& [x, row] : std::vector<std::pair<int, int>>{{180, 320}, {10, 10}, {350, 630}, {60, 500}}) {
        EXPECT_LE(Distance(At(x, row), Sky), 18) << At(x, row) << " at " << x << "," << row;
    }
    // Prepared twice for the same file: nothing starts over.
    EXPECT_TRUE(player->Prepare());
    StepFrames(1);
    EXPECT_EQ(prepared, 1);
}

TEST_F(VideoPlayerTest, PlaysInStepWithTheGameClockAndThePicturesMove) {
    PrepareClip("Video/sample1.mp4");
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    StepFrames(30);  // 0.5 s at 60 frames a second
    EXPECT_NEAR(player->time(), 0.5, 1e-3);
    EXPECT_EQ(player->frame(), 15);
    Render();
    const auto early = MiddleRow();
    StepFrames(30);
    EXPECT_EQ(player->frame(), 30);
    Render();
    const auto later = MiddleRow();
    EXPECT_GT(Difference(early, later), 3000) << "the daisy moved between the two frames";

    StepFrames(30);  // 1.5 s: the daisy's yellow heart is in the middle of the clip
    EXPECT_EQ(player->frame(), 45);
    image->preserveAspect = true;  // the clip's own 16:9 across the screen, as a video frame shows it
    TestSupport::FrameShot shot;
    shot.Render(scene, TestSupport::ScreenshotFolder() / "video" / "sample1-daisy.png");
    Render();
    EXPECT_GT(Distance(At(180, 320), Sky), 120) << At(180, 320) << ": the flower covers the middle now";
    EXPECT_LE(Distance(At(5, 320), Sky), 18) << "the sky stays at the edge";
}

// The frame on the texture depends only on the game time played, whatever the frame step.
TEST_F(VideoPlayerTest, TheFrameShownFollowsTheGameTimeForAnyFrameStep) {
    struct Case {
        float dt;
        int steps;
        std::int64_t frame;
    };
    for (const Case c : {Case{1.0f / 60, 45, 22}, Case{1.0f / 30, 20, 20}, Case{0.1f, 12, 36}, Case{0.25f, 4, 30}}) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + " x " + std::to_string(c.steps));
        player->Stop();
        PrepareClip("Video/sample1.mp4");
        player->Play();
        StepFrames(c.steps, c.dt);
        EXPECT_EQ(player->frame(), c.frame);
        EXPECT_NEAR(player->time(), c.dt * c.steps, 1e-4);
    }
}

TEST_F(VideoPlayerTest, PauseHoldsThePictureAndPlayGoesOnFromIt) {
    PrepareClip("Video/sample1.mp4");
    player->Play();
    StepFrames(30);
    player->Pause();
    EXPECT_TRUE(player->isPaused());
    EXPECT_FALSE(player->isPlaying());
    StepFrames(60);
    EXPECT_EQ(player->frame(), 15);
    EXPECT_NEAR(player->time(), 0.5, 1e-3);
    player->Play();
    StepFrames(30);
    EXPECT_EQ(player->frame(), 30);
}

TEST_F(VideoPlayerTest, ALoopingClipWrapsToItsStart) {
    player->isLooping = true;
    PrepareClip("Video/sample1.mp4");
    player->Play();
    StepFrames(180);  // 3 s: the end of the first pass
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.0, 1e-3);
    EXPECT_EQ(player->frame(), 0);
    Render();
    EXPECT_LE(Distance(At(180, 320), Sky), 18) << At(180, 320) << ": the plain sky of the first frame again";
    StepFrames(90);
    EXPECT_EQ(player->frame(), 45);
    StepFrames(360);
    EXPECT_EQ(loops, 3);
    EXPECT_EQ(player->frame(), 45);
}

TEST_F(VideoPlayerTest, AClipThatDoesNotLoopStopsOnItsLastFrameAndPlayStartsItAgain) {
    PrepareClip("Video/sample1.mp4");
    player->Play();
    StepFrames(200);
    EXPECT_EQ(loops, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isPrepared());
    EXPECT_EQ(player->frame(), 89);
    EXPECT_NEAR(player->time(), 3.0, 1e-3);
    StepFrames(30);
    EXPECT_EQ(loops, 1) << "the end is reported once";

    player->Play();
    EXPECT_TRUE(player->isPlaying());
    StepFrames(30);
    EXPECT_EQ(player->frame(), 15);
    EXPECT_NEAR(player->time(), 0.5, 1e-3);
}

TEST_F(VideoPlayerTest, StopGoesBackToTheStartAndLetsGoOfTheFile) {
    PrepareClip("Video/sample1.mp4");
    player->Play();
    StepFrames(60);
    ASSERT_EQ(player->frame(), 30);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->time(), 0);
    EXPECT_EQ(player->frame(), -1);
    EXPECT_EQ(player->frameCount(), 0);
    StepFrames(10);
    EXPECT_EQ(player->frame(), -1) << "nothing plays after Stop";

    // Play prepares again and starts from the first frame.
    player->Play();
    StepFrames(1);
    EXPECT_EQ(prepared, 2);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->frame(), 0);
    StepFrames(30);
    EXPECT_EQ(player->frame(), 15);
}

TEST_F(VideoPlayerTest, AnotherClipPlaysFromAFileUrlIntoTheSameImage) {
    PrepareClip("Video/sample1.mp4");
    const auto firstTexture = player->texture();
    player->Stop();
    player->url = "file://" + Clip("sample2").string();
    player->Play();
    StepFrames(1);
    ASSERT_TRUE(player->isPlaying()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(player->texture(), firstTexture) << "a clip of the same size reuses the texture";
    Render();
    EXPECT_LE(Distance(At(180, 320), Sand), 18) << At(180, 320);
    EXPECT_GT(Distance(At(180, 320), Sky), 100);
}

TEST_F(VideoPlayerTest, PlayOnAwakeFromATemplateShowsTheClipOnItsImage) {
    auto doc = Template::FromText("Tests/VideoFrame", R"({
        "name": "VideoFrame", "transform": {"type": "RectTransform"},
        "components": [{"type": "VideoPlayer", "url": "Video/sample2.mp4", "isLooping": true,
                        "playOnAwake": true, "targetImage": "picContent"}],
        "children": [{"name": "picContent", "transform": {"type": "RectTransform", "anchorMin": [0, 0],
                      "anchorMax": [1, 1]}, "components": [{"type": "Image"}]}]
    })");
    ASSERT_TRUE(doc);
    GameObject* built = doc->Instantiate(CanvasRect());
    ASSERT_NE(built, nullptr);
    auto* fromTemplate = built->GetComponent<VideoPlayer>();
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_TRUE(fromTemplate->isLooping);
    EXPECT_TRUE(fromTemplate->isPreparing()) << "playOnAwake prepares when the object comes on";
    StepFrames(1);
    EXPECT_TRUE(fromTemplate->isPlaying());
    auto* content = built->transform()->Find("picContent")->gameObject()->GetComponent<Image>();
    ASSERT_TRUE(content->sprite);
    EXPECT_EQ(content->sprite->GetTexture(), fromTemplate->texture());
}

}  // namespace

// In a window the player never waits for its worker: it is prepared in some later frame,
// a frame the worker has not finished yet is skipped, and the picture catches up with
// the clock as soon as the frames are there.
class VideoInWindowTest : public TestSupport::SceneFixture {
protected:
    VideoInWindowTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        windowOpen = Display::Init(false, 200, 300, "Inkbloom video test");
        player = GameObject::Create("VideoFrame")->AddComponent<VideoPlayer>();
        player->errorReceived.Add([this](VideoPlayer&, const std::string& why) { errors.push_back(why); });
        savedRoot = Resources::Root();
        Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    }
    ~VideoInWindowTest() override {
        Resources::SetRoot(savedRoot);
        Display::Shutdown();
    }
    void SetUp() override {
        ASSERT_TRUE(windowOpen);
        ASSERT_FALSE(Display::IsHeadless());
    }
    // Steps frames of `dt`, giving the worker a moment between them, until `done` or
    // two seconds of waiting have passed.
    template <class Done>
    bool StepUntil(Done done, float dt = 0) {
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            StepFrames(1, dt);
        }
        return done();
    }

    bool windowOpen = false;
    VideoPlayer* player = nullptr;
    std::vector<std::string> errors;
    std::filesystem::path savedRoot;
};

TEST_F(VideoInWindowTest, ThePictureCatchesUpWithTheClockWithoutWaiting) {
    player->url = "Video/sample1.mp4";
    player->Play();
    ASSERT_TRUE(StepUntil([&] { return player->isPlaying(); })) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(player->frame(), 0);
    std::int64_t last = 0;
    for (int i = 0; i < 30; ++i) {
        StepFrames(1);
        EXPECT_GE(player->frame(), last) << "never backwards";
        EXPECT_LE(player->frame(), std::llround(player->time() * 30)) << "never ahead of the clock";
        last = player->frame();
    }
    EXPECT_NEAR(player->time(), 0.5, 1e-3);
    // Frames of zero length add no time: the frame due at 0.5 s shows once decoded.
    EXPECT_TRUE(StepUntil([&] { return player->frame() == 15; })) << player->frame();
    EXPECT_TRUE(errors.empty());
}
