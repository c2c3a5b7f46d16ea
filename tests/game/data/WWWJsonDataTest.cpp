// The remote-settings fetch against a real HTTP server on loopback: a good document,
// one array only, broken pairs, error statuses, malformed and mistyped documents, no
// address at all, and the start-up step that creates the fetcher.
#include "game/data/WWWJsonData.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/net/WebRequestManager.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/data/DataStartup.h"
#include "game/data/JsonData.h"
#include "support/SceneFixture.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "support/LoopbackServer.h"
#endif

namespace {

using namespace Game;

// The pacing a test expects when a document changes nothing. There is one more time than there are
// points, here three for two, and the cases below hold to that count: a pair passes when its times
// outnumber its points by exactly one.
const std::vector<int> kBuiltInPoints = {5, 10};
const std::vector<int> kBuiltInTimes = {1, 3, 2};

// ---------------------------------------------------------------------------------------
// Applying a document, without the network.

struct ApplyCase {
    // Becomes the suffix of the test's name through the lambda at the end of the instantiation, so
    // names must differ and keep to letters, digits and underscores.
    const char* name;
    const char* document;
    std::vector<int> points;
    std::vector<int> times;
    // What Apply returns, which is not the same as whether the values changed: the Neither case
    // returns true although both lists stay as they were.
    bool replaced;
};

class ApplyTest : public ::testing::TestWithParam<ApplyCase> {};

// Parse and Apply are called directly, so neither a scene nor the web request manager takes part.
// The two lists are compared after a refusal as well, because a false result must not leave one
// half of the pair replaced.
TEST_P(ApplyTest, DocumentReplacesThePacingOnlyAsAConsistentPair) {
    const auto& c = GetParam();
    EXPECT_EQ(WWWJsonData::Apply(JsonData::Parse(c.document)), c.replaced);
    EXPECT_EQ(GameConfigs::GameLevelPoints(), c.points);
    EXPECT_EQ(GameConfigs::GameTimesInteral(), c.times);
}

// A list missing from the document is judged together with the built-in one. OnlyPoints gives two
// points, which fit the three built-in times, while OnlyPointsTooMany gives three points, which
// would need four times, and is refused. EmptyPoints shows that an empty list is a value and not a
// missing one: no points and one time still differ by one.
INSTANTIATE_TEST_SUITE_P(
    Documents, ApplyTest,
    ::testing::Values(
        ApplyCase{"Both", R"({"GameLevelPoints":[3,6,9],"GameTimesInteral":[2,4,6,8]})", {3, 6, 9}, {2, 4, 6, 8}, true},
        ApplyCase{"OnlyPoints", R"({"GameLevelPoints":[4,8]})", {4, 8}, kBuiltInTimes, true},
        ApplyCase{"OnlyTimes", R"({"GameTimesInteral":[7,7,7]})", kBuiltInPoints, {7, 7, 7}, true},
        ApplyCase{"Neither", R"({"other":1})", kBuiltInPoints, kBuiltInTimes, true},
        ApplyCase{"BrokenPair", R"({"GameLevelPoints":[4,8,12],"GameTimesInteral":[1,2]})", kBuiltInPoints,
                  kBuiltInTimes, false},
        ApplyCase{"OnlyPointsTooMany", R"({"GameLevelPoints":[4,8,12]})", kBuiltInPoints, kBuiltInTimes, false},
        ApplyCase{"EmptyPoints", R"({"GameLevelPoints":[],"GameTimesInteral":[9]})", {}, {9}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonDataParse, RefusesWhatIsNotTheDocument) {
    // One defect per text: cut short, empty, an array at the root, a string in place of the array,
    // a fraction, a string among the numbers, 3000000000 above the int limit of 2147483647, and a
    // null element.
    for (const char* text : {R"({"GameLevelPoints":[1,2)", "", "[5,10]", R"({"GameLevelPoints":"5,10"})",
                             R"({"GameLevelPoints":[5,1.5]})", R"({"GameTimesInteral":[1,"3",2]})",
                             R"({"GameLevelPoints":[5,3000000000]})", R"({"GameLevelPoints":[null]})"}) {
        EXPECT_THROW(JsonData::Parse(text), JsonDataError) << text;
    }
    // Hostile documents: the error says which member and what kind, never the value, and
    // nothing deep is built or printed (the message of a nested value used to print it
    // whole, and 100000 levels of it overflowed the stack).
    const std::string deep = "{\"GameLevelPoints\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Several of these texts carry the word mallory as a marker, so the loop can tell whether part
    // of the document leaked into the message.
    const struct {
        // A std::string and not a literal, because the deep text is built at run time.
        std::string text;
        const char* says;
    } hostile[] = {
        {deep, "nested deeper than 1 level"},
        {R"({"GameLevelPoints":[[5]]})", "nested deeper than 1 level"},
        {R"({"GameLevelPoints":[5,1e999]})", "a number out of range"},
        {R"({"GameLevelPoints":[5,{"mallory":1}]})", "nested deeper than 1 level"},
        {R"({"GameLevelPoints":[5,true],"mallory":0})", "\"GameLevelPoints\" holds true or false, not a whole number"},
        {R"({"GameTimesInteral":[1,"mallory"]})", "\"GameTimesInteral\" holds a string, not a whole number"},
        {R"({"GameLevelPoints":[mallory]})", "malformed JSON at byte 21"},
    };
    for (const auto& c : hostile) {
        try {
            (void)JsonData::Parse(c.text);
            // The text is cut for the report because the deep document is 200020 characters long.
            ADD_FAILURE() << "accepted " << c.text.substr(0, 40);
        } catch (const JsonDataError& e) {
            const std::string message = e.what();
            // The position in "byte 21" counts from 1: the member name with its braces, quotes and
            // colon takes 19 bytes, the bracket is the 20th, and the first bad letter is the 21st.
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(message.find("mallory"), std::string::npos) << message;
            // A bound on the length catches leaks the marker cannot, such as a message that
            // repeats the brackets of the deep document.
            EXPECT_LT(message.size(), 120u) << message.substr(0, 200);
        }
    }
    // Zero, a negative number and the largest int all pass, so Parse limits the elements to the
    // range of int and does not judge whether they make sense as pacing.
    const auto data = JsonData::Parse(R"({"GameLevelPoints":[-1,0,2147483647]})");
    EXPECT_EQ(data.GameLevelPoints, (std::vector<int>{-1, 0, 2147483647}));
    // A missing member stays without a value, which is how Apply can tell it from an empty list.
    EXPECT_FALSE(data.GameTimesInteral.has_value());
}

// ---------------------------------------------------------------------------------------
// The fetch in the scene.

class RemoteSettingsTest : public TestSupport::SceneFixture {
protected:
    // Runs before the base fixture's destructor, so requests are aborted and waited for while the
    // scene still exists. The manager and the settings are shared by the whole process, so an
    // address left here would reach the next test.
    ~RemoteSettingsTest() override {
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::Settings::Clear();
    }

    // Steps frames (and the web requests, as the frame loop does) until the fetch ends.
    bool RunUntilFinished(WWWJsonData* fetcher, double seconds = 10) {
        // The limit is real time, not the simulated time of the steps, because the answer comes
        // from a real socket. The steady clock keeps a change of the system time from stretching
        // or cutting the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            scene.Step(1.0f / 60.0f);
            // The scene step alone does not drive the requests, so without this call the fetch
            // would run into the deadline.
            Engine::WebRequestManager::Instance().Poll();
            if (fetcher->IsFinished()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A timeout is reported to the caller and not failed here. The tests assert on the result,
        // since their later checks mean nothing for an unfinished fetch.
        return false;
    }

    // The fetch begins with the first scene step and not here, so the address in the settings has
    // to be set before the frames run.
    WWWJsonData* MakeFetcher() { return scene.CreateGameObject("WWW")->AddComponent<WWWJsonData>(); }

    TestSupport::LogCatcher log;
};

TEST_F(RemoteSettingsTest, WithoutAnAddressOneLineIsLoggedAndNothingChanges) {
    Engine::Settings::Set(WWWJsonData::SettingsKey, "");
    WWWJsonData* fetcher = MakeFetcher();
    ASSERT_TRUE(RunUntilFinished(fetcher, 2));
    // The fetcher finished without leaving a request behind.
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u);
    int lines = 0;
    // Adds one for a line that holds the name, however often the name occurs in it, so the sum
    // counts lines.
    for (const auto& line : log.Lines()) lines += line.find("WWWJsonData") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(log.Contains("no remote-settings address"));
    EXPECT_EQ(GameConfigs::GameLevelPoints(), kBuiltInPoints);
    EXPECT_EQ(GameConfigs::GameTimesInteral(), kBuiltInTimes);
}

TEST_F(RemoteSettingsTest, StartUpStepCreatesTheFetcherOneFrameAfterTheAppStarts) {
    InstallDataStartup();
    // Cleared after InstallDataStartup, so that a step this call may have put there does not run
    // either.
    GameApp::Steps().registerDataModules = nullptr;  // not under test here
    scene.CreateGameObject("GameApp")->AddComponent<GameApp>();
    // Adding the component must not create the fetcher at once. The three frames that follow leave
    // some slack beyond the one frame in the test's name.
    EXPECT_EQ(scene.Find("WWW"), nullptr);
    StepFrames(3);
    Engine::GameObject* www = scene.Find("WWW");
    ASSERT_NE(www, nullptr);
    ASSERT_NE(www->GetComponent<WWWJsonData>(), nullptr);
}

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

// Serves fixed documents on loopback and counts the requests that reach a handler. A path without
// a handler, such as /missing, is left to the library's own 404 answer and does not count.
class SettingsServer {
public:
    SettingsServer() {
        auto serve = [this](const char* path, int status, std::string body) {
            // The handler outlives this call, so it keeps its own copies of the status and the
            // body. It holds this for the counter, which is why the object must stay in place
            // while the server runs.
            server.Get(path, [this, status, body](const httplib::Request&, httplib::Response& res) {
                // Handlers run on the server's threads while the test reads the counter on its
                // own, hence the atomic.
                ++hits;
                res.status = status;
                res.set_content(body, "application/json");
            });
        };
        serve("/good", 200, R"({"GameLevelPoints":[3,6,9],"GameTimesInteral":[2,4,6,8]})");
        serve("/points-only", 200, R"({"GameLevelPoints":[4,8]})");
        serve("/broken", 200, R"({"GameLevelPoints":[4,8,12],"GameTimesInteral":[1,2]})");
        serve("/malformed", 200, R"({"GameLevelPoints":[4,8)");
        serve("/mistyped", 200, R"({"GameLevelPoints":"4,8"})");
        // The body is a consistent pair, one point and two times, so it would be applied if the
        // status were ignored.
        serve("/server-error", 500, R"({"GameLevelPoints":[1],"GameTimesInteral":[1,2]})");
        // What someone on the path of a plain-http address could send.
        serve("/deep", 200, "{\"GameLevelPoints\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
        // Two points and three times would fit together, which leaves the oversized number as the
        // one reason to refuse the document.
        serve("/overflow", 200, R"({"GameLevelPoints":[4,1e999],"GameTimesInteral":[1,2,3]})");
        // Started after the routes are in place, so no request can meet a half-filled table.
        server.Start();
    }
    ~SettingsServer() {
        server.Stop();
    }
    bool Running() const { return server.Running(); }
    std::string Url(const std::string& path) const { return server.Url(path); }

    // Declared before the server and so destroyed after it: a handler cannot count into a dead
    // member.
    std::atomic<int> hits{0};

private:
    TestSupport::LoopbackServer server;
};

struct FetchCase {
    const char* name;
    const char* path;
    std::vector<int> points;
    std::vector<int> times;
    const char* logged;  // a text of the info line, or nullptr when the fetch succeeds silently
};

// The server is a member of the derived fixture, so it stops before the base destructor aborts
// what is left of the requests.
class RemoteFetchTest : public RemoteSettingsTest, public ::testing::WithParamInterface<FetchCase> {
protected:
    SettingsServer server;
};

TEST_P(RemoteFetchTest, FetchAppliesOrKeepsThePacing) {
    ASSERT_TRUE(server.Running());
    const auto& c = GetParam();
    Engine::Settings::Set(WWWJsonData::SettingsKey, server.Url(c.path));
    WWWJsonData* fetcher = MakeFetcher();
    // Creating the component has not finished anything yet; the outcome must come from the frames
    // below.
    EXPECT_FALSE(fetcher->IsFinished());
    ASSERT_TRUE(RunUntilFinished(fetcher));
    // Exactly one hit also proves that an error status or an unreadable document is not retried.
    EXPECT_EQ(server.hits.load(), std::string(c.path) == "/missing" ? 0 : 1);
    EXPECT_EQ(GameConfigs::GameLevelPoints(), c.points);
    EXPECT_EQ(GameConfigs::GameTimesInteral(), c.times);
    if (c.logged) {
        EXPECT_TRUE(log.Contains(c.logged)) << "expected a line with: " << c.logged;
    } else {
        // Looks for the fetcher's name alone, so a line of its own with whatever wording fails the
        // test.
        EXPECT_FALSE(log.Contains("WWWJsonData")) << "a good document is applied quietly";
    }
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u) << "the request is released";
}

INSTANTIATE_TEST_SUITE_P(
    Server, RemoteFetchTest,
    ::testing::Values(
        FetchCase{"Good", "/good", {3, 6, 9}, {2, 4, 6, 8}, nullptr},
        FetchCase{"OnlyPoints", "/points-only", {4, 8}, kBuiltInTimes, nullptr},
        FetchCase{"BrokenPair", "/broken", kBuiltInPoints, kBuiltInTimes, "keeping the built-in pacing"},
        FetchCase{"NotFound", "/missing", kBuiltInPoints, kBuiltInTimes, "404"},
        FetchCase{"ServerError", "/server-error", kBuiltInPoints, kBuiltInTimes, "500"},
        FetchCase{"Malformed", "/malformed", kBuiltInPoints, kBuiltInTimes, "the remote settings cannot be read"},
        FetchCase{"Mistyped", "/mistyped", kBuiltInPoints, kBuiltInTimes, "\"GameLevelPoints\" is not an array"},
        FetchCase{"NestedAHundredThousandDeep", "/deep", kBuiltInPoints, kBuiltInTimes,
                  "the remote settings cannot be read: the document: nested deeper than 1 level"},
        FetchCase{"NumberOverflows", "/overflow", kBuiltInPoints, kBuiltInTimes,
                  "the remote settings cannot be read: the document: a number out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// Anyone on the path of a plain-http address could answer for the service: such an
// address is refused before any connection (loopback excepted, as for every test here).
TEST_F(RemoteSettingsTest, PlainHttpAddressOutsideLoopbackIsRefused) {
    // The example domain is reserved and belongs to no real service, so the test depends on no
    // outside host.
    Engine::Settings::Set(WWWJsonData::SettingsKey, "http://settings.inkbloom.example/remote.json");
    WWWJsonData* fetcher = MakeFetcher();
    ASSERT_TRUE(RunUntilFinished(fetcher, 5));
    EXPECT_TRUE(log.Contains("refused plain-http address for a service document: only https is allowed"));
    EXPECT_EQ(GameConfigs::GameLevelPoints(), kBuiltInPoints);
    EXPECT_EQ(GameConfigs::GameTimesInteral(), kBuiltInTimes);
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u);
}

TEST_F(RemoteSettingsTest, UnreachableServerKeepsTheBuiltInPacing) {
    // A bound socket that does not listen: the connection is refused at once.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    // Zeroed, so the port is 0 and bind lets the system pick a free one; getsockname then reads
    // back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Engine::Settings::Set(WWWJsonData::SettingsKey,
                          "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/settings.json");
    WWWJsonData* fetcher = MakeFetcher();
    // Kept in a variable so the socket is closed before the assertion can leave the test. Until
    // then the bound socket holds the port, and no other process can take it and answer.
    const bool finished = RunUntilFinished(fetcher);
    ::close(sock);
    ASSERT_TRUE(finished);
    EXPECT_EQ(GameConfigs::GameLevelPoints(), kBuiltInPoints);
    EXPECT_EQ(GameConfigs::GameTimesInteral(), kBuiltInTimes);
    // Only the prefix is checked, since the wording of a connection error is not fixed by this
    // test.
    EXPECT_TRUE(log.Contains("WWWJsonData: "));
}

TEST_F(RemoteSettingsTest, RemovingTheFetcherMidRequestAbortsIt) {
    SettingsServer server;
    ASSERT_TRUE(server.Running());
    Engine::Settings::Set(WWWJsonData::SettingsKey, server.Url("/good"));
    Engine::GameObject* www = scene.CreateGameObject("WWW");
    www->AddComponent<WWWJsonData>();
    // A single step and no Poll, so the request is still under way when its object is destroyed.
    scene.Step(1.0f / 60.0f);  // started and sent
    Engine::DestroyImmediate(www);
    // Gives a late answer the time to arrive and the next frames the chance to apply it. The good
    // document differs from the built-in points, so applying it would show.
    Engine::WebRequestManager::Instance().WaitAll(5);
    StepFrames(2);
    EXPECT_EQ(GameConfigs::GameLevelPoints(), kBuiltInPoints) << "nobody applied the answer";
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u);
}

#else

// Takes the place of the fetch tests when the library flag is missing. It fails instead of
// skipping, so a build without them cannot pass unnoticed.
TEST(RemoteFetchTest, NeedsTheCppHttplibPackage) {
    FAIL() << "game_tests is built without the cpp-httplib package's flags and library "
              "(PkgConfig::CPP_HTTPLIB in tests/CMakeLists.txt), so the loopback fetch tests did not build";
}

#endif

}  // namespace
