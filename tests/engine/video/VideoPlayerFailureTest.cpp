// What can go wrong with a video: missing and damaged files, urls that are not local
// files (also behind a playlist), and the player destroyed while its worker decodes.
// Every failure reaches errorReceived once with a message that names no file, logs
// nothing while someone listens, and never crashes.
#include <gtest/gtest.h>

#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VideoTestSupport.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/video/VideoDecoder.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace VideoTest;

namespace {

std::vector<char> ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts every request that reaches it: a refused url must reach nobody.
class CountingServer {
public:
    CountingServer() {
        const auto clip = ReadAll(Clip("sample1"));
        const std::string body(clip.begin(), clip.end());
        server.Get(R"(/.*)", [this, body](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(body, "video/mp4");
        });
        server.Start();
    }
    ~CountingServer() {
        server.Stop();
    }
    bool Running() const { return server.Running(); }
    std::string Url(const std::string& path) const { return server.Url(path); }
    std::atomic<int> requests{0};

private:
    TestSupport::LoopbackServer server;
};

class VideoFailureTest : public VideoFixture {
protected:
    // Prepares `url`, steps a few frames and expects exactly one error and no picture.
    void ExpectOneError(const std::string& url, const std::string& says) {
        errors.clear();
        player->url = url;
        player->Prepare();
        StepFrames(3);
        ASSERT_EQ(errors.size(), 1u) << "errors for " << url;
        EXPECT_NE(errors[0].find(says), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].rfind("VideoPlayer: ", 0), 0u) << errors[0];
        EXPECT_EQ(errors[0].find(temp.path().string()), std::string::npos) << "the file is not named: " << errors[0];
        EXPECT_EQ(errors[0].find("127.0.0.1"), std::string::npos) << "the address is not named: " << errors[0];
        EXPECT_FALSE(player->isPrepared());
        EXPECT_FALSE(player->isPreparing());
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(prepared, 0);
    }
};

TEST_F(VideoFailureTest, MissingAndDamagedFilesGiveOneErrorAndNoPicture) {
    const auto clip = ReadAll(Clip("sample1"));
    ASSERT_GT(clip.size(), 4000u);
    std::mt19937 random(11);
    std::vector<char> noise(20000);
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    // The clip with its pictures overwritten by noise: the index is fine, the data is not.
    std::vector<char> scrambled = clip;
    for (std::size_t i = 1900; i < scrambled.size(); ++i) scrambled[i] = static_cast<char>(random() & 0xFF);
    const std::string text = "not a video at all\n";
    const auto png = ReadAll(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "Texture" / "Flower_Daisy.png");
    ASSERT_FALSE(png.empty());

    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "cannot be read"},
        {"random bytes", noise, "cannot be read"},
        {"a text file", {text.begin(), text.end()}, "cannot be read"},
        {"a picture", png, "cannot be read"},  // not a container a video comes in
        {"cut inside its index", {clip.begin(), clip.begin() + 1000}, "cannot be read"},
        {"cut after its index", {clip.begin(), clip.begin() + 1900}, "cut off"},
        {"cut in the middle", {clip.begin(), clip.begin() + static_cast<long>(clip.size() / 2)}, "cut off"},
        {"pictures overwritten", scrambled, "damaged"},
    };
    TestSupport::LogCatcher log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = temp.path() / (std::string(c.name) + ".mp4");
        Write(file, c.bytes);
        ExpectOneError(file.string(), c.says);
    }
    SCOPED_TRACE("missing");
    ExpectOneError((temp.path() / "missing.mp4").string(), "does not exist");
    ExpectOneError("file://" + (temp.path() / "missing.mp4").string(), "does not exist");
    ExpectOneError(temp.path().string(), "does not exist");  // a folder is no video file
    EXPECT_TRUE(log.Lines().empty()) << "nothing is logged for errors the game handles: " << log.Lines().front();

    // After all that the player still plays a good clip.
    errors.clear();
    player->url = "Video/sample1.mp4";
    player->Play();
    StepFrames(31);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(player->frame(), 15);
}

TEST_F(VideoFailureTest, WithNobodyListeningAnErrorIsOneWarningThatNamesNoFile) {
    auto* lone = GameObject::Create("LonePlayer")->AddComponent<VideoPlayer>();
    const auto file = temp.path() / "secret-name.mp4";
    Write(file, {'x', 'y', 'z'});
    TestSupport::LogCatcher log;
    lone->url = file.string();
    lone->Prepare();
    StepFrames(2);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("VideoPlayer: the video file cannot be read"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(log.Lines()[0].find("secret-name"), std::string::npos) << log.Lines()[0];
}

TEST_F(VideoFailureTest, OnlyLocalFilesAreOpened) {
    CountingServer server;
    ASSERT_TRUE(server.Running());
    const std::string local = Clip("sample1").string();
    const std::vector<std::string> urls = {server.Url("/sample1.mp4"), "https://127.0.0.1:1/sample1.mp4",
                                           "file://localhost" + local, "ftp://127.0.0.1/sample1.mp4", "pipe:0",
                                           "concat:" + local + "|" + local, "subfile,,start,0,end,0,,:" + local, ""};
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        ExpectOneError(url, "only local video files");
    }
    EXPECT_EQ(server.requests.load(), 0);
}

// A local file may still point elsewhere: a playlist naming a clip on a server. FFmpeg may
// follow neither the playlist nor the address inside it.
TEST_F(VideoFailureTest, APlaylistFileCannotReachTheNetwork) {
    CountingServer server;
    ASSERT_TRUE(server.Running());
    const auto playlist = temp.path() / "list.mp4";
    const std::string hls = "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3.0,\n" + server.Url("/seg.mp4") + "\n#EXT-X-ENDLIST\n";
    Write(playlist, {hls.begin(), hls.end()});
    const auto concat = temp.path() / "concat.mp4";
    const std::string ffconcat = "ffconcat version 1.0\nfile '" + server.Url("/seg.mp4") + "'\n";
    Write(concat, {ffconcat.begin(), ffconcat.end()});
    ExpectOneError(playlist.string(), "cannot be read");
    ExpectOneError(concat.string(), "cannot be read");
    // The decoder alone (no player in front of it) refuses them too.
    for (const auto& file : {playlist, concat}) {
        VideoDecoder decoder;
        EXPECT_FALSE(decoder.Open(file.string()));
        EXPECT_FALSE(decoder.IsOpen());
    }
    VideoDecoder direct;
    EXPECT_FALSE(direct.Open(server.Url("/sample1.mp4")));
    EXPECT_EQ(direct.Error(), "only local video files can be played");
    EXPECT_EQ(server.requests.load(), 0);
}

TEST(VideoUrl, LocalFileNamesOnlyLocalFiles) {
    struct Case {
        const char* url;
        const char* file;  // "" when refused
    };
    for (const Case c : {Case{"/data/v.mp4", "/data/v.mp4"}, Case{"file:///data/v.mp4", "/data/v.mp4"},
                         Case{"file:///a:b/v.mp4", "/a:b/v.mp4"}, Case{"file://host/v.mp4", ""},
                         Case{"file://", ""}, Case{"http://x/v.mp4", ""}, Case{"HTTP://x/v.mp4", ""},
                         Case{"crypto:/data/v.mp4", ""}, Case{"c:v.mp4", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.url);
        const auto file = VideoDecoder::LocalFile(c.url);
        if (*c.file) {
            ASSERT_TRUE(file);
            EXPECT_EQ(file->string(), c.file);
        } else {
            EXPECT_FALSE(file);
        }
    }
    // A relative path is under the resource root.
    const auto relative = VideoDecoder::LocalFile("Video/sample1.mp4");
    ASSERT_TRUE(relative);
    EXPECT_EQ(*relative, Resources::Root() / "Video" / "sample1.mp4");
}

// Destroyed while the worker decodes ahead, while it waits for room, and before it has
// opened the file: the thread stops and is joined, nothing is left to call back.
TEST_F(VideoFailureTest, DestroyingThePlayerAtAnyTimeIsClean) {
    struct Case {
        const char* name;
        int framesBeforeDestroy;
        bool play;
        bool immediate;
    };
    for (const Case c : {Case{"before it is prepared", 0, true, true}, Case{"while it plays", 20, true, false},
                         Case{"prepared, not playing", 3, false, true}, Case{"while it plays, at once", 45, true, true}}) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create("DoomedPlayer");
        auto* doomed = go->AddComponent<VideoPlayer>();
        doomed->isLooping = true;
        doomed->targetImage = image;
        int calls = 0;
        doomed->prepareCompleted.Add([&calls](VideoPlayer&) { ++calls; });
        doomed->errorReceived.Add([&calls](VideoPlayer&, const std::string&) { ++calls; });
        doomed->url = "Video/sample1.mp4";
        if (c.play) {
            doomed->Play();
        } else {
            ASSERT_TRUE(doomed->Prepare());
        }
        StepFrames(c.framesBeforeDestroy);
        const Ref<VideoPlayer> ref(doomed);
        if (c.immediate) {
            scene.DestroyImmediate(go);
        } else {
            scene.Destroy(go);
        }
        StepFrames(3);
        EXPECT_FALSE(ref);
        EXPECT_EQ(calls, c.framesBeforeDestroy > 0 ? 1 : 0);
        Render();  // the image still holds the texture; drawing it is safe
    }
    // A player switched off lets go of its file too.
    player->url = "Video/sample1.mp4";
    player->Play();
    StepFrames(5);
    playerObject->SetActive(false);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
}

}  // namespace
