// The network clock against a real time server on loopback: the request and its answers
// (every accepted form, garbage, an empty body, error statuses, no answer in time, a
// closed port, no address), the single receiver slot, and GameServerTime's waiting and
// running states with its whole-second advance at 60 frames per second.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequestManager.h"
#include "game/services/GameServerTime.h"
#include "game/services/NetTime.h"
#include "support/SceneFixture.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "support/LoopbackServer.h"
#endif

namespace {

using Engine::DateTime;
using Engine::NetworkReachability;
using Game::GameServerTime;
using Game::NetTime;

// Runs the network clock through a chain of fixtures: the base one sets the shared engine state
// (settings, device time, reachability), the next feeds a clock by hand, and the later ones add an
// HTTP server on loopback. Answers travel from a server thread into the request manager, out
// through its Poll on the test thread to NetTime, and from there to a receiver or a
// GameServerTime. Nothing arrives unless frames are run, so tests wait by stepping frames until a
// condition holds. Settings and reachability have to be in place before the component that reads
// them is made.
constexpr float Frame = 1.0f / 60.0f;

// The result of FromParts is dereferenced unchecked, so pass real calendar dates here; impossible
// ones belong in the text a server answers.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

// Integer division drops the fraction of a second, which gives the same unit and rounding that
// CurTime is compared in.
std::int64_t SecondsOf(DateTime dt) { return dt.Ticks() / DateTime::TicksPerSecond; }

// The device clock the fallbacks must show: far from any date a server answers.
const DateTime kLocalNow = At(2031, 7, 14, 17, 45, 12);

// The state set here is process-wide, so the constructor puts it at known values for each test,
// whatever ran before. A derived fixture's members are built after this constructor and destroyed
// before this destructor runs.
class NetworkClockTest : public TestSupport::SceneFixture {
protected:
    NetworkClockTest() {
        Engine::Settings::Clear();
        DateTime::SetLocalNowOverride(kLocalNow);
        Engine::Network::SetReachabilityOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~NetworkClockTest() override {
        // Requests belong to a process-wide manager and could outlive the test that started them.
        // They are aborted first and then waited for, so that none is carried into the next test.
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::Settings::Clear();
        Engine::Network::SetReachabilityOverride(std::nullopt);
    }

    // One frame as the frame loop runs it: the web requests, then the scene.
    void Frame1() {
        Engine::WebRequestManager::Instance().Poll();
        scene.Step(Frame);
    }
    // Steps frames until the condition holds or `seconds` of wall time have passed.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        // The deadline is wall time because a real server thread has to answer. Scene time runs on
        // its own scale: each pass adds 1/60 s to it but sleeps for at least 1 ms, so 0.3 s of
        // waiting can be up to 300 frames, or 5 s for the scene.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            // Tested before the frame, so a condition that already holds costs no frame and the
            // caller sees the state just as it was when the condition came true.
            if (done()) return true;
            Frame1();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One last look, since the final frame may have met the condition just as the deadline
        // passed.
        return done();
    }

    // Every result a receiver got, in order.
    struct Receiver {
        std::vector<DateTime> results;
        NetTime::Receiver Callback() {
            // The callback holds a pointer to this Receiver, so the object must stay in place for
            // as long as a request may still report to it.
            return [this](NetTime::TimePar tp) { results.push_back(tp.dt); };
        }
    };

    TestSupport::LogCatcher log;
};

// ---------------------------------------------------------------------------------------
// Without a server.

TEST_F(NetworkClockTest, NetTimeReadsItsAddressAndTimeOutFromTheSettings) {
    // Both settings are written before Instance() is first called, because NetTime takes them over
    // when it is made.
    Engine::Settings::Set(NetTime::UrlKey, "http://127.0.0.1:9/time");
    Engine::Settings::Set(NetTime::TimeoutKey, 2.5);
    NetTime* netTime = NetTime::Instance();
    EXPECT_EQ(netTime->timeURL, "http://127.0.0.1:9/time");
    EXPECT_DOUBLE_EQ(netTime->timeoutSeconds, 2.5);
    EXPECT_TRUE(netTime->gameObject()->SurvivesSceneChange()) << "made on first use, kept for the run";
}

TEST_F(NetworkClockTest, TimeOutsOutsideTheRangeFallBackToTenSeconds) {
    // Negative, zero, far too large, and a number given as text: the string "7" is not converted
    // to 7 seconds but falls back like the rest.
    for (const nlohmann::json& value : {nlohmann::json(-5), nlohmann::json(0), nlohmann::json(1e9), nlohmann::json("7")}) {
        Engine::Settings::Clear();
        Engine::Settings::Set(NetTime::TimeoutKey, value);
        // Built by hand instead of through Instance(), so that each value meets a newly made
        // component that reads the settings afresh.
        Engine::GameObject* holder = scene.CreateGameObject("NetTime");
        auto* netTime = holder->AddComponent<NetTime>();
        EXPECT_DOUBLE_EQ(netTime->timeoutSeconds, 10.0) << value.dump();
        // Removed at once, so the next value does not find the previous component still in the
        // scene.
        Engine::DestroyImmediate(holder);
    }
}

TEST_F(NetworkClockTest, WithoutAnAddressNoRequestIsMadeAndTheLocalTimeIsReported) {
    Receiver receiver;
    // With no address the receiver is called inside GetNowTime itself: the result is checked below
    // before a single frame has run. Callers must therefore be ready for the callback before this
    // call returns.
    NetTime::Instance()->GetNowTime(receiver.Callback());
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u) << "nothing was sent";
    ASSERT_EQ(receiver.results.size(), 1u);
    EXPECT_EQ(receiver.results[0], kLocalNow);
    EXPECT_EQ(log.Count("NetTime: no time-service address (\"time.url\"); the clock starts from the device's time"),
              1);
    // Further frames would bring out a second, delayed report.
    StepFrames(5);
    EXPECT_EQ(receiver.results.size(), 1u) << "reported once";
}

TEST_F(NetworkClockTest, SplitTimeGivesTheParsedValueOrTheLocalTime) {
    Receiver receiver;
    NetTime* netTime = NetTime::Instance();
    // Setting the receiver directly lets SplitTime be fed text with no request behind it. The
    // receiver stays set after a report, which is why the three calls below all reach it.
    netTime->callBack = receiver.Callback();
    netTime->SplitTime("Fri, 25 Dec 2026 08:30:00 GMT\n");
    netTime->SplitTime("tomorrow, probably");
    netTime->SplitTime("");
    EXPECT_EQ(receiver.results, (std::vector<DateTime>{At(2026, 12, 25, 8, 30), kLocalNow, kLocalNow}));
    // Two lines for three calls: the unreadable text and the empty one each log once, the good
    // date logs nothing.
    EXPECT_EQ(log.Count("NetTime: the time service's answer is not a date; the clock starts from the device's time"),
              2);
    EXPECT_FALSE(log.Contains("tomorrow")) << "the answer itself is never logged";

    netTime->callBack = nullptr;
    netTime->SplitTime("2026-12-25");  // nobody to tell: nothing happens
    EXPECT_EQ(receiver.results.size(), 3u);
}

// ---------------------------------------------------------------------------------------
// GameServerTime's clock, fed by hand.

class ServerClockTest : public NetworkClockTest {
protected:
    // A clock that asks nobody: the device reports no connection.
    GameServerTime* MakeOfflineClock() {
        // Set before the component is added, so that the clock already finds no connection when it
        // starts and stays waiting until a test calls TimeCallback.
        Engine::Network::SetReachabilityOverride(NetworkReachability::NotReachable);
        auto* clock = scene.CreateGameObject("GameServerTime")->AddComponent<GameServerTime>();
        scene.Step(Frame);  // started
        return clock;
    }
};

// The clock moves on when at least a whole second has passed since its last mark. Sixty float
// steps of 1/60 s can add up to slightly less than 1, and then the advance comes one frame later,
// on the 61st.
TEST_F(ServerClockTest, AtSixtyFramesASecondTheClockStepsByOneEvery60Or61Frames) {
    GameServerTime* clock = MakeOfflineClock();
    EXPECT_FALSE(clock->isStartTimer);
    const DateTime start = At(2026, 12, 25, 8, 30, 0);
    clock->TimeCallback({start});
    ASSERT_TRUE(clock->isStartTimer);
    EXPECT_EQ(clock->CurTime(), SecondsOf(start));
    // The answer also sets the mark from which the next second is measured, so time spent waiting
    // for it is not counted.
    EXPECT_FLOAT_EQ(clock->realtimeSinceStartup, Engine::Time::realtimeSinceStartup);

    const float began = Engine::Time::realtimeSinceStartup;
    // Holds the real time of the previous advance, so each interval is measured from one advance
    // to the next and not from the start.
    float lastStep = began;
    std::int64_t last = clock->CurTime();
    int steps = 0;
    for (int frame = 0; frame < 60 * 600; ++frame) {  // ten minutes
        scene.Step(Frame);
        const std::int64_t now = clock->CurTime();
        if (now == last) continue;
        ASSERT_EQ(now - last, 1) << "one second at a time at frame " << frame;
        const float interval = Engine::Time::realtimeSinceStartup - lastStep;
        // The allowed interval runs from one second to one second and a frame, about 1.0167 s. The
        // extra 0.001 on both sides absorbs float rounding in the running time.
        EXPECT_GE(interval, 1.0f - 1e-3f) << "frame " << frame;
        EXPECT_LE(interval, 1.0f + Frame + 1e-3f) << "frame " << frame;
        lastStep = Engine::Time::realtimeSinceStartup;
        last = now;
        ++steps;
    }
    const float elapsed = Engine::Time::realtimeSinceStartup - began;
    // Over about 600 s the clock may make at most 600 steps. If every step came a full frame late,
    // 600 / (61/60) gives about 590, so a lag of up to ten seconds in ten minutes is accepted.
    EXPECT_LE(steps, static_cast<int>(elapsed)) << "never ahead of real time";
    EXPECT_GE(steps, static_cast<int>(elapsed / (1.0f + Frame))) << "at most one frame behind per second";
    EXPECT_EQ(clock->CurTime(), SecondsOf(start) + steps);
}

TEST_F(ServerClockTest, ALongFrameAdvancesByItsWholeSecondsAndDropsTheFraction) {
    GameServerTime* clock = MakeOfflineClock();
    clock->TimeCallback({At(2026, 12, 25, 8, 30, 0)});
    const std::int64_t start = clock->CurTime();
    scene.Step(0.5f);
    EXPECT_EQ(clock->CurTime(), start) << "half a second is no second yet";
    scene.Step(2.25f);  // 2.75 s since the answer, as after a short trip to the background
    // 0.5 + 2.25 = 2.75 s gives two whole seconds, and the mark moves to the present moment, not
    // to the 2 s point.
    EXPECT_EQ(clock->CurTime(), start + 2);
    scene.Step(0.5f);  // 3.25 s of real time, but the 0.75 s past the advance were dropped
    EXPECT_EQ(clock->CurTime(), start + 2);
    scene.Step(0.5f);
    // Counted from the mark at 2.75 s, the two half seconds make exactly one more, which again
    // leaves the mark at the present.
    EXPECT_EQ(clock->CurTime(), start + 3);
    scene.Step(3600.0f);  // an hour away
    // The whole hour is added in a single frame. In all 3603.75 s have passed since the answer and
    // the clock shows 3603, the difference being the 0.75 s dropped earlier.
    EXPECT_EQ(clock->CurTime(), start + 3 + 3600);
}

TEST_F(ServerClockTest, CurTimeCountsWholeSecondsFromYearOneAndDropsTheFraction) {
    GameServerTime* clock = MakeOfflineClock();
    // The last tick before the next second: rounding instead of truncating would show up as a
    // result one higher, ending in 201.
    const auto withFraction = *DateTime::FromParts(2026, 12, 25, 8, 30, 0, 9'999'999);
    clock->TimeCallback({withFraction});
    EXPECT_EQ(clock->CurTime(), 63'933'784'200LL);  // 2026-12-25 08:30:00 in seconds since 0001-01-01
    // A further answer replaces the time outright, even with an earlier one. 59 seconds into the
    // first day of year one gives 59, which fixes the zero point of the count.
    clock->TimeCallback({At(1, 1, 1, 0, 0, 59)});
    EXPECT_EQ(clock->CurTime(), 59);
}

TEST_F(ServerClockTest, WaitingClockDoesNotAdvance) {
    GameServerTime* clock = MakeOfflineClock();
    StepFrames(300);
    EXPECT_FALSE(clock->isStartTimer);
    // Zero is what CurTime gives before an answer, so isStartTimer is what tells a waiting clock
    // from a running one.
    EXPECT_EQ(clock->CurTime(), 0);
    // HasInstance looks without creating, whereas Instance() would make the very object whose
    // absence is checked.
    EXPECT_FALSE(NetTime::HasInstance()) << "no connection: nobody was asked";
}

// ---------------------------------------------------------------------------------------
// Against a loopback time server.

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

// Answers each path with a fixed status and body; "/hold" answers nothing until it is
// stopped or 5 s have passed; "/late" answers its body after holdMilliseconds.
class TimeServer {
public:
    TimeServer() {
        // One pattern takes every path, so requests for unknown paths are counted too. The handler
        // runs on the server's side while the test thread calls Serve and Hits, hence the mutex
        // around both maps.
        server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            {
                // The lock covers just the count and the copy of the answer. Holding it through
                // the waits below would block Serve, Hits and other requests while one answer is
                // delayed.
                std::lock_guard lock(mutex);
                // Counted on arrival, before the lookup and any delay, so requests that end in 404
                // or are given up by the client count as well.
                ++hits[req.path];
                // Uses find because operator[] would insert a default Answer with status 200 and
                // turn an unknown path into a success.
                const auto found = answers.find(req.path);
                if (found == answers.end()) {
                    res.status = 404;
                    return;
                }
                answer = found->second;
            }
            if (req.path == "/hold") {
                Wait(std::chrono::seconds(5));
                return;
            }
            if (answer.delayMs > 0) Wait(std::chrono::milliseconds(answer.delayMs));
            res.status = answer.status;
            res.set_content(answer.body, "text/plain");
        });
        // This entry exists so that "/hold" passes the lookup above; its date is not put in the
        // response, as the handler returns before set_content.
        Serve("/hold", 200, "Fri, 25 Dec 2026 08:30:00 GMT");
        server.Start();
    }
    ~TimeServer() {
        // Raised before Stop, so that handlers sleeping in Wait leave within about 5 ms instead of
        // sitting out their full time.
        stopping = true;
        // Stopped explicitly here, while the mutex and the maps still exist: server is the first
        // member, so its own destructor would run after theirs.
        server.Stop();
    }

    // May be called while the server is running; it replaces an earlier answer for the same path.
    // A delay in milliseconds holds back the answer, zero sends it at once.
    void Serve(const std::string& path, int status, std::string body, int delayMs = 0) {
        std::lock_guard lock(mutex);
        answers[path] = Answer{status, std::move(body), delayMs};
    }
    int Hits(const std::string& path) {
        std::lock_guard lock(mutex);
        // A path that was not asked for gets an entry of zero, which leaves the sum in AllHits
        // unchanged.
        return hits[path];
    }
    int AllHits() {
        std::lock_guard lock(mutex);
        int total = 0;
        for (const auto& [path, count] : hits) total += count;
        return total;
    }
    bool Running() const { return server.Running(); }
    std::string Url(const std::string& path) const { return server.Url(path); }

private:
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    void Wait(std::chrono::milliseconds time) {
        const auto deadline = std::chrono::steady_clock::now() + time;
        // Sleeps in short slices so that stopping is noticed soon after it is set.
        while (!stopping && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    TestSupport::LoopbackServer server;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::map<std::string, int> hits;
};

// A loopback port that nothing listens on: bound, so nobody else takes it meanwhile.
class ClosedPort {
public:
    // The port field of the zeroed address asks the system for a free port, and getsockname reads
    // back the one it chose. As listen is not called, connections to it are refused. If a step
    // fails, port stays 0, which the tests check before using it.
    ClosedPort() {
        sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (sock >= 0 && ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            socklen_t length = sizeof address;
            if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) port = ntohs(address.sin_port);
        }
    }
    ~ClosedPort() {
        // Closing gives the port back, so the object has to live until the test has finished with
        // the address.
        if (sock >= 0) ::close(sock);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/time"; }
    int port = 0;

private:
    int sock = -1;
};

// The server is a member here, so it is up before the test body begins and is stopped before the
// base fixture aborts leftover requests.
class TimeServerTest : public NetworkClockTest {
protected:
    TimeServer server;

    // A NetTime made on first use, pointed at the server's path.
    NetTime* NetTimeAt(const std::string& path) {
        // The settings count only for the first call in a test, when Instance() creates the
        // object. To change the address later, set timeURL on it, as several tests below do.
        Engine::Settings::Set(NetTime::UrlKey, server.Url(path));
        // Short enough that the "/hold" case times out quickly, well inside the 5 s for which the
        // server keeps silent.
        Engine::Settings::Set(NetTime::TimeoutKey, 0.4);
        return NetTime::Instance();
    }
    // Asks once and waits for the answer.
    std::optional<DateTime> AskOnce(NetTime* netTime) {
        Receiver receiver;
        netTime->GetNowTime(receiver.Callback());
        // An empty result means that no answer came within RunUntil's default of 10 s, which
        // callers assert on.
        if (!RunUntil([&] { return !receiver.results.empty(); })) return std::nullopt;
        // A few more frames give a duplicate report the chance to appear before the count is
        // checked.
        StepFrames(3);
        EXPECT_EQ(receiver.results.size(), 1u) << "one answer per request";
        EXPECT_EQ(netTime->PendingRequests(), 0u);
        return receiver.results.front();
    }
};

TEST_F(TimeServerTest, AGoodAnswerIsReportedOnceAndAsItStands) {
    ASSERT_TRUE(server.Running());
    server.Serve("/time", 200, "Fri, 25 Dec 2026 08:30:00 GMT\n");
    NetTime* netTime = NetTimeAt("/time");
    const auto result = AskOnce(netTime);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, At(2026, 12, 25, 8, 30, 0)) << "no time-zone conversion";
    EXPECT_EQ(server.Hits("/time"), 1);
    EXPECT_FALSE(log.Contains("NetTime:")) << "a good answer is taken quietly";
}

struct ServedForm {
    const char* name;
    const char* body;
    DateTime expected;
};

TEST_F(TimeServerTest, EveryAcceptedFormOfAnswerIsRead) {
    ASSERT_TRUE(server.Running());
    // Each form carries its own second, 0 to 8, so a result left over from the previous form
    // cannot pass for the next. The offset in "+01:00" is read but not applied: 08:30:06 stays
    // 08:30:06. The fraction .123 becomes 1,230,000 ticks at 10,000,000 per second, and 8 PM
    // becomes hour 20.
    const ServedForm forms[] = {
        {"rfc1123", "Fri, 25 Dec 2026 08:30:00 GMT", At(2026, 12, 25, 8, 30, 0)},
        {"rfc850", "Friday, 25-Dec-26 08:30:01 GMT", At(2026, 12, 25, 8, 30, 1)},
        {"asctime", "Fri Dec 25 08:30:02 2026", At(2026, 12, 25, 8, 30, 2)},
        {"iso", "2026-12-25T08:30:03", At(2026, 12, 25, 8, 30, 3)},
        {"iso-space", "2026-12-25 08:30:04", At(2026, 12, 25, 8, 30, 4)},
        {"iso-utc", "2026-12-25T08:30:05.123Z", *DateTime::FromParts(2026, 12, 25, 8, 30, 5, 1'230'000)},
        {"iso-offset", "2026-12-25T08:30:06+01:00\r\n", At(2026, 12, 25, 8, 30, 6)},
        {"invariant", "12/25/2026 8:30:07 AM", At(2026, 12, 25, 8, 30, 7)},
        {"invariant-pm", "12/25/2026 8:30:08 PM\n", At(2026, 12, 25, 20, 30, 8)},
    };
    // The path given here is not requested; the loop sets timeURL before each question. One
    // NetTime thus serves all the forms in turn.
    NetTime* netTime = NetTimeAt("/");
    for (const auto& form : forms) {
        const std::string path = std::string("/") + form.name;
        server.Serve(path, 200, form.body);
        netTime->timeURL = server.Url(path);
        const auto result = AskOnce(netTime);
        ASSERT_TRUE(result) << form.name;
        // Compared in ticks, so the fraction of the "iso-utc" form counts as well.
        EXPECT_EQ(result->Ticks(), form.expected.Ticks()) << form.name << ": " << result->ToIsoText();
        EXPECT_EQ(server.Hits(path), 1) << form.name;
    }
    EXPECT_FALSE(log.Contains("NetTime:"));
}

struct FailureCase {
    const char* name;
    const char* path;
    int status;
    const char* body;
    const char* logged;
    // GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes
    // of the struct.
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

// The first base brings the server and the helpers, the second GetParam.
class TimeServerFailureTest : public TimeServerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TimeServerFailureTest, TheClockGetsTheDeviceTime) {
    ASSERT_TRUE(server.Running());
    const auto& c = GetParam();
    // "/hold" is already set up by the server itself, and "/missing" must stay unknown so that it
    // gets the 404. The paths are turned into strings because comparing two const char* would
    // compare addresses.
    if (std::string(c.path) != "/hold" && std::string(c.path) != "/missing") server.Serve(c.path, c.status, c.body);
    NetTime* netTime = NetTimeAt(c.path);
    const auto result = AskOnce(netTime);
    ASSERT_TRUE(result) << "the receiver is always called";
    EXPECT_EQ(*result, kLocalNow);
    EXPECT_EQ(server.Hits(c.path), 1);
    // Each cause has its own text, so this also checks that the failure was recognised for what it
    // was, for example Timeout and not ConnectionError.
    EXPECT_EQ(log.Count(c.logged), 1) << "expected one line with: " << c.logged;
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u);
}

// The name of each case becomes part of the test's name through the generator at the end, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, TimeServerFailureTest,
    ::testing::Values(
        FailureCase{"Garbage", "/garbage", 200, "<html>It works!</html>",
                    "NetTime: the time service's answer is not a date; the clock starts from the device's time"},
        FailureCase{"EmptyBody", "/empty", 200, "",
                    "NetTime: the time service's answer is not a date; the clock starts from the device's time"},
        FailureCase{"ImpossibleDate", "/feb30", 200, "Mon, 30 Feb 2026 08:30:00 GMT",
                    "NetTime: the time service's answer is not a date; the clock starts from the device's time"},
        // An error page that reads like a date is still no time.
        FailureCase{"ServerError", "/error", 500, "Fri, 25 Dec 2026 08:30:00 GMT",
                    "NetTime: no answer from the time service (ProtocolError); the clock starts from the device's time"},
        FailureCase{"NotFound", "/missing", 404, "",
                    "NetTime: no answer from the time service (ProtocolError); the clock starts from the device's time"},
        FailureCase{"NoAnswerInTime", "/hold", 200, "",
                    "NetTime: no answer from the time service (Timeout); the clock starts from the device's time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeServerTest, AnUnreachableServiceGivesTheDeviceTime) {
    ClosedPort closed;
    ASSERT_GT(closed.port, 0);
    NetTime* netTime = NetTimeAt("/");
    // Replaces the live server's address before asking, so the request goes to a port where nobody
    // listens.
    netTime->timeURL = closed.Url();
    const auto result = AskOnce(netTime);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, kLocalNow);
    EXPECT_EQ(
        log.Count("NetTime: no answer from the time service (ConnectionError); the clock starts from the device's time"),
        1);
}

TEST_F(TimeServerTest, ASecondRequestReplacesTheReceiverAndBothReportToIt) {
    ASSERT_TRUE(server.Running());
    server.Serve("/late", 200, "Fri, 25 Dec 2026 08:00:00 GMT", 300);
    server.Serve("/time", 200, "Fri, 25 Dec 2026 09:00:00 GMT");
    NetTime* netTime = NetTimeAt("/late");
    // Raised from 0.4 s to leave ample room for the 300 ms delay; a timeout would report the
    // device time in place of the late answer.
    netTime->timeoutSeconds = 5;
    Receiver first, second;
    netTime->GetNowTime(first.Callback());
    // Gets the first request under way before the address changes. One hit on each path at the end
    // shows that it kept its own address.
    Frame1();
    netTime->timeURL = server.Url("/time");
    netTime->GetNowTime(second.Callback());
    EXPECT_EQ(netTime->PendingRequests(), 2u);
    // Counts both receivers, so an answer that wrongly reaches the first one also ends the wait
    // and then fails the clear check below instead of a plain timeout.
    ASSERT_TRUE(RunUntil([&] { return second.results.size() + first.results.size() >= 2; }));
    StepFrames(3);
    EXPECT_TRUE(first.results.empty()) << "the first receiver was replaced";
    EXPECT_EQ(second.results, (std::vector<DateTime>{At(2026, 12, 25, 9, 0, 0), At(2026, 12, 25, 8, 0, 0)}))
        << "the quick answer first, then the late one, both to the newer receiver";
    EXPECT_EQ(server.Hits("/late"), 1);
    EXPECT_EQ(server.Hits("/time"), 1);
}

TEST_F(TimeServerTest, RemovingNetTimeMidRequestAbortsItAndNobodyIsCalled) {
    ASSERT_TRUE(server.Running());
    NetTime* netTime = NetTimeAt("/hold");
    // Long enough that the removal, not a timeout, is what ends the request.
    netTime->timeoutSeconds = 5;
    Receiver receiver;
    netTime->GetNowTime(receiver.Callback());
    Frame1();
    EXPECT_EQ(netTime->PendingRequests(), 1u);
    // Destroyed while the server is still holding back its answer, which is the moment when a
    // callback into the removed object would do harm.
    Engine::DestroyImmediate(netTime->gameObject());
    EXPECT_FALSE(NetTime::HasInstance());
    // Lets the aborted transfer finish before the frames below, in which a leftover callback would
    // show.
    Engine::WebRequestManager::Instance().WaitAll(5);
    StepFrames(3);
    EXPECT_TRUE(receiver.results.empty());
    EXPECT_EQ(Engine::WebRequestManager::Instance().ActiveCount(), 0u);
}

// GameServerTime with the real request path.
class ServerClockOnlineTest : public TimeServerTest {
protected:
    // Runs no frame itself, so a test can still arrange things before its own frames drive the
    // clock.
    GameServerTime* PlaceClock() {
        return scene.CreateGameObject("GameServerTime")->AddComponent<GameServerTime>();
    }
    // Sends the full round of a trip to the background, so both hooks that can trigger a question
    // fire on the way back.
    void ReturnToFront() {
        scene.BroadcastApplicationPause(true);
        scene.BroadcastApplicationFocus(false);
        scene.BroadcastApplicationPause(false);
        scene.BroadcastApplicationFocus(true);
    }
};

TEST_F(ServerClockOnlineTest, NoRequestWithoutAConnectionThenOneOnReturnToTheFront) {
    ASSERT_TRUE(server.Running());
    server.Serve("/time", 200, "Fri, 25 Dec 2026 08:30:00 GMT");
    Engine::Settings::Set(NetTime::UrlKey, server.Url("/time"));
    Engine::Network::SetReachabilityOverride(NetworkReachability::NotReachable);

    GameServerTime* clock = PlaceClock();
    StepFrames(30);
    ReturnToFront();  // still offline
    StepFrames(30);
    EXPECT_EQ(server.AllHits(), 0);
    EXPECT_FALSE(NetTime::HasInstance());
    EXPECT_FALSE(clock->isStartTimer);

    Engine::Network::SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    ReturnToFront();  // both the pause and the focus hook: still one request
    // Already true without a frame in between: the question is marked as open within the
    // broadcast, which is how the second hook can tell that one is under way.
    EXPECT_TRUE(clock->IsAsking());
    ReturnToFront();  // again before the answer
    ASSERT_TRUE(RunUntil([&] { return clock->isStartTimer; }));
    EXPECT_EQ(server.Hits("/time"), 1);
    // Exact equality is fair here: RunUntil stops right after the frame that delivered the answer,
    // and that frame adds at most 1/60 s, less than the second needed to advance.
    EXPECT_EQ(clock->CurTime(), SecondsOf(At(2026, 12, 25, 8, 30, 0)));
    EXPECT_FALSE(clock->IsAsking());
}

TEST_F(ServerClockOnlineTest, OnceRunningTheClockNeverAsksAgain) {
    ASSERT_TRUE(server.Running());
    server.Serve("/time", 200, "2026-12-25T08:30:00Z");
    NetTimeAt("/time");
    GameServerTime* clock = PlaceClock();
    ASSERT_TRUE(RunUntil([&] { return clock->isStartTimer; }));
    EXPECT_TRUE(clock->gameObject()->SurvivesSceneChange());
    const std::int64_t first = clock->CurTime();
    for (int i = 0; i < 5; ++i) {
        ReturnToFront();
        // Asks directly as well, so the rule is checked in the method itself and not just in the
        // pause and focus hooks.
        clock->ToGetNetTime();
        StepFrames(10);
    }
    // The condition is never true, so this simply runs frames for 0.3 s of wall time; the false
    // result is expected and ignored.
    RunUntil([] { return false; }, 0.3);  // time for a stray request to arrive
    EXPECT_EQ(server.Hits("/time"), 1);
    // Not an exact value, because the frames run since then may have moved the clock on.
    EXPECT_GE(clock->CurTime(), first);
}

TEST_F(ServerClockOnlineTest, AReportedConnectionThatCannotReachTheServiceStartsFromTheDeviceTime) {
    ClosedPort closed;
    ASSERT_GT(closed.port, 0);
    // The base fixture reports a local network connection, so the clock does ask, and the failure
    // comes from the closed port rather than from the reachability check.
    Engine::Settings::Set(NetTime::UrlKey, closed.Url());
    GameServerTime* clock = PlaceClock();
    ASSERT_TRUE(RunUntil([&] { return clock->isStartTimer; }));
    EXPECT_EQ(clock->CurTime(), SecondsOf(kLocalNow));
    EXPECT_EQ(server.AllHits(), 0);
    EXPECT_TRUE(log.Contains("NetTime: no answer from the time service (ConnectionError)"));
}

TEST_F(ServerClockOnlineTest, ASecondClockInTheSceneMakesNoSecondRequest) {
    ASSERT_TRUE(server.Running());
    // The 100 ms delay keeps the first clock's request open while the second clock is added and
    // started.
    server.Serve("/time", 200, "Fri, 25 Dec 2026 08:30:00 GMT", 100);
    NetTimeAt("/time");
    GameServerTime* clock = PlaceClock();
    scene.CreateGameObject("GameServerTime (2)")->AddComponent<GameServerTime>();
    ASSERT_TRUE(RunUntil([&] { return clock->isStartTimer; }));
    StepFrames(20);
    EXPECT_EQ(server.Hits("/time"), 1);
    // Just one clock is left after the frames: the duplicate does not stay in the scene.
    EXPECT_EQ(scene.FindObjectsOfType<GameServerTime>().size(), 1u);
}

#else

// Stands in when the HTTP library's macro is not defined. A failing test makes the missing setup
// visible, where leaving the block out would let the run pass without the server tests. TEST is
// enough, as no fixture of this name exists in this branch.
TEST(TimeServerTest, NeedsTheCppHttplibPackage) {
    FAIL() << "game_tests is built without the cpp-httplib package's flags and library "
              "(PkgConfig::CPP_HTTPLIB in tests/CMakeLists.txt), so the loopback time-server tests did not build";
}

#endif

}  // namespace
