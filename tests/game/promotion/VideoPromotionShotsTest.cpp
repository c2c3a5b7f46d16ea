// The promotion video on the start menu as a player sees it, on two phone screens: the
// start-up puts the video frame into the start view, the first opening (remote "9p3Lag"
// 1) only fetches the list and the clip from a loopback server, the second plays it. The
// frame is kept as a screenshot (screenshots/promotion/start-video-<W>x<H>.png beside the
// game binary) and checked for the clip's own sky behind the daisy inside the frame, the
// frame's sky-blue rim around it and the title in ink below it.
#include <gtest/gtest.h>

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include "support/LoopbackServer.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/net/Network.h"
#include "engine/net/WebRequestManager.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "game/core/GameContext.h"
#include "game/promotion/DownLoad.h"
#include "game/promotion/Loom.h"
#include "game/promotion/Utils.h"
#include "game/promotion/VideoPromotionController.h"
#include "game/promotion/VideoPromotionStartup.h"
#include "game/promotion/VideoResourceManager.h"
#include "game/ui/StartView.h"
#include "game/ui/StartScreensFixture.h"
#include "support/FrameShot.h"
#include "support/FrameLoop.h"

namespace {

using namespace Game;
using Engine::Rect;
namespace fs = std::filesystem;

class VideoPromotionShots : public StartScreens::Fixture, public ::testing::WithParamInterface<TestSupport::ScreenSize> {
protected:
    void SetUp() override {
        const auto size = GetParam();
        ASSERT_TRUE(MakePhoneScreen(size.width, size.height));
        RegisterData();
        Loom::Init();
        InstallVideoPromotionStartup();
        GameContext::Current().promotionCacheFolder = dir.path() / "cache";
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);

        const fs::path clip = fs::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Video" / "sample1.mp4";
        server.Get("/v/sample1.mp4", [clip](const httplib::Request&, httplib::Response& res) {
            std::ifstream in(clip, std::ios::binary);
            res.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "video/mp4");
        });
        ASSERT_TRUE(server.Start());

        WriteText(Engine::DesktopPublisherSdk::CloudAttributesFile(), R"({"9p3Lag": 1})");
        const nlohmann::json list = nlohmann::json::array(
            {{{"package_name", "com.inkbloom.puzzle"},
              {"pkg_url", "market://details?id=com.inkbloom.puzzle"},
              {"text_title", "Daisy drift"},
              {"video_url", server.Url("/v/sample1.mp4")},
              {"md5", Utils::CalculateMd5Hash(clip)},
              {"image_url", ""}}});
        WriteText(Engine::DesktopPublisherSdk::CloudFolder() / "gamevideo.json", list.dump());
    }
    void TearDown() override {
        VideoResourceManager::WaitForDeletions();
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::Network::SetReachabilityOverride(std::nullopt);
        server.Stop();
        Engine::Display::Shutdown();
    }

    static void WriteText(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        return TestSupport::RunFramesUntil(scene, done, seconds);
    }
    static Rect Bounds(const Engine::GameObject* go) {
        return dynamic_cast<const Engine::RectTransform*>(go->transform())->WorldBounds();
    }
    void Render(const std::string& name) {
        const auto folder = fs::path(INKBLOOM_GAME_BINARY).parent_path() / "screenshots" / "promotion";
        shot.Render(scene, folder / (name + "-" + std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + ".png"));
        ASSERT_NE(shot.Frame(), nullptr);
    }

    TestSupport::LoopbackServer server;
    TestSupport::FrameShot shot;
};

// The clip's sky (#64B4F0), the frame's rim (the same sky blue, a darker shade below it)
// and the title's ink (#4A4668).
bool ClipSky(const std::uint8_t* p) { return p[0] > 85 && p[0] < 115 && p[1] > 165 && p[1] < 195 && p[2] > 225; }
bool Rim(const std::uint8_t* p) { return p[0] > 80 && p[0] < 115 && p[1] > 150 && p[1] < 195 && p[2] > 205; }
bool Ink(const std::uint8_t* p) { return p[0] < 110 && p[1] < 110 && p[2] > 80 && p[2] < 140; }
bool Bright(const std::uint8_t* p) { return p[0] > 230 && p[1] > 200; }  // the daisy's petals and heart

TEST_P(VideoPromotionShots, TheStartMenuPlaysThePromotionVideoInItsFrame) {
    auto* start = Open<StartView>("StartView");
    ASSERT_NE(start, nullptr);
    StepFrames(2);
    ASSERT_TRUE(VideoPromotionController::HasInstance()) << "the start-up put the frame into the start view";
    VideoPromotionController* video = VideoPromotionController::Instance();
    EXPECT_EQ(video->transform()->Parent(), start->ViewComponent()->transform());
    ASSERT_TRUE(RunUntil([] { return !DownLoad::Instance()->IsDownloading() && DownLoad::Instance()->WaitingCount() == 0; }));
    EXPECT_FALSE(video->VideoContent->ActiveInHierarchy()) << "the first opening plays nothing";

    Game::UIManager::Instance()->CloseUI("StartView");
    StepFrames(2);
    start = Open<StartView>("StartView");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(RunUntil([&] { return video->Player()->isPlaying(); }));
    // Half-way through the clip the daisy is in the middle of the picture.
    StepSeconds(1.5f);
    ASSERT_TRUE(video->Player()->isPlaying());
    EXPECT_GT(video->Player()->frame(), 30) << "the video decodes and moves on";
    Render("start-video");

    const Rect picture = Bounds(video->VideoContent.Get());
    EXPECT_EQ(video->VideoContent->GetComponent<Engine::Image>()->sprite != nullptr, true);
    EXPECT_GT(shot.Share(picture, ClipSky), 0.4) << "the clip's sky in " << TestSupport::Describe(picture);
    EXPECT_GT(shot.Share(picture, Bright), 0.03) << "the daisy in the clip";
    Engine::GameObject* style = video->CurrentUi();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Name(), "FrameSky");
    const Rect frame = Bounds(video->gameObject());
    // The middle of the top edge: clear of the rounded corners and the play tag.
    const Rect rim{frame.x + frame.width * 0.25f, frame.y + frame.height - picture.height * 0.05f, frame.width * 0.5f,
                   picture.height * 0.05f};
    EXPECT_GT(shot.Share(rim, Rim), 0.3) << "the frame's rim above the video";
    Engine::GameObject* title = style->transform()->Find("Title")->gameObject();
    EXPECT_EQ(title->GetComponent<Engine::Text>()->text(), "Daisy drift");
    EXPECT_GT(shot.Share(Bounds(title), Ink), 0.03) << "the title under the video";
    // A tap meant for the menu never lands on the promotion: the frame covers none of the
    // menu's buttons (it once reached over the corner of Play).
    for (Engine::Button* menuButton : scene.FindObjectsOfType<Engine::Button>()) {
        if (menuButton->transform()->IsChildOf(video->transform())) continue;
        const Rect m = Bounds(menuButton->gameObject());
        EXPECT_FALSE(frame.Overlaps(m)) << "the frame covers " << menuButton->gameObject()->Name() << " "
                                        << TestSupport::Describe(m);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, VideoPromotionShots,
                         ::testing::Values(TestSupport::ScreenSize{720, 1280}, TestSupport::ScreenSize{1080, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

#endif
