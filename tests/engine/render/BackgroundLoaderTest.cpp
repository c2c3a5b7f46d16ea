// The background loader and the pictures it decodes: a handed-over picture is the one a
// synchronous load gives, a queued picture is never decoded twice, a damaged file says so
// once, on the main thread, and a loader stopped (or gone) with work in flight loses nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/BackgroundLoader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "support/ErrorLines.h"

using namespace Engine;
using namespace RenderTest;

namespace {

// Polls until nothing is left to hand over (the worker finishes what it was given).
void PollUntilHandedOver(BackgroundLoader& loader) {
    // The finish halves run inside Poll on the calling thread, so waiting alone would never empty
    // the loader; the yield leaves the processor to the worker while nothing is ready.
    while (loader.Pending() > 0) {
        loader.Poll();
        std::this_thread::yield();
    }
}

TEST(BackgroundLoader, EachHalfRunsOnceWhetherPolledOrAskedFor) {
    BackgroundLoader loader;
    // Atomic because the worker and the main thread may both bump it; finished can be a plain int,
    // since finish halves run only on this thread.
    std::atomic<int> worked{0};
    int finished = 0;
    auto first = loader.Queue([&worked] { ++worked; }, [&finished] { ++finished; });
    auto second = loader.Queue([&worked] { ++worked; }, [&finished] { ++finished; });
    second->Complete();  // asked for before the worker may have reached it
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(second->Finished());
    PollUntilHandedOver(loader);
    // Completing a finished job and polling an empty loader must change nothing: both counts stay
    // at 2.
    first->Complete();
    second->Complete();
    loader.Poll();
    EXPECT_EQ(worked.load(), 2);
    EXPECT_EQ(finished, 2);
}

// The only way to release the worker comes after Complete returns, so a Complete that waited for
// the queue would hang here. It has to run both halves of the second job on the calling thread.
TEST(BackgroundLoader, AJobAskedForWaitsForItselfNotForTheQueueBeforeIt) {
    BackgroundLoader loader;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    // The worker is held inside the first job until the second has been completed.
    loader.Queue(
        [released, &started] {
            started.set_value();
            released.wait();
        },
        [] {});
    // Makes sure the worker is already held by the first job when the second is queued, so it
    // cannot be the one to take it.
    started.get_future().wait();
    std::thread::id ranOn;
    bool handedOver = false;
    auto second = loader.Queue([&ranOn] { ranOn = std::this_thread::get_id(); }, [&handedOver] { handedOver = true; });
    second->Complete();
    // These two checks are EXPECT so that a failure still reaches the release below; otherwise the
    // worker would stay blocked. The last poll then ends the first job while the promises it uses
    // still exist.
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << "not started by the worker: decoded here instead of waiting";
    release.set_value();
    PollUntilHandedOver(loader);
}

TEST(BackgroundLoader, FinishStepsRunOnTheMainThreadInQueueOrder) {
    BackgroundLoader loader;
    const auto main = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::thread::id> workers;
    std::mutex workersMutex;
    for (int i = 0; i < 5; ++i) {
        loader.Queue(
            [&workers, &workersMutex] {
                // The vector is filled away from the main thread, hence the lock. It is read
                // without one further down, because by then every job has been handed over.
                std::lock_guard lock(workersMutex);
                workers.push_back(std::this_thread::get_id());
            },
            [&order, i, main] {
                EXPECT_EQ(std::this_thread::get_id(), main);
                order.push_back(i);
            });
    }
    PollUntilHandedOver(loader);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& id : workers) EXPECT_NE(id, main) << "the worker, not the main thread, did the work";
}

TEST(BackgroundLoader, ShutdownInFlightDropsNothingAJobStillCompletesWhenAskedFor) {
    // The jobs and both counters live outside the block, so they outlast the loader and its
    // worker, whose lambdas refer to the counters.
    std::vector<std::shared_ptr<BackgroundLoader::Job>> jobs;
    std::atomic<int> worked{0};
    int finished = 0;
    {
        BackgroundLoader loader;
        for (int i = 0; i < 200; ++i) {
            jobs.push_back(loader.Queue([&worked] { ++worked; }, [&finished] { ++finished; }));
        }
        loader.Shutdown();  // with most of them not started
        // The count must stand still from here: once Shutdown has returned, Poll may not make up
        // for the stopped worker by doing work halves on this thread.
        const int afterShutdown = worked.load();
        loader.Poll();
        EXPECT_EQ(worked.load(), afterShutdown) << "no work after the worker stopped";
        // A new job starts a new worker.
        loader.Queue([&worked] { ++worked; }, [&finished] { ++finished; });
        // The 201st job is not kept in the list, so only this polling can finish it before the
        // loader goes.
        PollUntilHandedOver(loader);
    }  // the loader goes with jobs it never handed over
    // Each job must complete without its loader, running just what is still missing: both halves,
    // the finish half or nothing. The 200 kept jobs and the extra one give 201.
    for (auto& job : jobs) job->Complete();
    EXPECT_EQ(worked.load(), 201);
    EXPECT_EQ(finished, 201);
}

// A private resource root with pictures written by SDL_image, as the build writes them.
class BackgroundPictures : public HeadlessFixture {
protected:
    // The resource root and the texture cache are shared by the whole process. The old root is
    // remembered before it is replaced, and the cache is emptied so that no picture from another
    // test answers to the same name.
    BackgroundPictures() : previousRoot(Resources::Root()) {
        Resources::SetRoot(root.path());
        Texture::ClearCache();
    }
    // The worker stops first, so that no decode is under way while the cache is emptied and the
    // root is put back.
    ~BackgroundPictures() override {
        loader.Shutdown();
        Texture::ClearCache();
        Resources::SetRoot(previousRoot);
    }
    // A picture with every texel different, half of them see-through.
    void WritePattern(const std::string& path, int width, int height) {
        // The casts keep the low eight bits, so values wrap. Texel 300 gets red 2100 mod 256 = 52,
        // green 100, blue 255 - 300 = -45, stored as 211, and alpha 90 because 300 is even.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
        for (int i = 0; i < width * height; ++i) {
            pixels[i * 4 + 0] = static_cast<std::uint8_t>(i * 7);
            pixels[i * 4 + 1] = static_cast<std::uint8_t>(i / 3);
            pixels[i * 4 + 2] = static_cast<std::uint8_t>(255 - i);
            pixels[i * 4 + 3] = static_cast<std::uint8_t>(i % 2 ? 255 : 90);
        }
        // The path has no extension, as in Texture::Load, and the file gets ".png" added. A failed
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(SavePng(root.path(), path, *Texture::FromPixels(width, height, pixels.data())));
    }
    // Unlike WritePattern this takes the full file name. Binary mode keeps the bytes as given, and
    // the temporary stream closes at the end of its statement, so the file is complete on return.
    void WriteBytes(const std::string& path, const std::string& bytes) {
        const auto file = root.path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Copies row by row, w * 4 bytes each, because the surface's pitch may be larger; padding
    // bytes would make equal pictures compare unequal. It relies on four bytes per texel.
    static std::vector<std::uint8_t> Bytes(const Texture& t) {
        const SDL_Surface* s = t.Pixels();
        std::vector<std::uint8_t> out;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
            out.insert(out.end(), row, row + s->w * 4);
        }
        return out;
    }

    TempDir root{"inkbloom-background"};
    std::filesystem::path previousRoot;
    // Declared last and so destroyed first, while the temporary folder still exists.
    BackgroundLoader loader;
};

TEST_F(BackgroundPictures, AHandedOverPictureIsTheOneASynchronousLoadGives) {
    WritePattern("Texture/a", 37, 21);
    WritePattern("Texture/b", 64, 64);
    // The cache goes by name, so the synchronous load needs a name of its own. A byte copy gives
    // both loads the same input.
    std::filesystem::copy_file(root.path() / "Texture/a.png", root.path() / "Texture/a_sync.png");
    std::filesystem::copy_file(root.path() / "Texture/b.png", root.path() / "Texture/b_sync.png");
    Texture::Queue(loader, "Texture/a");
    Texture::Queue(loader, "Texture/b");
    // Holds even if the worker has already decoded the picture: the hand-over needs a Poll or a
    // Load on this thread, and neither has happened yet.
    EXPECT_TRUE(Texture::IsQueued("Texture/a"));
    // a: handed over by the frame loop's poll; b: asked for before that.
    auto b = Texture::Load("Texture/b");
    PollUntilHandedOver(loader);
    EXPECT_FALSE(Texture::IsQueued("Texture/a"));
    auto a = Texture::Load("Texture/a");
    for (const auto& [queued, path] : {std::pair{a, "Texture/a_sync"}, std::pair{b, "Texture/b_sync"}}) {
        SCOPED_TRACE(path);
        auto sync = Texture::Load(path);
        ASSERT_TRUE(queued);
        ASSERT_FALSE(queued->IsPlaceholder());
        EXPECT_EQ(queued->Width(), sync->Width());
        EXPECT_EQ(queued->Height(), sync->Height());
        EXPECT_EQ(queued->IsOpaque(), sync->IsOpaque());
        EXPECT_EQ(queued->IsPlain(), sync->IsPlain());
        EXPECT_EQ(Bytes(*queued), Bytes(*sync));
        EXPECT_EQ(queued->Name() + "_sync", sync->Name());
        EXPECT_NE(queued->Handle(), nullptr) << "uploaded on the main thread at first use";
    }
    EXPECT_EQ(Texture::Load("Texture/a"), a) << "cached once handed over";
}

TEST_F(BackgroundPictures, AQueuedPictureIsDecodedOnceAndNotQueuedTwice) {
    WritePattern("Texture/once", 8, 8);
    Texture::Queue(loader, "Texture/once");
    Texture::Queue(loader, "Texture/once");
    EXPECT_EQ(loader.Pending(), 1u);
    // Takes over the queued job instead of starting a second decode, and leaves the picture in the
    // cache.
    auto first = Texture::Load("Texture/once");
    // The file goes away: whatever follows comes from the one decode.
    std::filesystem::remove(root.path() / "Texture/once.png");
    PollUntilHandedOver(loader);
    Texture::Queue(loader, "Texture/once");
    EXPECT_EQ(loader.Pending(), 0u) << "already cached";
    EXPECT_EQ(Texture::Load("Texture/once"), first);
    EXPECT_FALSE(first->IsPlaceholder());
}

TEST_F(BackgroundPictures, ADamagedPictureGivesTheSynchronousErrorLineOnce) {
    // The bytes are the PNG signature followed by plain text, so the file exists and begins like a
    // picture but cannot be decoded.
    WriteBytes("Texture/broken.png", "\x89PNG\r\n\x1a\n not really");
    WriteBytes("Texture/broken_sync.png", "\x89PNG\r\n\x1a\n not really");
    std::vector<std::string> errors;
    const auto main = std::this_thread::get_id();
    bool offMain = false;
    // The listener refers to locals of this test, so it has to be removed before they go out of
    // scope.
    const int listener = Log::AddListener([&](LogLevel level, const std::string& line) {
        if (level != LogLevel::Error) return;
        errors.push_back(line);
        offMain = offMain || std::this_thread::get_id() != main;
    });
    TestSupport::ExpectErrorLines("Texture Texture/broken: cannot read", 1);
    TestSupport::ExpectErrorLines("Texture Texture/broken_sync: cannot read", 1);
    Texture::Queue(loader, "Texture/broken");
    PollUntilHandedOver(loader);  // the hand-over logs it
    auto queued = Texture::Load("Texture/broken");
    // The placeholder is cached like a picture: the second load gives the same object and adds no
    // error line.
    auto again = Texture::Load("Texture/broken");
    auto sync = Texture::Load("Texture/broken_sync");
    Log::RemoveListener(listener);
    EXPECT_TRUE(queued->IsPlaceholder());
    EXPECT_EQ(again, queued);
    EXPECT_TRUE(sync->IsPlaceholder());
    EXPECT_FALSE(offMain) << "an error line came from the worker";
    // An ASSERT, because both entries are indexed below. The first comes from the hand-over and
    // the second from the synchronous load, which ran later.
    ASSERT_EQ(errors.size(), 2u);
    // The same words, but for the name and the file.
    std::string expected = errors[1];
    const std::string from = "broken_sync";
    // Turns "Texture/broken_sync" into "Texture/broken" wherever it stands in the line. The loop
    // ends because each pass removes one "broken_sync" and the new text holds none.
    for (auto at = expected.find(from); at != std::string::npos; at = expected.find(from)) expected.replace(at, from.size(), "broken");
    EXPECT_EQ(errors[0], expected);
}

// Queue makes no job for a file that is not there, so nothing is pending and the placeholder comes
// from the later Load.
TEST_F(BackgroundPictures, AMissingOrRefusedPictureIsNotQueuedAndSaysSoAtFirstUse) {
    Texture::Queue(loader, "Texture/none");
    EXPECT_EQ(loader.Pending(), 0u);
    EXPECT_FALSE(Texture::IsQueued("Texture/none"));
    EXPECT_TRUE(Texture::Load("Texture/none")->IsPlaceholder());
}

TEST_F(BackgroundPictures, ALoaderGoneWithPicturesInFlightLeavesThemToTheirFirstUse) {
    std::vector<std::string> paths;
    // Each picture has its own width, 16 to 45, so one handed out under the wrong name would show
    // in the width check.
    for (int i = 0; i < 30; ++i) {
        paths.push_back("Texture/p" + std::to_string(i));
        WritePattern(paths.back(), 16 + i, 16);
    }
    {
        BackgroundLoader shortLived;
        for (const auto& path : paths) Texture::Queue(shortLived, path);
    }  // joins the worker with most of them not started
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto texture = Texture::Load(paths[i]);
        ASSERT_FALSE(texture->IsPlaceholder()) << paths[i];
        EXPECT_EQ(texture->Width(), 16 + static_cast<int>(i));
        EXPECT_FALSE(Texture::IsQueued(paths[i]));
    }
}

TEST_F(BackgroundPictures, ClearingTheCacheDropsAHandOverStillUnderWay) {
    WritePattern("Texture/cleared", 8, 8);
    Texture::Queue(loader, "Texture/cleared");
    Texture::ClearCache();
    // The cleared picture's job may still be in the loader; running it to its end must not put the
    // picture back.
    PollUntilHandedOver(loader);
    EXPECT_FALSE(Texture::IsQueued("Texture/cleared"));
    // Decoded anew at its use, not taken from the dropped hand-over.
    std::filesystem::remove(root.path() / "Texture/cleared.png");
    // With the file gone, a real picture could only come from the dropped hand-over; the
    // placeholder shows that nothing was kept.
    EXPECT_TRUE(Texture::Load("Texture/cleared")->IsPlaceholder());
}

}  // namespace
