// The promotion downloader against a real file server on loopback: downloads one at a
// time in the order asked, a cached file with the expected MD5 kept without a request
// or a callback, a stale one fetched again, failures (error status, dropped connection,
// abort) reported with no partial file left, and targets that would leave the cache
// folder (a remote md5 "../../x", absolute and relative names, links out of the cache)
// refused before anything is fetched, written or deleted.
#include "game/promotion/DownLoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/core/GameContext.h"
#include "game/promotion/PromotionCache.h"
#include "game/promotion/Utils.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "support/LoopbackServer.h"
#include "support/FrameLoop.h"
#endif

namespace {

using Game::DownLoad;
using Game::DownloadTask;
using Game::PromotionCache;
namespace fs = std::filesystem;

// Read in binary so the bytes compare exactly. A file that is missing or can't be opened gives an
// empty string, not an error, so a comparison with non-empty text also proves that the file
// exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are on disk before the
// next line runs. It replaces earlier content and doesn't create parent folders; a failed open
// goes unnoticed here.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Appends to the whole name instead of replacing the extension: "video.mp4" becomes
// "video.mp4.part". This is the name under which the tests look for an unfinished download.
fs::path PartOf(const fs::path& file) {
    auto part = file;
    part += ".part";
    return part;
}

// Every file and link under `root`, relative to it.
std::set<std::string> Listing(const fs::path& root) {
    std::set<std::string> names;
    // With the error_code overloads a missing or unreadable root ends the walk and gives an empty
    // set instead of throwing. Folders are listed as entries too.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        names.insert(fs::relative(it->path(), root).string());
    }
    return names;
}

// ---------------------------------------------------------------------------------------
// Cache names, without the network.

class CacheNamesTest : public ::testing::Test {
protected:
    // The folder is set in the shared game context, which PromotionCache reads. It sits one level
    // inside the temporary folder, so the tests can put files beside the cache and still stay
    // within their own folder.
    void SetUp() override { Game::GameContext::Current().promotionCacheFolder = dir.path() / "cache"; }
    TempDir dir{"inkbloom-cache"};
    TestSupport::LogCatcher log;
};

TEST_F(CacheNamesTest, OnlyThirtyTwoHexDigitsMakeAFileNameAndTheRestIsSkippedQuietly) {
    const fs::path folder = PromotionCache::Folder() / "Videos";
    // Upper, lower and mixed case are all accepted, and the case is kept in the file name; nothing
    // is logged for a good value.
    for (const std::string good : {"0cc175b9c0f1b6a831c399e269772661", "0CC175B9C0F1B6A831C399E269772661",
                                   "0cc175B9c0f1b6A831c399e26977266F"}) {
        const auto file = PromotionCache::FileForMd5(folder, good, ".mp4");
        ASSERT_TRUE(file.has_value()) << good;
        EXPECT_EQ(*file, folder / (good + ".mp4"));
        EXPECT_TRUE(log.Lines().empty()) << good;
    }
    // Three of these are exactly 32 characters long, so a length check alone would let them
    // through: the one ending in "g", the one ending in a NUL and the one starting with a space.
    // The NUL case passes its length explicitly, because a plain literal would stop at the NUL and
    // test 31 digits a second time.
    for (const std::string& bad :
         {std::string("../../x"), std::string(""), std::string("0cc175b9c0f1b6a831c399e26977266"),
          std::string("0cc175b9c0f1b6a831c399e2697726611"), std::string("0cc175b9c0f1b6a831c399e26977266g"),
          std::string("/etc/passwd/0cc175b9c0f1b6a831c39"), std::string("0cc175b9c0f1b6a8../c399e269772661"),
          std::string("0cc175b9c0f1b6a831c399e26977266\0", 32), std::string(" 0cc175b9c0f1b6a831c399e26977266"),
          std::string("..\\..\\0cc175b9c0f1b6a831c399e2697")}) {
        // Cleared for each value so that the count of one below belongs to this value alone.
        log.Clear();
        EXPECT_FALSE(PromotionCache::FileForMd5(folder, bad, ".mp4").has_value()) << bad;
        ASSERT_EQ(log.Lines().size(), 1u) << "one line per skipped value: " << bad;
        // Searching for an empty string finds it at position 0 in any line, so the echo check
        // would fail for the empty value whatever was logged.
        if (!bad.empty()) {
            EXPECT_EQ(log.Lines()[0].find(bad), std::string::npos) << "the value is not echoed";
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "x")) << "nothing was written";
}

TEST_F(CacheNamesTest, OnlyFilesInsideTheCacheAreDeleted) {
    // The test makes no cache folder of its own, yet the link calls below throw if their parent
    // folder is missing, so the folder must exist once this call returns.
    const fs::path cache = PromotionCache::Folder();
    fs::create_directories(dir.path() / "outside");
    const fs::path victim = dir.path() / "outside" / "victim.png";
    WriteFile(victim, "victim");
    fs::create_directory_symlink(dir.path() / "outside", cache / "linked");
    fs::create_symlink(victim, cache / "link.png");
    WriteFile(cache / "own.png", "ours");

    // One path for each way out: an absolute path outside, the same file reached through "..", a
    // file behind a linked folder, a link to a file, a relative name, and the cache folder itself.
    for (const fs::path& refused : {victim, cache / ".." / "outside" / "victim.png", cache / "linked" / "victim.png",
                                    cache / "link.png", fs::path("victim.png"), cache}) {
        EXPECT_FALSE(PromotionCache::RemoveFile(refused)) << refused;
    }
    EXPECT_EQ(ReadFile(victim), "victim");
    // Refusing a link means leaving the link alone as well, not just the file it points to.
    EXPECT_TRUE(fs::is_symlink(cache / "link.png"));
    EXPECT_TRUE(PromotionCache::RemoveFile(cache / "own.png"));
    EXPECT_FALSE(fs::exists(cache / "own.png"));
    // A missing file counts as success, so true means "it is not there now" and not "it was
    // deleted by this call".
    EXPECT_TRUE(PromotionCache::RemoveFile(cache / "never-there.png")) << "already gone";
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Against a real file server on loopback. cpp-httplib is a compiled library whose classes
// change layout with its build flags: only built with the package's own flags.
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

namespace {

// Holds the served files and one ordered event list. Server threads add the requests and the test
// adds its callbacks to the same list, so a single comparison checks the order between the two.
// The mutex guards both containers.
class FileServer {
public:
    // The server starts in the constructor body, when the mutex, the maps and the flag that the
    // handlers use have all been constructed, and after the routes are in place.
    FileServer() {
        AddRoutes();
        server.Start();
    }
    ~FileServer() {
        // Set before Stop so that handlers sleeping in Wait give up. A /stall response would
        // otherwise go on for hours: about 983,600 bytes at 20 ms each.
        stopping = true;
        server.Stop();
    }

    bool Running() const { return server.Running(); }
    std::string Url(const std::string& path) const { return server.Url(path); }

    // May be called while the server runs, since the lock covers the map. Serving a name a second
    // time replaces its content.
    void Serve(const std::string& name, std::string content) {
        std::lock_guard lock(mutex);
        files[name] = std::move(content);
    }
    // What happened, in order: "request <path>" from the server, and whatever the test
    // notes (the callbacks).
    void Note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    // Returns a copy, so the caller can compare it without holding the lock while requests may
    // still arrive.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    int RequestCount() {
        std::lock_guard lock(mutex);
        int count = 0;
        for (const auto& event : events) count += event.rfind("request ", 0) == 0;
        return count;
    }

private:
    // Sleeps in 5 ms slices so that a stopping server is noticed quickly. Returns false if the
    // server is stopping, which the stalled route takes as the sign to end its response.
    bool Wait(std::chrono::milliseconds time) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (!stopping && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stopping;
    }

    void AddRoutes() {
        // Runs before a route is chosen, so requests that end in an error are noted too. Returning
        // Unhandled lets the normal routing carry on.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            Note("request " + req.path);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // A file; the "slow" ones take a while, so a second download started too early
        // would be seen before the first one's callback.
        server.Get(R"(/file/([a-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            // The wait comes before the lock. Holding the mutex for 300 ms would block Note, and a
            // second request that started too early would be recorded late and look correct.
            if (name.rfind("slow", 0) == 0) Wait(std::chrono::milliseconds(300));
            std::lock_guard lock(mutex);
            const auto found = files.find(name);
            if (found == files.end()) {
                // A name that was never served answers 404; the MissingFile case relies on this.
                res.status = 404;
                return;
            }
            res.set_content(found->second, "application/octet-stream");
        });
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // The error comes with a body on purpose: a downloader that saved whatever it received
            // would leave a file behind, and the failure tests would find it.
            res.set_content("no such file", "text/plain");
        });
        // Announces a megabyte, sends a little, hangs up.
        server.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1'000'000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // The second call ends the response after 1,000 of the
                                         // announced 1,000,000 bytes, so the client sees a body
                                         // cut short and not a small complete file.
                                         if (offset > 0) return false;
                                         std::string some(1000, 'x');
                                         sink.write(some.data(), some.size());
                                         return true;
                                     });
        });
        // A megabyte of which the first piece comes at once and the rest a byte at a time.
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1'000'000, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // 16 KiB at once gives the client something to write, so
                                         // a test can wait for a partial file before it interrupts
                                         // the transfer.
                                         if (offset == 0) {
                                             std::string piece(16 * 1024, 'y');
                                             return sink.write(piece.data(), piece.size());
                                         }
                                         // One byte every 20 ms keeps the transfer open far longer
                                         // than a test runs. The wait ends early when the server
                                         // stops, and false closes the response.
                                         if (!Wait(std::chrono::milliseconds(20))) return false;
                                         return sink.write("y", 1);
                                     });
        });
    }

    // Declared first and therefore destroyed last, after the members its handlers use. That is why
    // the destructor body has to stop it explicitly.
    TestSupport::LoopbackServer server;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> events;
};

// Fixture for the loopback tests: a file server, a temporary folder with the cache deep inside it,
// and helpers that build tasks and step frames until the downloader has finished.
class DownLoadTest : public TestSupport::SceneFixture {
protected:
    void SetUp() override {
        // A failed assertion here ends SetUp, and the test body is not run, so a missing server
        // shows as one clear message instead of many failed downloads.
        ASSERT_TRUE(server.Running()) << "loopback server did not start";
        // The loopback counts as a connection here, whatever the machine's interfaces.
        Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Nested three deep so that a target which climbs out still lands in the temporary folder,
        // where a listing can find it: cache/../../x.mp4 is a/x.mp4.
        cache = dir.path() / "a" / "b" / "cache";
        Game::GameContext::Current().promotionCacheFolder = cache;
        fs::create_directories(cache);
        fs::create_directories(outside);
    }
    void TearDown() override {
        // Transfers are aborted and then given up to five seconds to finish while the server and
        // the temporary folder still exist; both are destroyed after TearDown. The reachability
        // override is global, so it is removed for the next test.
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::Network::SetReachabilityOverride(std::nullopt);
    }

    // Steps frames and the web requests, as the frame loop does, until `done` holds.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        return TestSupport::RunFramesUntil(scene, done, seconds);
    }
    // Runs until the downloader is idle with nothing waiting.
    bool RunUntilIdle(double seconds = 10) {
        // Both conditions are needed. The last task is no longer counted as waiting while it runs,
        // and without a network the downloader is idle with tasks still waiting.
        return RunUntil([] { return !DownLoad::Instance()->IsDownloading() && DownLoad::Instance()->WaitingCount() == 0; },
                        seconds);
    }

    // A task whose callbacks note "complete <name>" / "failed <name>" on the server's list.
    DownloadTask Task(const std::string& name, const fs::path& file, const std::string& url, std::string md5 = "") {
        // The name is captured by value because the callbacks run frames later, when the argument
        // is gone.
        return DownloadTask(
            file, url, std::move(md5), [this, name](const DownloadTask&) { server.Note("complete " + name); },
            [this, name](const DownloadTask&) { server.Note("failed " + name); });
    }
    // Ties three things to one name: the served entry, the URL /file/<name> and the target
    // <name>.png in the cache. The name must fit the route's pattern of lower-case letters, digits
    // and underscores.
    DownloadTask FileTask(const std::string& name, std::string md5 = "") {
        return Task(name, cache / (name + ".png"), server.Url("/file/" + name), std::move(md5));
    }

    FileServer server;
    TempDir dir{"inkbloom-download"};
    fs::path cache;
    // Initialised from dir, so it has to be declared after it. It lies beside the "a" folder,
    // outside the cache but inside the temporary folder.
    fs::path outside = dir.path() / "outside";
};

TEST_F(DownLoadTest, InstanceIsOneDownLoadManagerKeptOverSceneChanges) {
    DownLoad* first = DownLoad::Instance();
    EXPECT_EQ(DownLoad::Instance(), first);
    // The singleton lives on a scene object found by this name; the destruction test relies on the
    // same name to see that it has gone.
    Engine::GameObject* holder = scene.Find("DownLoadManager");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(first->gameObject(), holder);
    EXPECT_TRUE(holder->SurvivesSceneChange());
    EXPECT_FALSE(first->IsDownloading());
}

TEST_F(DownLoadTest, DownloadsRunOneAtATimeInTheOrderAsked) {
    server.Serve("slow_a", "first file");
    server.Serve("slow_b", "second file");
    server.Serve("c", "third file");
    DownLoad* downloader = DownLoad::Instance();
    downloader->AddDownLoadTask(FileTask("slow_a"));
    downloader->AddDownLoadTask(FileTask("slow_b"));
    downloader->AddDownLoadTask(FileTask("c"));
    EXPECT_TRUE(downloader->IsDownloading());
    // The first task starts inside AddDownLoadTask and is no longer waiting, so three additions
    // leave two in the queue.
    EXPECT_EQ(downloader->WaitingCount(), 2u);
    ASSERT_NE(downloader->CurrentRequest(), nullptr);
    EXPECT_EQ(downloader->CurrentRequest()->Timeout(), DownLoad::timeoutSeconds);
    EXPECT_EQ(DownLoad::timeoutSeconds, 600);

    ASSERT_TRUE(RunUntilIdle());
    // Each "complete" comes before the next "request", so a task's callback has run before the
    // following transfer begins.
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/slow_a", "complete slow_a",
                                                         "request /file/slow_b", "complete slow_b", "request /file/c",
                                                         "complete c"}));
    EXPECT_EQ(ReadFile(cache / "slow_a.png"), "first file");
    EXPECT_EQ(ReadFile(cache / "slow_b.png"), "second file");
    EXPECT_EQ(ReadFile(cache / "c.png"), "third file");
    // The request pointer is cleared once the queue is done, so callers must check it for null
    // before use.
    EXPECT_EQ(downloader->CurrentRequest(), nullptr);
}

TEST_F(DownLoadTest, ATaskAddedByACallbackWaitsItsTurn) {
    server.Serve("slow_a", "a");
    server.Serve("b", "b");
    server.Serve("c", "c");
    DownLoad* downloader = DownLoad::Instance();
    // Built by hand because this callback does more than note an event. No failure callback is
    // given, so a failed download would show up as a missing entry in the event list.
    downloader->AddDownLoadTask(DownloadTask(cache / "slow_a.png", server.Url("/file/slow_a"), "",
                                             [this, downloader](const DownloadTask&) {
                                                 server.Note("complete slow_a");
                                                 // Added from inside a callback while "b" is already
                                                 // waiting. It must join the end of the queue, which
                                                 // gives the order a, b, c, and not start at once.
                                                 downloader->AddDownLoadTask(FileTask("c"));
                                             }));
    downloader->AddDownLoadTask(FileTask("b"));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/slow_a", "complete slow_a", "request /file/b",
                                                         "complete b", "request /file/c", "complete c"}));
}

TEST_F(DownLoadTest, AFileWithTheExpectedMd5IsKeptWithoutARequestOrACallback) {
    WriteFile(cache / "kept.png", "abc");
    // Different from the cached text, so a needless download would also change the file and fail
    // the last check.
    server.Serve("kept", "other content");
    server.Serve("next", "next file");
    DownLoad* downloader = DownLoad::Instance();
    // This is the MD5 of "abc", the text written above. The tests below reuse it as a hash that
    // their own files don't have.
    downloader->AddDownLoadTask(FileTask("kept", "900150983cd24fb0d6963f7d28e17f72"));
    downloader->AddDownLoadTask(FileTask("next"));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/next", "complete next"}))
        << "no request and no callback for the kept file; the queue went on";
    EXPECT_EQ(ReadFile(cache / "kept.png"), "abc");
}

// A case name and the md5 given with the task. The name becomes the suffix of the test's name, so
// it may hold only letters, digits and underscores.
struct RefetchCase {
    const char* name;
    const char* md5;
};

class DownLoadRefetchTest : public DownLoadTest, public ::testing::WithParamInterface<RefetchCase> {};

TEST_P(DownLoadRefetchTest, AnyOtherCopyIsDeletedAndFetchedAgain) {
    WriteFile(cache / "stale.png", "old picture");
    server.Serve("stale", "new picture");
    DownLoad::Instance()->AddDownLoadTask(FileTask("stale", GetParam().md5));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/stale", "complete stale"}));
    EXPECT_EQ(ReadFile(cache / "stale.png"), "new picture");
    // On success the partial file must have become the target, with nothing left under the ".part"
    // name.
    EXPECT_FALSE(fs::exists(PartOf(cache / "stale.png")));
}

// In each case the md5 must fail to match the cached "old picture", so the old copy goes and the
// new one is fetched.
INSTANTIATE_TEST_SUITE_P(
    Copies, DownLoadRefetchTest,
    ::testing::Values(RefetchCase{"OtherMd5", "900150983cd24fb0d6963f7d28e17f72"},
                      // The hash never equals "": no check wanted means always fetched.
                      RefetchCase{"NoMd5", ""},
                      // The hash is compared exactly, as the lower-case text it is.
                      RefetchCase{"UpperCaseOfTheRealMd5", "73E3F4537D541A53302663162A1FD5EC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownLoadTest, TheDownloadedFileIsNotHashedAfterwards) {
    server.Serve("fresh", "whatever the server sends");
    // The served text doesn't have this hash, and the download still completes. The md5 only
    // decides whether an existing copy is kept; it says nothing about what arrives.
    DownLoad::Instance()->AddDownLoadTask(FileTask("fresh", "900150983cd24fb0d6963f7d28e17f72"));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/fresh", "complete fresh"}));
    EXPECT_EQ(ReadFile(cache / "fresh.png"), "whatever the server sends");
}

struct FailureCase {
    const char* name;
    const char* path;
};

class DownLoadFailureTest : public DownLoadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownLoadFailureTest, TheFailureCallbackRunsNoFileIsLeftAndTheQueueGoesOn) {
    const fs::path target = cache / "broken.png";
    // The text doesn't match the md5 given below, so the old copy is out of date and is removed
    // before the request is sent.
    WriteFile(target, "an outdated copy");
    server.Serve("next", "next file");
    std::vector<std::string> failedUrls;
    DownLoad* downloader = DownLoad::Instance();
    downloader->AddDownLoadTask(DownloadTask(
        target, server.Url(GetParam().path), "900150983cd24fb0d6963f7d28e17f72",
        [this](const DownloadTask&) { server.Note("complete broken"); },
        [&, this](const DownloadTask& task) {
            server.Note("failed broken");
            failedUrls.push_back(task.Url);
            // The callback gets the task with its original target and URL, so one handler can tell
            // which download failed.
            EXPECT_EQ(task.FilePath, target);
        }));
    downloader->AddDownLoadTask(FileTask("next"));
    ASSERT_TRUE(RunUntilIdle(20));
    // The failure is reported before the next request goes out, and one failed task doesn't hold
    // up the queue.
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request " + std::string(GetParam().path), "failed broken",
                                                         "request /file/next", "complete next"}));
    EXPECT_EQ(failedUrls, std::vector<std::string>{server.Url(GetParam().path)});
    EXPECT_FALSE(fs::exists(target)) << "the outdated copy was deleted before the attempt";
    EXPECT_FALSE(fs::exists(PartOf(target)));
    EXPECT_EQ(Listing(cache), (std::set<std::string>{"next.png"}));
}

INSTANTIATE_TEST_SUITE_P(Failures, DownLoadFailureTest,
                         ::testing::Values(FailureCase{"NotFound", "/status/404"},
                                           FailureCase{"ServerError", "/status/500"},
                                           FailureCase{"MissingFile", "/file/nothing_here"},
                                           FailureCase{"DroppedConnection", "/drop"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownLoadTest, AnAbortedDownloadFailsAndRemovesItsPartialFile) {
    const fs::path target = cache / "video.mp4";
    DownLoad* downloader = DownLoad::Instance();
    downloader->AddDownLoadTask(Task("video", target, server.Url("/stall")));
    // Waits until a partial file exists and bytes have arrived. An abort before that point would
    // leave nothing to clean up, and the test would prove nothing. CurrentRequest can be null, so
    // it is checked before it is used.
    ASSERT_TRUE(RunUntil([&] {
        return fs::exists(PartOf(target)) && downloader->CurrentRequest() &&
               downloader->CurrentRequest()->DownloadedBytes() > 0;
    }));
    Engine::WebRequestManager::Instance().AbortAll();
    // The abort is only noticed while frames and requests are stepped, so the failure callback and
    // the cleanup are checked after this.
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /stall", "failed video"}));
    EXPECT_FALSE(fs::exists(PartOf(target)));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownLoadTest, DestroyingTheDownloaderAbortsItsTransferAndLeavesNoPartialFile) {
    const fs::path target = cache / "video.mp4";
    DownLoad* downloader = DownLoad::Instance();
    downloader->AddDownLoadTask(Task("video", target, server.Url("/stall")));
    // Not served on purpose: if the queue went on after the downloader was destroyed, this request
    // would appear in the event list.
    downloader->AddDownLoadTask(FileTask("never"));
    ASSERT_TRUE(RunUntil([&] {
        return fs::exists(PartOf(target)) && downloader->CurrentRequest() &&
               downloader->CurrentRequest()->DownloadedBytes() > 0;
    }));
    Engine::Destroy(downloader->gameObject());
    // The object is checked after one more frame, since Destroy is not expected to have taken
    // effect by the time it returns.
    StepFrames(1);
    EXPECT_EQ(scene.Find("DownLoadManager"), nullptr);
    EXPECT_FALSE(fs::exists(PartOf(target)));
    EXPECT_FALSE(fs::exists(target));
    // Ten more frames with polling give a late completion of the aborted request the chance to
    // call back or start the next task.
    for (int i = 0; i < 10; ++i) {
        StepFrames(1);
        Engine::WebRequestManager::Instance().Poll();
    }
    EXPECT_EQ(server.Events(), std::vector<std::string>{"request /stall"}) << "no callback, no next task";
}

TEST_F(DownLoadTest, SwitchingTheDownloaderOffGivesUpItsTransferAndOnAgainGoesOn) {
    const fs::path target = cache / "video.mp4";
    server.Serve("next", "next file");
    DownLoad* downloader = DownLoad::Instance();
    downloader->AddDownLoadTask(Task("video", target, server.Url("/stall")));
    downloader->AddDownLoadTask(FileTask("next"));
    ASSERT_TRUE(RunUntil([&] { return fs::exists(PartOf(target)); }));
    downloader->gameObject()->SetActive(false);
    // No frame is stepped in between: switching the object off must itself abort the transfer and
    // remove the partial file.
    EXPECT_FALSE(fs::exists(PartOf(target)));
    EXPECT_FALSE(downloader->IsDownloading()) << "not stuck as busy with a routine that died";
    // Switching it on again takes up the waiting task by itself, without another AddDownLoadTask.
    downloader->gameObject()->SetActive(true);
    ASSERT_TRUE(RunUntilIdle());
    // The interrupted task gets neither callback and isn't tried again; only the task behind it
    // runs.
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /stall", "request /file/next", "complete next"}));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownLoadTest, WithoutANetworkTheNextTaskWaitsForTheNextAddition) {
    server.Serve("a", "a");
    server.Serve("b", "b");
    server.Serve("c", "c");
    Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::NotReachable);
    DownLoad* downloader = DownLoad::Instance();
    downloader->AddDownLoadTask(FileTask("a"));
    downloader->AddDownLoadTask(FileTask("b"));
    // RunUntilIdle can't be used here, because it also waits for an empty queue and "b" is meant
    // to stay in it.
    ASSERT_TRUE(RunUntil([&] { return !downloader->IsDownloading(); }));
    for (int i = 0; i < 30; ++i) {
        StepFrames(1);
        Engine::WebRequestManager::Instance().Poll();
    }
    // The first task ran although the network was already reported as unreachable: the check
    // governs going on to the next task, not starting the first.
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/a", "complete a"}));
    EXPECT_EQ(downloader->WaitingCount(), 1u);

    Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    // The addition restarts the queue from its front, so "b", which had been waiting, runs before
    // the new "c".
    downloader->AddDownLoadTask(FileTask("c"));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/a", "complete a", "request /file/b",
                                                         "complete b", "request /file/c", "complete c"}));
}

TEST_F(DownLoadTest, ASubFolderOfTheCacheIsMadeOnFirstUse) {
    server.Serve("box", "closed box");
    // SetUp makes the cache folder but not "entry", so the downloader has to create it before it
    // writes.
    const fs::path target = cache / "entry" / "closed_box.png";
    DownLoad::Instance()->AddDownLoadTask(Task("box", target, server.Url("/file/box")));
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/box", "complete box"}));
    EXPECT_EQ(ReadFile(target), "closed box");
}

TEST_F(DownLoadTest, OnlyHttpAndHttpsAreFetched) {
    const fs::path target = cache / "kept.png";
    WriteFile(target, "an outdated copy");
    for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "gopher://127.0.0.1/", "//127.0.0.1/x",
                                  "javascript:alert(1)", ""}) {
        DownLoad::Instance()->AddDownLoadTask(Task("bad", target, url));
    }
    ASSERT_TRUE(RunUntilIdle());
    // Unlike an unsafe target, a refused address does report a failure: one callback for each of
    // the six tasks.
    EXPECT_EQ(server.Events(), std::vector<std::string>(6, "failed bad"));
    // The address is checked before the outdated copy is removed. In the failure tests above,
    // where a request is sent, the old copy is deleted first.
    EXPECT_EQ(ReadFile(target), "an outdated copy") << "nothing is deleted for an address never fetched";
    EXPECT_EQ(Listing(cache), (std::set<std::string>{"kept.png"}));
}

// Targets that would leave the cache folder: each is dropped with one warning, without a
// request or a callback, nothing outside changes, and the queue goes on.
struct UnsafeCase {
    const char* name;
    // A function and not a path, because the cases are created before the fixture has made its
    // temporary folder.
    std::function<fs::path(const fs::path& cache, const fs::path& outside)> target;
};

// Lets GoogleTest print the case by its name; it can't show the contents of a std::function in a
// useful way.
void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }

class DownLoadUnsafeTargetTest : public DownLoadTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(DownLoadUnsafeTargetTest, NothingIsFetchedWrittenOrDeletedOutsideTheCache) {
    // All the links and victims are set up for every case, so each target meets the same
    // surroundings and damage to a neighbour is noticed too.
    WriteFile(outside / "victim.png", "victim");
    WriteFile(outside / "victim.part", "victim part");
    fs::create_directory_symlink(outside, cache / "linked");
    fs::create_symlink(outside / "victim.png", cache / "link.png");
    // Here the target video.mp4 is a plain unused name and only its partial file is a link.
    // Checking the target alone would miss it, and the download would write through the link.
    fs::create_symlink(outside / "victim.part", cache / "video.mp4.part");
    WriteFile(cache / "own.png", "own picture");
    // Points to another file inside the cache, so it can only be refused for being a link and not
    // for leading outside.
    fs::create_symlink(cache / "own.png", cache / "alias.png");
    // Taken after the setup and over the whole temporary folder, the cache included, in spite of
    // the variable's name.
    const auto outsideBefore = Listing(dir.path());
    server.Serve("evil", "overwritten");
    server.Serve("next", "next file");

    const fs::path target = GetParam().target(cache, outside);
    TestSupport::LogCatcher log;
    DownLoad::Instance()->AddDownLoadTask(Task("evil", target, server.Url("/file/evil")));
    DownLoad::Instance()->AddDownLoadTask(FileTask("next"));
    ASSERT_TRUE(RunUntilIdle());

    EXPECT_EQ(server.Events(), (std::vector<std::string>{"request /file/next", "complete next"}));
    int refusals = 0;
    for (const auto& line : log.Lines()) {
        // The comparison adds 1 for each matching line. Exactly one is expected: the refused task
        // warns once and the ordinary one after it not at all.
        refusals += line.find("outside the cache folder or behind a link was refused") != std::string::npos;
        EXPECT_EQ(line.find(target.string()), std::string::npos) << "the name is not echoed: " << line;
    }
    EXPECT_EQ(refusals, 1);
    // The one change allowed in the whole tree is the file of the ordinary task, given relative to
    // the temporary folder.
    auto expected = outsideBefore;
    expected.insert("a/b/cache/next.png");
    EXPECT_EQ(Listing(dir.path()), expected);
    EXPECT_EQ(ReadFile(outside / "victim.png"), "victim");
    EXPECT_EQ(ReadFile(outside / "victim.part"), "victim part");
    EXPECT_EQ(ReadFile(cache / "own.png"), "own picture");
    EXPECT_TRUE(fs::is_symlink(cache / "alias.png"));
}

// DotDotBackIn resolves to cache/x.png, which is inside, and is refused all the same: a ".." in
// the path is enough. AbsoluteOutside names a file that doesn't exist, so the place alone has to
// be the reason.
INSTANTIATE_TEST_SUITE_P(
    Targets, DownLoadUnsafeTargetTest,
    ::testing::Values(
        // A list entry whose md5 is "../../x", pasted into a file name by a careless caller.
        UnsafeCase{"Md5DotDot", [](const fs::path& cache, const fs::path&) { return cache / "../../x.mp4"; }},
        UnsafeCase{"DotDotBackIn", [](const fs::path& cache, const fs::path&) { return cache / ".." / "cache" / "x.png"; }},
        UnsafeCase{"AbsoluteOutside", [](const fs::path&, const fs::path& outside) { return outside / "new.png"; }},
        UnsafeCase{"Relative", [](const fs::path&, const fs::path&) { return fs::path("x.png"); }},
        UnsafeCase{"TheCacheItself", [](const fs::path& cache, const fs::path&) { return cache; }},
        UnsafeCase{"LinkedFolder", [](const fs::path& cache, const fs::path&) { return cache / "linked" / "victim.png"; }},
        UnsafeCase{"LinkedFile", [](const fs::path& cache, const fs::path&) { return cache / "link.png"; }},
        // Even a link that stays inside: a cache file is never written through a link.
        UnsafeCase{"LinkInsideTheCache", [](const fs::path& cache, const fs::path&) { return cache / "alias.png"; }},
        UnsafeCase{"LinkedPartialFile", [](const fs::path& cache, const fs::path&) { return cache / "video.mp4"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownLoadTest, ALinkedFileWithTheExpectedMd5IsNotReadThrough) {
    // The hash of the file behind the link would match; it must not count as cached.
    WriteFile(outside / "secret.png", "abc");
    fs::create_symlink(outside / "secret.png", cache / "kept.png");
    TestSupport::LogCatcher log;
    DownLoad::Instance()->AddDownLoadTask(FileTask("kept", "900150983cd24fb0d6963f7d28e17f72"));
    ASSERT_TRUE(RunUntilIdle());
    // A file accepted as cached would leave the event list empty as well, so the log line checked
    // next is what tells a refusal from a cache hit.
    EXPECT_TRUE(server.Events().empty());
    EXPECT_TRUE(log.Contains("outside the cache folder or behind a link was refused")) << "refused, not taken as cached";
    EXPECT_TRUE(fs::is_symlink(cache / "kept.png"));
    EXPECT_EQ(ReadFile(outside / "secret.png"), "abc");
}

}  // namespace

#else

// Stands in for the loopback tests when they are compiled out. It fails on purpose, so a build
// without the package can't pass with those tests silently absent.
TEST(DownLoadLoopbackTest, NeedsTheCppHttplibPackage) {
    FAIL() << "game_tests is built without the cpp-httplib package's flags and library (pkg-config cpp-httplib)";
}

#endif
