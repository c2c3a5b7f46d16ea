/*
 * Exercises web requests through the shared manager, first with cases settled without a server and
 * then, when the build has the cpp-httplib flags, against a real server on loopback. A test
 * creates a request, sets callbacks and limits on it, calls Send, and then pumps the manager with
 * Poll or WaitAll, since completion callbacks are run from there and not from Send or Abort. The
 * server handlers run on other threads than the test, so what they record is passed back under a
 * mutex. As the manager is shared by the whole process, the fixtures clear it after each test,
 * before their server and temporary directory are destroyed.
 */
#include "engine/net/WebRequest.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/WebRequestManager.h"
#include "support/TempDir.h"

using Engine::WebRequest;
using Engine::WebRequestManager;
using Engine::WebResult;

namespace {

// Appending with += keeps the old extension, so "cached.bin" becomes "cached.bin.part" in the same
// directory; the /= operator would make ".part" a path component below the file instead. The tests
// look at this path to see whether an unfinished download was left behind.
std::filesystem::path PartOf(const std::filesystem::path& file) {
    auto part = file;
    part += ".part";
    return part;
}

// Leaves the shared manager empty for the next test whatever this one did.
class ManagerReset : public ::testing::Test {
protected:
    // GoogleTest calls this even when an ASSERT ended the test body early, and before the
    // fixture's members are destroyed, so transfers are stopped while the loopback server they
    // talk to still exists.
    void TearDown() override {
        WebRequestManager::Instance().AbortAll();
        WebRequestManager::Instance().WaitAll(5);
    }
};

// Requests whose outcome needs no server.
class WebRequestBasicsTest : public ManagerReset {};

// ---------------------------------------------------------------------------------------
// Addresses that must never reach the network.

struct RefusedCase {
    // Becomes the last part of the test's name, so it has to be unique within the list and made of
    // characters GoogleTest accepts there.
    const char* name;
    const char* url;
};

// WithParamInterface supplies GetParam alone. TestWithParam would bring in a second
// ::testing::Test base beside the one that comes with ManagerReset.
class WebRequestRefusedTest : public ManagerReset, public ::testing::WithParamInterface<RefusedCase> {
protected:
    TempDir dir{"inkbloom-net"};
};

// Runs once per address and sends it in five kinds of request. A refusal has to be settled by the
// time Send returns, while its callback still waits for Poll like that of any other outcome.
TEST_P(WebRequestRefusedTest, EveryKindIsRefusedBeforeAnyTransfer) {
    const std::string url = GetParam().url;
    const auto target = dir.path() / "cached.bin";
    std::vector<std::shared_ptr<WebRequest>> requests = {
        WebRequest::Get(url),
        WebRequest::PostForm(url, {{"a", "b"}}),
        WebRequest::PostJson(url, R"({"a":1})"),
        WebRequest::PostRaw(url, "a=b", "text/plain"),
        WebRequest::Download(url, target),
    };
    // The callbacks hold a reference to this counter, so it has to live until the Poll calls
    // further down have run.
    int calls = 0;
    for (auto& request : requests) {
        request->OnComplete([&calls](WebRequest& r) {
            EXPECT_EQ(r.Result(), WebResult::Refused);
            ++calls;
        });
        request->Send();
        // Decided in Send itself: no transfer was ever handed to curl.
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(request->Result(), WebResult::Refused);
        EXPECT_NE(request->Error().find("refused"), std::string::npos) << request->Error();
        // Zero stands for "no HTTP response was received".
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0u);
    }
    EXPECT_EQ(calls, 0) << "callbacks run from Poll, never inside Send";
    WebRequestManager::Instance().Poll();
    EXPECT_EQ(calls, 5);
    WebRequestManager::Instance().Poll();
    EXPECT_EQ(calls, 5) << "each callback runs once";
    // The refused Download must not have touched the disk, neither at its target nor at the
    // temporary path beside it.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
}

// Seven addresses times five kinds make 35 requests. NoHost and SpaceInside have a permitted
// scheme, so they show that the check looks at more than the scheme. The last argument names the
// instances, as in ".../Ftp".
INSTANTIATE_TEST_SUITE_P(Addresses, WebRequestRefusedTest,
                         ::testing::Values(RefusedCase{"LocalFile", "file:///etc/passwd"},
                                           RefusedCase{"Ftp", "ftp://x"},
                                           RefusedCase{"Gopher", "gopher://example.org/"},
                                           RefusedCase{"NoScheme", "notaurl"},
                                           RefusedCase{"Empty", ""},
                                           RefusedCase{"NoHost", "http://"},
                                           RefusedCase{"SpaceInside", "http://exa mple.org/"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestBasicsTest, HeadersThatCouldInjectLinesAreRefused) {
    struct Case {
        std::string name, value;
    };
    // A header goes out as "name: value" ended by a line break. The value "1\r\nX-Injected: yes"
    // would therefore arrive as two headers, and a bare "\n" is refused as well. The other three
    // break the name: a space in it, a colon in it, and no name at all.
    for (const auto& c : std::vector<Case>{{"X-Game", "1\r\nX-Injected: yes"},
                                           {"X-Game", "1\nGET / HTTP/1.1"},
                                           {"X Game", "1"},
                                           {"X-Game:", "1"},
                                           {"", "1"}}) {
        // Nothing needs to listen on this port: the header is judged inside Send, before a
        // connection is tried, as the active count of 0 confirms.
        auto request = WebRequest::Get("http://127.0.0.1:9/");
        request->SetHeader(c.name, c.value).Send();
        EXPECT_EQ(request->Result(), WebResult::Refused) << c.name;
        EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0u);
    }
}

// Abort on a request that was never sent is final. The later Send must neither start a transfer
// nor change the result, yet the callback is still delivered at the next Poll, with Aborted.
TEST_F(WebRequestBasicsTest, AbortBeforeSendEndsTheRequestAndSendDoesNothing) {
    auto request = WebRequest::Get("http://127.0.0.1:9/");
    bool called = false;
    request->OnComplete([&called](WebRequest& r) {
        called = true;
        EXPECT_EQ(r.Result(), WebResult::Aborted);
    });
    request->Abort();
    request->Send();
    EXPECT_EQ(request->Result(), WebResult::Aborted);
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0u);
    WebRequestManager::Instance().Poll();
    EXPECT_TRUE(called);
}

TEST_F(WebRequestBasicsTest, CallbackSetAfterCompletionRunsAtTheNextPoll) {
    auto request = WebRequest::Get("ftp://x");
    request->Send();
    // This Poll passes while the finished request has no callback, so the manager has nothing to
    // deliver. A callback set afterwards must still get its turn, but not from inside OnComplete,
    // where the caller may not expect to be re-entered.
    WebRequestManager::Instance().Poll();
    int calls = 0;
    request->OnComplete([&calls](WebRequest&) { ++calls; });
    EXPECT_EQ(calls, 0);
    WebRequestManager::Instance().Poll();
    EXPECT_EQ(calls, 1);
}

// Contrast with a refused address: here Send does start a transfer, and the failure shows up only
// while the manager is being pumped.
TEST_F(WebRequestBasicsTest, ConnectionRefusedIsAConnectionError) {
    // A bound socket that does not listen: connecting to it is refused at once.
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the system choose a free port. A fixed
    // number could clash with something already running on the machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // Overwrites address with the one really bound, including the chosen port, which is in network
    // byte order and needs ntohs before it goes into a URL.
    ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    auto request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/");
    request->SetTimeout(10).Send();
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 1u);
    // The socket stays open until the wait is over. Closing it earlier would free the port, and
    // another process could start listening there before the connection attempt.
    ASSERT_TRUE(WebRequestManager::Instance().WaitAll(15));
    ::close(sock);
    EXPECT_EQ(request->Result(), WebResult::ConnectionError);
    EXPECT_FALSE(request->Error().empty());
    EXPECT_EQ(request->ResponseCode(), 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Against a real HTTP server on loopback. The cpp-httplib package is a compiled library
// whose classes change layout with its build flags, so these tests are only built when
// the program gets the package's own compile flags and library (PkgConfig cpp-httplib).
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include "support/LoopbackServer.h"

namespace {

// Stream buffer iterators copy raw bytes, whitespace included, and binary mode prevents line-end
// translation. A file that cannot be opened gives an empty string, so callers compare contents or
// sizes rather than rely on an error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the file is
// complete when the function returns. Earlier contents are truncated.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// 67,108,864 bytes, an exact multiple of chunkBytes (1024 chunks). The /large route relies on
// that: it sends whole chunks and stops once the offset reaches this value, so another size would
// be rounded up to the next chunk.
constexpr std::size_t largeBytes = 64u * 1024u * 1024u;
constexpr std::size_t chunkBytes = 64u * 1024u;

// The i * 31 part alone repeats after 256 bytes, so a lost or doubled chunk would go unseen.
// Adding i >> 16 shifts the pattern by one per 64 KiB: byte 0 is 0, but byte 65,536 is 1. The
// shift itself comes round again after 256 chunks, or 16 MiB.
char PatternByte(std::size_t i) { return static_cast<char>((i * 31u + (i >> 16)) & 0xFFu); }

// A copy of what the server saw, because the httplib request object lasts only as long as its
// handler. The params are in decoded form, while body keeps the bytes as they were sent.
struct Received {
    std::string body;
    std::string contentType;
    std::string gameHeader;
    std::multimap<std::string, std::string> params;
};

class EchoServer {
public:
    // The routes are registered before Start, so no request can arrive while the handler table is
    // still being filled.
    EchoServer() {
        AddRoutes();
        server.Start();
    }

    // The flag must be set before Stop. A handler sitting in Wait, such as the ten-second one of
    // /slow, then notices within about 5 ms and gives up its thread instead of sleeping on.
    ~EchoServer() {
        stopping = true;
        server.Stop();
    }

    bool Running() const { return server.Running(); }
    std::string Url(const std::string& path) const { return server.Url(path); }

    // Returns a copy made under the lock, so the caller can examine it while a later request
    // overwrites the original. Call it after the request has completed, otherwise it may show the
    // previous one.
    Received LastReceived() {
        std::lock_guard lock(mutex);
        return received;
    }

private:
    void Record(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        received.body = request.body;
        received.contentType = request.get_header_value("Content-Type");
        received.gameHeader = request.get_header_value("X-Game");
        // emplace on a multimap adds to what is there, so without the clear the parameters of an
        // earlier request would mix with these.
        received.params.clear();
        for (const auto& [name, value] : request.params) received.params.emplace(name, value);
    }

    // Sleeps in small steps so that stopping the server is never held up.
    bool Wait(std::chrono::milliseconds time) {
        // Returns true when the full time has passed and false when the server is stopping. The
        // steady clock keeps the length right even if the system time is changed meanwhile.
        auto deadline = std::chrono::steady_clock::now() + time;
        while (!stopping && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !stopping;
    }

    void AddRoutes() {
        server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello loopback", "text/plain");
        });
        // The captured digits choose the status and are repeated in the body: /status/404 answers
        // 404 with "failure body 404". That lets a test tell the server's own body from one made
        // up on the client side.
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("failure body " + std::string(req.matches[1]), "text/plain");
        });
        server.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("form ok", "text/plain");
        });
        server.Post("/json", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(R"({"ok":true})", "application/json");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            Wait(std::chrono::seconds(10));
            res.set_content("too late", "text/plain");
        });
        // Announces a megabyte, sends a little, hangs up.
        server.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
            // The header promises 1,000,000 bytes. The first call, at offset 0, sends 1000; the
            // next comes with offset 1000 and returns false, which makes httplib end the
            // connection. The client has thus seen a complete 200 header and a body that is
            // 999,000 bytes short.
            res.set_content_provider(1'000'000, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;
                                         std::string some(1000, 'x');
                                         sink.write(some.data(), some.size());
                                         return true;
                                     });
        });
        // 64 MiB in chunks of unknown total length, made on the fly.
        server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](std::size_t offset, httplib::DataSink& sink) {
                                                 // done() writes the end marker of the chunked body;
                                                 // without it the client could not tell a finished
                                                 // body from a broken one.
                                                 if (offset >= largeBytes) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string chunk(chunkBytes, '\0');
                                                 for (std::size_t i = 0; i < chunkBytes; ++i)
                                                     chunk[i] = PatternByte(offset + i);
                                                 // write reports failure once the client has gone,
                                                 // and handing that on ends the provider. The client
                                                 // hangs up early when the memory cap stops its
                                                 // transfer.
                                                 return sink.write(chunk.data(), chunk.size());
                                             });
        });
        // A known 64 MiB of which one chunk comes at once and the rest a byte at a time.
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(largeBytes, "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             std::string chunk(chunkBytes, 'y');
                                             return sink.write(chunk.data(), chunk.size());
                                         }
                                         // At 20 ms a byte the remaining 67,043,328 bytes would
                                         // take about fifteen days, so a test can count on this
                                         // download still running. Returning false when the server
                                         // stops releases the handler.
                                         if (!Wait(std::chrono::milliseconds(20))) return false;
                                         return sink.write("y", 1);
                                     });
        });
        server.Get("/small", [](const httplib::Request&, httplib::Response& res) {
            std::string body(100'000, '\0');
            for (std::size_t i = 0; i < body.size(); ++i) body[i] = PatternByte(i);
            res.set_content(body, "application/octet-stream");
        });
        // The number is the count of redirects still to come: /redirect/2 leads to /redirect/1,
        // then /redirect/0, which answers "arrived". A request for /redirect/N therefore needs
        // exactly N redirects to be followed.
        server.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int left = std::stoi(req.matches[1]);
            if (left == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/redirect/" + std::to_string(left - 1));
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // curl would follow this one by default.
        server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:9/inkbloom.bin");
        });
    }

    // Handlers use the members declared below, and those are destroyed before this one. The server
    // therefore has to be stopped in the destructor's body and cannot be left to its own
    // destructor.
    TestSupport::LoopbackServer server;
    // Written by the test's thread and read by handler threads without the mutex, hence atomic.
    std::atomic<bool> stopping{false};
    // Guards received, which Record writes on a server thread and LastReceived reads on the test's
    // thread.
    std::mutex mutex;
    Received received;
};

class WebRequestTest : public ManagerReset {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a server that did not start
    // is reported once, not as a string of connection errors.
    void SetUp() override { ASSERT_TRUE(server.Running()) << "loopback server did not start"; }

    // Sends and waits for completion (callbacks included).
    void Run(const std::shared_ptr<WebRequest>& request, double seconds = 20) {
        request->Send();
        // The seconds are the limit for this wait and are separate from the request's own timeout;
        // a test with a long transfer has to raise both. An ASSERT here leaves only Run, so the
        // calling test goes on to its own checks.
        ASSERT_TRUE(WebRequestManager::Instance().WaitAll(seconds)) << request->Url();
        ASSERT_TRUE(request->IsDone());
    }

    EchoServer server;
    TempDir dir{"inkbloom-net"};
};

TEST_F(WebRequestTest, GetDeliversBodyStatusAndProgress) {
    auto request = WebRequest::Get(server.Url("/ok"));
    int calls = 0;
    request->OnComplete([&calls](WebRequest& r) {
        ++calls;
        EXPECT_TRUE(r.IsDone());
        EXPECT_EQ(r.Text(), "hello loopback");
    });
    request->Send();
    // However quickly loopback answers, the request must still be in progress here, because
    // nothing has pumped the manager since Send.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Result(), WebResult::InProgress);
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 1u);
    ASSERT_TRUE(WebRequestManager::Instance().WaitAll(20));

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->Result(), WebResult::Success);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Text(), "hello loopback");
    EXPECT_TRUE(request->Error().empty());
    EXPECT_EQ(request->DownloadedBytes(), std::string("hello loopback").size());
    EXPECT_DOUBLE_EQ(request->Progress(), 1.0);
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0u);
}

// The local pointer is gone when the inner block ends, so the manager itself must keep the request
// alive until its callback has run.
TEST_F(WebRequestTest, RequestNobodyHoldsStillCompletesAndCallsBack) {
    bool called = false;
    {
        auto request = WebRequest::Get(server.Url("/ok"));
        request->OnComplete([&called](WebRequest& r) { called = r.Result() == WebResult::Success; });
        request->Send();
    }
    ASSERT_TRUE(WebRequestManager::Instance().WaitAll(20));
    EXPECT_TRUE(called);
}

TEST_F(WebRequestTest, PostFormEscapesNamesAndValues) {
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow: "\x9Fe" would be read as one escape instead of the last byte of "ß" and a letter.
    WebRequest::Fields fields = {
        {"name", "a&b=c d"},
        {"msg", "gr\xC3\xBC\xC3\x9F" "e \xE2\x98\x83 100%+"},
        {"k y", "v"},
        {"empty", ""},
    };
    auto request = WebRequest::PostForm(server.Url("/form"), fields);
    Run(request);
    EXPECT_EQ(request->Result(), WebResult::Success) << request->Error();
    EXPECT_EQ(request->Text(), "form ok");

    Received got = server.LastReceived();
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
    // Checks the escaping and the order of the fields. A space becomes %20, and a literal plus
    // must become %2B, because form decoding turns a bare "+" into a space. A field with an empty
    // value keeps its name and "=".
    EXPECT_EQ(got.body, "name=a%26b%3Dc%20d&msg=gr%C3%BC%C3%9Fe%20%E2%98%83%20100%25%2B&k%20y=v&empty=");
    // The second check goes through the server's own decoder: names and values must come back as
    // they went in. Both sides are multimaps sorted by name, so the order of sending plays no part
    // in this comparison.
    std::multimap<std::string, std::string> expected(fields.begin(), fields.end());
    EXPECT_EQ(got.params, expected);
}

TEST_F(WebRequestTest, PostJsonSendsBodyContentTypeAndHeaders) {
    const std::string json = R"({"package":"inkbloom","levels":[1,2,3],"name":"gr\u00fc\u00dfe"})";
    auto request = WebRequest::PostJson(server.Url("/json"), json);
    // Header names ignore case, so the second call has to replace the first one's value although
    // the spelling differs.
    request->SetHeader("X-Game", "first").SetHeader("x-game", "inkbloom");
    Run(request);
    EXPECT_EQ(request->Result(), WebResult::Success) << request->Error();
    EXPECT_EQ(request->Text(), R"({"ok":true})");

    Received got = server.LastReceived();
    EXPECT_EQ(got.body, json);
    EXPECT_EQ(got.contentType, "application/json");
    EXPECT_EQ(got.gameHeader, "inkbloom") << "a header set twice keeps the last value";
}

TEST_F(WebRequestTest, PostRawSendsTheBodyByteForByteWithItsContentType) {
    // Already escaped by the caller's own rules: curl must not touch a byte of it.
    const std::string body = std::string("a=%20b+c&d=%252b&raw=\xff\x01 x", 25);
    auto request = WebRequest::PostRaw(server.Url("/json"), body, "application/x-www-form-urlencoded");
    Run(request);
    EXPECT_EQ(request->Result(), WebResult::Success) << request->Error();
    Received got = server.LastReceived();
    EXPECT_EQ(got.body, body);
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");

    // The line break would end the Content-Type header and begin another. It is refused inside
    // Send, so this request needs no wait.
    auto smuggling = WebRequest::PostRaw(server.Url("/json"), "x", "text/plain\r\nX-Injected: yes");
    smuggling->Send();
    EXPECT_EQ(smuggling->Result(), WebResult::Refused) << "a content type is a header like any other";
}

// An error status is still a complete answer, so its body stays readable through Text, unlike that
// of a connection cut off midway. Error holds just the code, as in "HTTP 404".
TEST_F(WebRequestTest, ErrorStatusesAreProtocolErrorsWithTheServersBody) {
    for (int status : {500, 404, 403}) {
        auto request = WebRequest::Get(server.Url("/status/" + std::to_string(status)));
        Run(request);
        EXPECT_EQ(request->Result(), WebResult::ProtocolError) << status;
        EXPECT_EQ(request->ResponseCode(), status);
        EXPECT_EQ(request->Error(), "HTTP " + std::to_string(status));
        EXPECT_EQ(request->Text(), "failure body " + std::to_string(status));
    }
}

TEST_F(WebRequestTest, SlowServerTimesOutWithinTheLimit) {
    auto request = WebRequest::Get(server.Url("/slow"));
    request->SetTimeout(0.5);
    auto started = std::chrono::steady_clock::now();
    Run(request);
    // Covers sending and the whole wait. The bound of 5 seconds lies well above the 0.5 second
    // limit, to allow for a busy machine, and well below the 10 seconds the server takes.
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(request->Result(), WebResult::Timeout) << request->Error();
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
    // The server answers only after ten seconds; we must have given up long before.
    EXPECT_LT(waited, 5.0);
    EXPECT_TRUE(request->Text().empty());
}

TEST_F(WebRequestTest, DroppedConnectionIsAConnectionErrorAndLeavesNoFile) {
    const auto target = dir.path() / "dropped.bin";
    // Covers both destinations for a body, memory and file. The code is 200 in each case because
    // the header had arrived before the connection broke, so a 200 alone does not mean success.
    for (auto request : {WebRequest::Get(server.Url("/drop")), WebRequest::Download(server.Url("/drop"), target)}) {
        Run(request);
        EXPECT_EQ(request->Result(), WebResult::ConnectionError) << request->Error();
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_FALSE(request->Error().empty());
        EXPECT_TRUE(request->Text().empty()) << "a cut-off body is not handed out";
    }
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
}

TEST_F(WebRequestTest, LargeChunkedBodyStreamsIntoTheFile) {
    const auto target = dir.path() / "video.mp4";
    auto request = WebRequest::Download(server.Url("/large"), target);
    request->SetTimeout(120);
    // Run's wait is raised along with the request's timeout; with the default of 20 seconds a slow
    // machine could fail here while the transfer was still healthy.
    Run(request, 120);
    ASSERT_EQ(request->Result(), WebResult::Success) << request->Error();
    EXPECT_EQ(request->DownloadedBytes(), largeBytes);
    // A download's body goes to the file and is not kept in memory as well.
    EXPECT_TRUE(request->Text().empty());
    // Chunked transfer announces no total, so the end value of 1 has to come from completion
    // rather than from a ratio of bytes.
    EXPECT_DOUBLE_EQ(request->Progress(), 1.0);
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
    ASSERT_EQ(std::filesystem::file_size(target), largeBytes);

    std::string content = ReadFile(target);
    // Starting at the size means "no difference found". Collecting the first wrong position gives
    // one check with a useful offset instead of 67 million separate ones.
    std::size_t firstWrong = content.size();
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] != PatternByte(i)) {
            firstWrong = i;
            break;
        }
    }
    EXPECT_EQ(firstWrong, content.size()) << "content differs at byte " << firstWrong;
}

// The server gives no length in advance, so the cap can be noticed only while bytes are coming in.
// The outcome counts as a ConnectionError, and the part already received is dropped rather than
// handed out as if it were whole.
TEST_F(WebRequestTest, LargeBodyHeldInMemoryFailsAtTheCap) {
    auto request = WebRequest::Get(server.Url("/large"));
    request->SetTimeout(120);
    Run(request, 120);
    EXPECT_EQ(request->Result(), WebResult::ConnectionError);
    EXPECT_NE(request->Error().find("16 MiB"), std::string::npos) << request->Error();
    EXPECT_TRUE(request->Text().empty());
    EXPECT_LE(request->DownloadedBytes(), WebRequest::maxTextBytes);
}

// The same target is used twice. A 404 comes with a body, "failure body 404", which must not
// replace the cached file; only a successful transfer may do that.
TEST_F(WebRequestTest, DownloadReplacesTheFileOnlyWhenComplete) {
    const auto target = dir.path() / "picture.png";
    WriteFile(target, "old cache");

    auto missing = WebRequest::Download(server.Url("/status/404"), target);
    Run(missing);
    EXPECT_EQ(missing->Result(), WebResult::ProtocolError);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP 404");
    EXPECT_EQ(ReadFile(target), "old cache") << "a failed download keeps what was there";
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));

    auto fresh = WebRequest::Download(server.Url("/small"), target);
    Run(fresh);
    ASSERT_EQ(fresh->Result(), WebResult::Success) << fresh->Error();
    std::string content = ReadFile(target);
    // An ASSERT because the next lines index the string up to 99,999. The 9 bytes of the old file
    // must be gone entirely. The last byte lies past the first 64 KiB, where the pattern is
    // shifted by one.
    ASSERT_EQ(content.size(), 100'000u);
    EXPECT_EQ(content[0], PatternByte(0));
    EXPECT_EQ(content[99'999], PatternByte(99'999));
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
}

TEST_F(WebRequestTest, FailedDownloadToANewPathCreatesNothing) {
    const auto target = dir.path() / "never.png";
    auto request = WebRequest::Download(server.Url("/status/404"), target);
    Run(request);
    EXPECT_EQ(request->Result(), WebResult::ProtocolError);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
}

TEST_F(WebRequestTest, AbortMidDownloadRemovesThePartialFile) {
    const auto target = dir.path() / "stalled.mp4";
    auto request = WebRequest::Download(server.Url("/stall"), target);
    std::vector<WebResult> seen;
    request->OnComplete([&seen](WebRequest& r) { seen.push_back(r.Result()); });
    request->SetTimeout(60).Send();

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // WaitAll is used here as a pump: it runs transfers for 20 ms and gives up, since this request
    // cannot finish. The loop ends once the first chunk of 65,536 bytes has been counted or 20
    // seconds are over.
    while (request->DownloadedBytes() < chunkBytes && std::chrono::steady_clock::now() < deadline)
        WebRequestManager::Instance().WaitAll(0.02);
    ASSERT_GE(request->DownloadedBytes(), chunkBytes);
    ASSERT_FALSE(request->IsDone()) << request->Error();
    EXPECT_TRUE(std::filesystem::exists(PartOf(target)));
    // The length is known for this route, so progress is a true fraction: 65,536 of 67,108,864
    // bytes is about 0.001.
    EXPECT_GT(request->Progress(), 0.0);
    EXPECT_LT(request->Progress(), 1.0);

    // Abort takes effect at once for the result, the active count and the files. Only the callback
    // is put off until Poll, which is why seen is still empty before that and holds exactly one
    // entry afterwards.
    request->Abort();
    EXPECT_EQ(request->Result(), WebResult::Aborted);
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(seen.empty());
    WebRequestManager::Instance().Poll();
    EXPECT_EQ(seen, std::vector<WebResult>{WebResult::Aborted});
}

TEST_F(WebRequestTest, AbortAllStopsEveryRunningRequest) {
    auto first = WebRequest::Get(server.Url("/slow"));
    auto second = WebRequest::Download(server.Url("/stall"), dir.path() / "b.bin");
    first->Send();
    second->Send();
    // Expected to run out of time; it merely lets both transfers get under way so that AbortAll
    // meets live connections.
    WebRequestManager::Instance().WaitAll(0.1);
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 2u);
    WebRequestManager::Instance().AbortAll();
    EXPECT_EQ(WebRequestManager::Instance().ActiveCount(), 0u);
    EXPECT_EQ(first->Result(), WebResult::Aborted);
    EXPECT_EQ(second->Result(), WebResult::Aborted);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.bin.part"));
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToFive) {
    struct Case {
        int hops;
        WebResult result;
    };
    // Values on both sides of the limit: five redirects still reach "arrived", while the sixth is
    // not followed and the request ends as a ProtocolError.
    for (const Case& c : {Case{0, WebResult::Success}, Case{5, WebResult::Success}, Case{6, WebResult::ProtocolError}}) {
        auto request = WebRequest::Get(server.Url("/redirect/" + std::to_string(c.hops)));
        Run(request);
        EXPECT_EQ(request->Result(), c.result) << c.hops << " hops: " << request->Error();
        if (c.result == WebResult::Success) {
            EXPECT_EQ(request->Text(), "arrived");
        }
    }
}

TEST_F(WebRequestTest, RedirectToAnotherSchemeIsRefused) {
    const auto target = dir.path() / "passwd";
    for (const char* path : {"/to-file", "/to-ftp"}) {
        for (auto request : {WebRequest::Get(server.Url(path)), WebRequest::Download(server.Url(path), target)}) {
            Run(request);
            EXPECT_EQ(request->Result(), WebResult::Refused) << path << ": " << request->Error();
            // The code belongs to the redirect answer itself, which shows that the request stopped
            // there and did not go on to the new address.
            EXPECT_EQ(request->ResponseCode(), 302);
            // The logged reason does not repeat what the server redirected to.
            EXPECT_EQ(request->Error(), "refused redirect: only http and https are allowed");
            // A Unix password file has a "root:" entry, so finding that text would mean the local
            // file had been read.
            EXPECT_EQ(request->Text().find("root:"), std::string::npos);
            EXPECT_EQ(request->DownloadedBytes(), 0u);
        }
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_FALSE(std::filesystem::exists(PartOf(target)));
    }
}

// A service document: https, or plain http to this machine only; a redirect may not step
// down to http, not even on loopback.
TEST_F(WebRequestTest, ServiceDocumentsAreFetchedOverHttpsOrFromLoopback) {
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"https://settings.inkbloom.example/remote.json", true},
        {"HTTPS://settings.inkbloom.example/", true},
        {"http://127.0.0.1:8080/remote.json", true},
        {"http://localhost/remote.json", true},
        {"http://[::1]:9/remote.json", true},
        {"http://settings.inkbloom.example/remote.json", false},
        {"http://127.0.0.2/remote.json", false},
        {"http://localhost.inkbloom.example/", false},
        {"ftp://127.0.0.1/remote.json", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WebRequest::IsHttpsOrLoopback(c.address), c.allowed) << c.address;

    auto remote = WebRequest::Get("http://settings.inkbloom.example/remote.json");
    remote->RequireHttps().Send();
    EXPECT_EQ(remote->Result(), WebResult::Refused);
    EXPECT_EQ(remote->Error(),
              "refused plain-http address for a service document: only https is allowed (http on loopback only)");

    auto local = WebRequest::Get(server.Url("/ok"));
    local->RequireHttps();
    Run(local);
    EXPECT_EQ(local->Result(), WebResult::Success) << local->Error();

    // The redirect stays on the same loopback server, which was acceptable as a starting address a
    // few lines up. As a redirect target over plain http it is refused, whereas a request without
    // RequireHttps follows it.
    auto redirected = WebRequest::Get(server.Url("/redirect/1"));
    redirected->RequireHttps();
    Run(redirected);
    EXPECT_EQ(redirected->Result(), WebResult::Refused);
    EXPECT_EQ(redirected->Error(), "refused redirect: only https is allowed for a service document");
}

TEST_F(WebRequestTest, CallbackMaySendTheNextRequest) {
    std::shared_ptr<WebRequest> second;
    auto first = WebRequest::Get(server.Url("/ok"));
    // Sends from inside a callback, so the manager must cope with a new request being added while
    // it is delivering results.
    first->OnComplete([&](WebRequest&) {
        second = WebRequest::Get(server.Url("/redirect/1"));
        second->Send();
    });
    // WaitAll returns true only when nothing is left to do, including requests added meanwhile, so
    // the second one has finished as well when Run returns.
    Run(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Result(), WebResult::Success) << second->Error();
    EXPECT_EQ(second->Text(), "arrived");
}

}  // namespace

#else

// Stands in for the loopback tests in a build without the package's flags. It fails on purpose:
// leaving them out quietly would look like a full pass.
TEST(WebRequestLoopbackTest, NeedsTheCppHttplibPackage) {
    FAIL() << "engine_tests is built without the cpp-httplib package's flags and library "
              "(pkg-config cpp-httplib), so the loopback web-request tests did not build";
}

#endif
