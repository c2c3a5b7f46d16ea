// The local publisher services on a real loopback socket: each route, the uploads
// folder, the limits, the loopback-only binding, and the room left for more routes.
#include "services/PublisherServices.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestManager.h"
#include "game/core/GameConfigs.h"
#include "game/data/JsonData.h"
#include "services/HttpDate.h"
#include "services/UploadStore.h"
#include "support/TempDir.h"

namespace {

using Services::PublisherServices;
using Services::ServicesConfig;
using namespace std::chrono;

// Post sends this type unless told otherwise. Most bad bodies below use it too, so that the body
// alone is the reason for the refusal.
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Binary mode keeps the bytes as they are, so documents and uploads can be compared exactly. A
// file that cannot be opened gives an empty text.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Directory order is unspecified, so the names are sorted before a test compares them with a list.
// A missing folder gives an empty list, because the iterator then starts at its end.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Builds a UTC time: sys_days is midnight UTC of the date and the rest is added to it. The
// machine's time zone has no part in it, so the expected GMT texts hold anywhere.
system_clock::time_point At(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

// A raw TCP connection attempt: true when something accepts on that address and port.
bool Connects(int family, const char* address, int port) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // No socket counts as no connection, so the IPv6 probe is also false on a machine without
    // IPv6.
    if (fd < 0) return false;
    bool ok = false;
    if (family == AF_INET) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address, &to.sin_addr);
        // The system completes the handshake for a listening socket by itself, so success shows
        // that something listens there, even if it never reads from the connection.
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    } else {
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET6, address, &to.sin6_addr);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ::close(fd);
    return ok;
}

class PublisherServicesTest : public ::testing::Test {
protected:
    // Writing to a connection the other side has closed raises SIGPIPE, which by default ends the
    // process. Ignored, the write fails with an error that the code can handle. The setting holds
    // for the whole process, server threads included.
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }

    // Starts `services` in the test's folder; the test fails when it cannot.
    std::string StartIn(PublisherServices& s, const std::filesystem::path& where) {
        // Start answers the base address, or an empty text with the reason in LastError. The check
        // is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot stand
        // in a function that returns one.
        const std::string base = s.Start(where);
        EXPECT_FALSE(base.empty()) << s.LastError();
        return base;
    }

    // Makes a client of its own for each call, so no connection is carried from one request to the
    // next. A result that tests false means no HTTP answer arrived at all, which is why the tests
    // assert it before they read the status. The ten-second limit turns a server that hangs into a
    // failed test.
    httplib::Result Post(PublisherServices& s, const std::string& body, const std::string& type = kForm) {
        httplib::Client client(s.BaseUrl());
        client.set_read_timeout(10, 0);
        return client.Post(PublisherServices::kUploadPath, body, type.c_str());
    }

    httplib::Result Get(PublisherServices& s, const std::string& path) {
        httplib::Client client(s.BaseUrl());
        client.set_read_timeout(10, 0);
        return client.Get(path.c_str());
    }

    TempDir dir{"inkbloom-services"};
    // Built from dir, so it has to be declared after it. The folder itself is not created here:
    // most tests hand Start a path that does not exist yet.
    std::filesystem::path folder = dir.path() / "local-services";
};

// ---------------------------------------------------------------------------------------
// The time service.

TEST_F(PublisherServicesTest, TimeAnswersTheServersClockAsAnHttpDateInPlainText) {
    // With 999 milliseconds, rounding to the nearest second would give 08:30:01, so the expected
    // 08:30:00 shows that the fraction is cut off.
    system_clock::time_point now = At(2026, 12, 25, 8, 30, 0) + milliseconds(999);
    ServicesConfig config;
    // Captured by reference, so assigning to now moves the server's clock. The variable is
    // declared before the server and therefore outlives it.
    config.clock = [&now] { return now; };
    PublisherServices services(config);
    StartIn(services, folder);

    auto answer = Get(services, "/time");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain");
    EXPECT_EQ(answer->body, "Fri, 25 Dec 2026 08:30:00 GMT") << "the fraction of a second is dropped";

    now = At(2027, 1, 1, 0, 0, 5);
    answer = Get(services, "/time");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "Fri, 01 Jan 2027 00:00:05 GMT") << "each answer reads the clock anew";
}

TEST_F(PublisherServicesTest, TimeFollowsTheSystemClockByDefault) {
    PublisherServices services;
    StartIn(services, folder);
    // Rounded down because the answer carries whole seconds: a request made at 10.7 may be
    // answered with 10, which a range starting at 10.7 would miss.
    const auto before = floor<seconds>(system_clock::now());
    auto answer = Get(services, "/time");
    const auto after = system_clock::now();
    ASSERT_TRUE(answer);
    bool matches = false;
    // Tries every whole second between the two readings, so a request that crosses from one second
    // into the next still matches.
    for (auto t = before; t <= after; t += seconds(1)) matches = matches || answer->body == Services::FormatHttpDate(t);
    EXPECT_TRUE(matches) << answer->body;
}

// ---------------------------------------------------------------------------------------
// The remote-settings document.

TEST_F(PublisherServicesTest, RemoteSettingsServeTheShippedDocumentWithTheGamesBuiltInPacing) {
    PublisherServices services;
    StartIn(services, folder);
    auto answer = Get(services, "/remote-settings.json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    // The file the server was built from, not a copy that went stale.
    EXPECT_EQ(answer->body, ReadFile(std::filesystem::path(INKBLOOM_SOURCE_DIR) / "tools/services/remote-settings.json"));
    // Read as the game reads it, it holds the pacing the game ships with.
    const Game::JsonData document = Game::JsonData::Parse(answer->body);
    // Has to stop the test when either field is missing, since the next two lines dereference
    // both.
    ASSERT_TRUE(document.GameLevelPoints && document.GameTimesInteral);
    EXPECT_EQ(*document.GameLevelPoints, Game::GameConfigs::GameLevelPoints());
    EXPECT_EQ(*document.GameTimesInteral, Game::GameConfigs::GameTimesInteral());
}

// Three starts on one folder, each with a different source in charge: the folder's file wins over
// the shipped one, the config's text wins over the folder's file, and a folder file that is too
// large stops the start instead of falling back to the shipped document.
TEST_F(PublisherServicesTest, RemoteSettingsComeFromTheConfigThenTheFolderThenTheShippedFile) {
    std::filesystem::create_directories(folder);
    const std::string folderDocument = R"({"GameLevelPoints":[2],"GameTimesInteral":[4,4]})";
    std::ofstream(folder / PublisherServices::kRemoteSettingsFile) << folderDocument;
    {
        PublisherServices services;
        StartIn(services, folder);
        auto answer = Get(services, "/remote-settings.json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, folderDocument);
    }
    {
        // The folder still holds the document from the block above, so this answer shows that the
        // config comes first.
        ServicesConfig config;
        config.remoteSettingsDocument = "not even JSON";  // served as it stands, to try the game's handling
        PublisherServices services(config);
        StartIn(services, folder);
        auto answer = Get(services, "/remote-settings.json");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, "not even JSON");
    }
    {
        // Opening the stream empties the old file, so the new one is exactly one byte over the
        // limit.
        std::ofstream(folder / PublisherServices::kRemoteSettingsFile)
            << std::string(PublisherServices::kMaxDocumentBytes + 1, ' ');
        PublisherServices services;
        EXPECT_EQ(services.Start(folder), "") << "an oversized document is refused at start";
        EXPECT_NE(services.LastError().find("remote-settings"), std::string::npos) << services.LastError();
        EXPECT_FALSE(services.IsRunning());
    }
}

// ---------------------------------------------------------------------------------------
// The feedback upload.

TEST_F(PublisherServicesTest, AnUploadIsStoredAsOneFileWithTheRawBodyAndTheDecodedFieldsInOrder) {
    ServicesConfig config;
    // A fixed clock makes the received date in the stored file predictable to the second.
    config.clock = [] { return At(2026, 12, 25, 9, 15, 30); };
    PublisherServices services(config);
    StartIn(services, folder);

    // Not in alphabetical order, and every kind of escape the game's form writes.
    const std::string body =
        "feedback_id=0&email=a%40b.cn&contact_way=a%40b.cn&content=Too%20hard%0a%e7%94%a8%e6%88%b7%3a5"
        "&common_code=Zm9v%252bYmFy%253d&request_time=1798190130&x+y=1+2";
    auto answer = Post(services, body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    // Compared as text, so the order of the keys counts, and so does the fact that the number and
    // the code are strings.
    EXPECT_EQ(answer->body, R"({"log_id":"1","error_code":"0","error_msg":""})");

    EXPECT_EQ(FilesIn(services.UploadsFolder()), std::vector<std::string>{"upload-000001.json"});
    const auto stored = nlohmann::json::parse(ReadFile(services.UploadsFolder() / "upload-000001.json"));
    EXPECT_EQ(stored["log_id"], "1");
    EXPECT_EQ(stored["received"], "Fri, 25 Dec 2026 09:15:30 GMT");
    EXPECT_EQ(stored["body"], body);
    // The values are decoded exactly once: %252b becomes %2b and stays that way, while %0a becomes
    // a line break. A plus sign turns into a space in names as well as in values. A list of pairs
    // is used because the order of the fields is part of what is checked.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"feedback_id", "0"},
        {"email", "a@b.cn"},
        {"contact_way", "a@b.cn"},
        {"content", "Too hard\n\xe7\x94\xa8\xe6\x88\xb7:5"},
        {"common_code", "Zm9v%2bYmFy%3d"},  // the cipher text keeps its own escaping
        {"request_time", "1798190130"},
        {"x y", "1 2"},
    };
    // Stops the test on a wrong count, before the loop reads entries by index.
    ASSERT_EQ(stored["fields"].size(), expected.size()) << stored.dump(1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stored["fields"][i]["name"], expected[i].first) << i;
        EXPECT_EQ(stored["fields"][i]["value"], expected[i].second) << i;
    }
}

TEST_F(PublisherServicesTest, UploadNumbersGoOnAcrossRunsAndNoHalfWrittenFileStays) {
    {
        // This server is gone at the end of the block, so the next one can learn the following
        // number only from what is in the folder.
        PublisherServices services;
        StartIn(services, folder);
        for (const char* expected : {"1", "2"}) {
            auto answer = Post(services, "content=a&common_code=b");
            ASSERT_TRUE(answer);
            EXPECT_EQ(nlohmann::json::parse(answer->body)["log_id"], expected);
        }
    }
    // What a server stopped in the middle of a write leaves.
    std::ofstream(folder / "uploads" / "upload-000003.json.tmp") << "{\"log_id\":";
    PublisherServices again;
    StartIn(again, folder);
    auto answer = Post(again, "content=c&common_code=d");
    ASSERT_TRUE(answer);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["log_id"], "3") << "an earlier upload is never overwritten";
    // The unfinished file has disappeared and its number went to the new upload, because no
    // finished upload had taken it.
    EXPECT_EQ(FilesIn(again.UploadsFolder()),
              (std::vector<std::string>{"upload-000001.json", "upload-000002.json", "upload-000003.json"}));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(again.UploadsFolder() / "upload-000001.json"))["fields"][0]["value"], "a");
}

TEST_F(PublisherServicesTest, TheGamesOwnFormPostArrivesFieldByField) {
    PublisherServices services;
    StartIn(services, folder);
    // The content holds each character that would split or change a form if it went out unescaped:
    // &, =, a space, +, %, a line break and a multi-byte character. The empty contact_way must
    // still arrive as a field, and x%2b must come back unchanged, which needs its percent sign
    // escaped on the way out.
    const Engine::WebRequest::Fields fields = {
        {"feedback_id", "0"}, {"contact_way", ""}, {"content", "a&b=c d+e%\n\xe2\x98\x85"}, {"common_code", "x%2b"}};
    auto request = Engine::WebRequest::PostForm(services.BaseUrl() + PublisherServices::kUploadPath, fields);
    request->Send();
    // The request runs through the manager, so its result is read after the wait has ended. The
    // wait gives up after 15 seconds.
    ASSERT_TRUE(Engine::WebRequestManager::Instance().WaitAll(15));
    ASSERT_EQ(request->Result(), Engine::WebResult::Success) << request->Error();
    EXPECT_EQ(nlohmann::json::parse(request->Text())["error_code"], "0");
    const auto stored = nlohmann::json::parse(ReadFile(services.UploadsFolder() / "upload-000001.json"));
    ASSERT_EQ(stored["fields"].size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(stored["fields"][i]["name"], fields[i].first);
        EXPECT_EQ(stored["fields"][i]["value"], fields[i].second);
    }
}

// One upload that must be refused. The name ends up in the test's name; the body and the type go
// to Post as they stand.
struct BadBody {
    const char* name;
    std::string body;
    std::string type;
};

// Joins the fixture with a parameter, so each body runs as its own test with a new folder and a
// new server.
class BadUploadTest : public PublisherServicesTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(BadUploadTest, IsAnsweredWithErrorCodeOneAndNothingIsStored) {
    PublisherServices services;
    StartIn(services, folder);
    auto answer = Post(services, GetParam().body, GetParam().type);
    ASSERT_TRUE(answer);
    // The refusal is told in the body and not by the HTTP status: 200 comes with error_code 1, an
    // empty log_id and a message that is not empty.
    EXPECT_EQ(answer->status, 200);
    const auto result = nlohmann::json::parse(answer->body);
    EXPECT_EQ(result["error_code"], "1");
    EXPECT_EQ(result["log_id"], "");
    EXPECT_FALSE(result["error_msg"].get<std::string>().empty());
    EXPECT_TRUE(FilesIn(services.UploadsFolder()).empty());
    // The server goes on: a good upload after it is the first one stored.
    answer = Post(services, "content=a&common_code=b");
    ASSERT_TRUE(answer);
    // Number 1 shows that the refused upload did not use up a number.
    EXPECT_EQ(nlohmann::json::parse(answer->body)["log_id"], "1");
}

// Each entry breaks one rule: a required field is missing, an escape is not hexadecimal or is cut
// short, a name or a whole pair is empty, a byte stands unescaped, the type is not a form, or
// there are too many fields. The bytes %ff%fe are escaped correctly but decode to something that
// is not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BadUploadTest,
    ::testing::Values(BadBody{"Empty", "", kForm},
                      BadBody{"NoCommonCode", "feedback_id=0&content=hello", kForm},
                      BadBody{"NoContent", "feedback_id=0&common_code=abc", kForm},
                      BadBody{"BrokenEscape", "content=a%zz&common_code=b", kForm},
                      BadBody{"CutEscape", "content=a&common_code=b%2", kForm},
                      BadBody{"NamelessField", "content=a&common_code=b&=c", kForm},
                      BadBody{"EmptyField", "content=a&&common_code=b", kForm},
                      BadBody{"RawSpace", "content=a b&common_code=b", kForm},
                      BadBody{"RawUtf8", "content=\xe7\x94\xa8&common_code=b", kForm},
                      BadBody{"NotUtf8Once Decoded", "content=%ff%fe&common_code=b", kForm},
                      BadBody{"Json", R"({"content":"a","common_code":"b"})", "application/json"},
                      BadBody{"FormTextAsPlainText", "content=a&common_code=b", "text/plain"},
                      BadBody{"TooManyFields", [] {
                                  // The two required fields are there and 80 more follow, 82 in
                                  // all, so the count is the one thing left to refuse. The lambda
                                  // is called on the spot to give the body.
                                  std::string body = "content=a&common_code=b";
                                  for (int i = 0; i < 80; ++i) body += "&f" + std::to_string(i) + "=1";
                                  return body;
                              }(), kForm}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest does not accept spaces in the name of a parameterised test, so they are taken
        // out. The names must still differ from each other afterwards.
        std::erase(name, ' ');
        return name;
    });

TEST_F(PublisherServicesTest, AFormWithACharsetParameterIsStillAForm) {
    PublisherServices services;
    StartIn(services, folder);
    // Media types are compared without regard to case, and what follows the semicolon is a
    // parameter, so this names the same type as kForm.
    auto answer = Post(services, "content=a&common_code=b", "Application/X-WWW-Form-Urlencoded; charset=UTF-8");
    ASSERT_TRUE(answer);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["error_code"], "0") << answer->body;
}

TEST_F(PublisherServicesTest, BodiesOverTheCapAreRefusedWith413AndLongFormsUnderItAreKept) {
    ServicesConfig config;
    config.maxBodyBytes = 32 * 1024;
    PublisherServices services(config);
    StartIn(services, folder);
    const std::string head = "content=";
    const std::string tail = "&common_code=b";

    // Over the HTTP library's own 8 KiB form limit, under ours: a long review is kept.
    const std::string longForm = head + std::string(20000, 'a') + tail;
    auto answer = Post(services, longForm);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["log_id"], "1");

    // Exactly at the cap is still fine; one byte more is not.
    const std::string atCap = head + std::string(config.maxBodyBytes - head.size() - tail.size(), 'b') + tail;
    answer = Post(services, atCap);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body;
    // The extra letter joins the value of common_code, so the form stays well formed and its
    // length is the only thing wrong with it.
    answer = Post(services, atCap + "c");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["error_code"], "1");

    // A chunked body has no length to refuse up front: it is cut off at the cap.
    httplib::Client client(services.BaseUrl());
    client.set_read_timeout(10, 0);
    answer = client.Post(
        PublisherServices::kUploadPath,
        [&](std::size_t offset, httplib::DataSink& sink) {
            // The offset is the number of bytes written so far. The first call sends the 8-byte
            // head and the later ones 4096 bytes each, until the offset has passed twice the cap,
            // 65536. A server that did not cut the body off would therefore still see it end.
            const std::string chunk = offset == 0 ? head : std::string(4096, 'd');
            sink.write(chunk.data(), chunk.size());
            if (offset > config.maxBodyBytes * 2) sink.done();
            return true;
        },
        kForm);
    if (answer) {
        EXPECT_EQ(answer->status, 413);  // or the server hung up before the client read
    }
    // These are the long form and the one exactly at the cap. The number 3 that follows shows that
    // neither refused body took a number.
    EXPECT_EQ(FilesIn(services.UploadsFolder()), (std::vector<std::string>{"upload-000001.json", "upload-000002.json"}));
    answer = Post(services, "content=a&common_code=b");
    ASSERT_TRUE(answer) << "the server still answers";
    EXPECT_EQ(nlohmann::json::parse(answer->body)["log_id"], "3");
}

TEST_F(PublisherServicesTest, AFullUploadsFolderRefusesMoreWith507) {
    ServicesConfig config;
    config.maxStoredUploads = 2;
    PublisherServices services(config);
    StartIn(services, folder);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Post(services, "content=a&common_code=b")->status, 200);
    // The folder now holds as many uploads as the config allows, so a well-formed one is refused
    // for lack of room, and the count afterwards must still be two.
    auto answer = Post(services, "content=a&common_code=b");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 507);
    EXPECT_EQ(nlohmann::json::parse(answer->body)["error_code"], "1");
    EXPECT_EQ(FilesIn(services.UploadsFolder()).size(), 2u);
}

TEST_F(PublisherServicesTest, AClientThatStopsSendingIsDroppedAndOthersAreServedMeanwhile) {
    ServicesConfig config;
    // One second is far below the ten that the poll further down waits, so a server that keeps to
    // its timeout passes with room to spare.
    config.ioTimeout = seconds(1);
    // The stalled client can hold one worker, which leaves the other to answer the time request.
    config.threads = 2;
    PublisherServices services(config);
    StartIn(services, folder);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(services.Port()));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // The header promises 100 bytes and 10 follow, so the server is left waiting for the other 90.
    // A raw socket is used because an HTTP client would send the whole body.
    const std::string half =
        "POST /help_upload/v1 HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 100\r\n\r\ncontent=a&";
    ASSERT_EQ(::send(fd, half.data(), half.size(), 0), static_cast<ssize_t>(half.size()));

    auto answer = Get(services, "/time");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    // The stalled connection ends from the server's side (an answer and/or the close).
    pollfd waiting{fd, POLLIN, 0};
    // A socket becomes readable when data arrives and also when the other side closes, so either
    // way of giving up ends the wait.
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1) << "the server never gave up on the stalled client";
    char buffer[512];
    // Throws away whatever answer came and goes on until recv reports a close (0) or an error
    // (-1). Reaching the next line therefore shows that the connection has ended.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
    EXPECT_TRUE(FilesIn(services.UploadsFolder()).empty());
}

TEST_F(PublisherServicesTest, ManyClientsAtOnceAreAllServedAndEveryUploadGetsItsOwnNumber) {
    struct Case {
        std::size_t threads, queued;
    };
    // Eight clients meet one worker with a single queue place, then four workers with sixteen
    // places. The first case has more clients than it can hold at once, and still none may be
    // lost.
    for (const Case c : {Case{1, 1}, Case{4, 16}}) {
        ServicesConfig config;
        config.threads = c.threads;
        config.maxQueuedConnections = c.queued;
        PublisherServices services(config);
        // A folder for each case keeps the files of one from being taken for those of the other.
        StartIn(services, dir.path() / ("many-" + std::to_string(c.threads)));
        constexpr int kClients = 8;
        // Sized before the threads start, and each thread writes to its own index, so no lock is
        // needed. The vectors are read after the joins, when all the writes are done.
        std::vector<std::string> logIds(kClients);
        std::vector<int> timeStatus(kClients, 0);
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            // The index is captured by value because the loop goes on changing it. The rest is
            // captured by reference and stays alive until after the joins.
            clients.emplace_back([&, i] {
                httplib::Client client(services.BaseUrl());
                client.set_read_timeout(20, 0);
                if (auto answer = client.Get("/time")) timeStatus[i] = answer->status;
                const std::string body = "content=client" + std::to_string(i) + "&common_code=c";
                if (auto answer = client.Post(PublisherServices::kUploadPath, body, kForm)) {
                    logIds[i] = nlohmann::json::parse(answer->body)["log_id"];
                }
            });
        }
        for (auto& client : clients) client.join();
        std::set<std::string> distinct(logIds.begin(), logIds.end());
        EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kClients)) << c.threads << " workers";
        // A client without an answer leaves an empty text. A single empty text would still count
        // as a distinct value above, so it is looked for separately.
        EXPECT_EQ(distinct.count(""), 0u) << c.threads << " workers";
        EXPECT_EQ(std::count(timeStatus.begin(), timeStatus.end(), 200), kClients) << c.threads << " workers";
        // Each file holds the upload its number was answered with.
        for (int i = 0; i < kClients; ++i) {
            // An empty text has no number in it, and stoull would throw; the failure has been
            // reported above.
            if (logIds[i].empty()) continue;
            const auto stored = nlohmann::json::parse(
                ReadFile(services.UploadsFolder() / Services::UploadStore::FileName(std::stoull(logIds[i]))));
            // The content is the first field of the body, so it names the client that received
            // this number.
            EXPECT_EQ(stored["fields"][0]["value"], "client" + std::to_string(i));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Binding, lifetime, more routes, the request record.

TEST_F(PublisherServicesTest, OnlyTheLoopbackAddressIsBound) {
    // The probe can tell: a socket bound to every address accepts on 127.0.0.2 too.
    const int any = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one and getsockname reads back which.
    sockaddr_in all{};
    all.sin_family = AF_INET;
    all.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(any, reinterpret_cast<sockaddr*>(&all), sizeof all), 0);
    ASSERT_EQ(::listen(any, 1), 0);
    socklen_t length = sizeof all;
    ::getsockname(any, reinterpret_cast<sockaddr*>(&all), &length);
    EXPECT_TRUE(Connects(AF_INET, "127.0.0.2", ntohs(all.sin_port)));
    ::close(any);

    PublisherServices services;
    const std::string base = StartIn(services, folder);
    EXPECT_EQ(base, "http://127.0.0.1:" + std::to_string(services.Port()));
    EXPECT_GT(services.Port(), 0);
    EXPECT_TRUE(Connects(AF_INET, "127.0.0.1", services.Port()));
    EXPECT_FALSE(Connects(AF_INET, "127.0.0.2", services.Port()));
    EXPECT_FALSE(Connects(AF_INET6, "::1", services.Port()));
}

TEST_F(PublisherServicesTest, TwoServersRunSideBySideOnTheirOwnPortsAndFolders) {
    // Both servers live in one process, so any state they shared would show up as equal ports or
    // as uploads counted in the wrong folder.
    PublisherServices first, second;
    StartIn(first, dir.path() / "one");
    StartIn(second, dir.path() / "two");
    ASSERT_TRUE(first.IsRunning() && second.IsRunning());
    EXPECT_NE(first.Port(), second.Port());
    ASSERT_TRUE(Post(first, "content=one&common_code=1"));
    ASSERT_TRUE(Post(second, "content=two&common_code=2"));
    ASSERT_TRUE(Post(second, "content=two&common_code=3"));
    EXPECT_EQ(FilesIn(first.UploadsFolder()).size(), 1u);
    EXPECT_EQ(FilesIn(second.UploadsFolder()).size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(ReadFile(first.UploadsFolder() / "upload-000001.json"))["fields"][0]["value"], "one");

    // Stopping one leaves the other serving.
    const int firstPort = first.Port();
    first.Stop();
    EXPECT_FALSE(Connects(AF_INET, "127.0.0.1", firstPort));
    auto answer = Get(second, "/time");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(PublisherServicesTest, StopIsCleanRepeatableAndAStoppedServerCanStartAgain) {
    PublisherServices services;
    StartIn(services, folder);
    const int port = services.Port();
    // The refused call must change nothing: the old server keeps running, and the upload after it
    // is stored as number 1.
    EXPECT_EQ(services.Start(folder), "") << "already running";
    EXPECT_NE(services.LastError().find("already running"), std::string::npos);
    EXPECT_TRUE(services.IsRunning());
    auto upload = Post(services, "content=a&common_code=b");
    ASSERT_TRUE(upload) << "the refused second start left the running server whole";
    EXPECT_EQ(nlohmann::json::parse(upload->body)["log_id"], "1");

    services.Stop();
    // A second Stop finds nothing running and must do no harm.
    services.Stop();
    EXPECT_FALSE(services.IsRunning());
    EXPECT_EQ(services.BaseUrl(), "");
    EXPECT_FALSE(Connects(AF_INET, "127.0.0.1", port));

    // The same object is used again on the same folder, so Stop must leave it in a state from
    // which Start works.
    StartIn(services, folder);
    auto answer = Get(services, "/time");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(PublisherServicesTest, StartFailsWithAReasonOnATakenPortOrAnUnusableFolder) {
    PublisherServices first;
    StartIn(first, dir.path() / "one");

    PublisherServices second;
    // The folder is a new one, which leaves the taken port as the reason for the failure.
    EXPECT_EQ(second.Start(dir.path() / "two", first.Port()), "");
    EXPECT_NE(second.LastError().find("cannot listen on 127.0.0.1:" + std::to_string(first.Port())), std::string::npos)
        << second.LastError();
    EXPECT_FALSE(second.IsRunning());

    // A regular file stands at the path that is passed as the folder, so no folder can be made
    // there.
    std::ofstream(dir.path() / "a-file") << "in the way";
    PublisherServices third;
    EXPECT_EQ(third.Start(dir.path() / "a-file"), "");
    EXPECT_NE(third.LastError().find("folder"), std::string::npos) << third.LastError();
    EXPECT_FALSE(third.IsRunning());

    // A fixed free port works as asked.
    const int port = first.Port();
    // The port has to be given up before the second server can bind it.
    first.Stop();
    // This is the object whose start failed above, so a failed start must not prevent a later one.
    EXPECT_EQ(second.Start(dir.path() / "two", port), "http://127.0.0.1:" + std::to_string(port)) << second.LastError();
}

TEST_F(PublisherServicesTest, MoreRoutesCanBeAddedBeforeStartButNeverOverTheBuiltInOnes) {
    PublisherServices services;
    EXPECT_TRUE(services.AddGet("/promotion/v1", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"promotions":[]})", "application/json");
    }));
    EXPECT_TRUE(services.AddPost("/cloud/v1", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("got " + request.body, "text/plain");
    }));
    // The refusal must also leave the first handler in place: this one sets no body, so the
    // comparison with the promotions text further down would fail if it had taken over.
    EXPECT_FALSE(services.AddGet("/promotion/v1", [](const httplib::Request&, httplib::Response&) {})) << "taken";
    EXPECT_FALSE(services.AddGet("/time", [](const httplib::Request&, httplib::Response&) {}));
    EXPECT_FALSE(services.AddPost("/help_upload/v1", [](const httplib::Request&, httplib::Response&) {}));
    // A path has to begin with a slash.
    EXPECT_FALSE(services.AddGet("no-slash", [](const httplib::Request&, httplib::Response&) {}));
    StartIn(services, folder);
    EXPECT_FALSE(services.AddGet("/late", [](const httplib::Request&, httplib::Response&) {})) << "only before Start";

    auto answer = Get(services, "/promotion/v1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"promotions":[]})");
    httplib::Client client(services.BaseUrl());
    answer = client.Post("/cloud/v1", "file", "text/plain");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "got file");
    answer = Get(services, "/late");
    ASSERT_TRUE(answer);
    // The route refused after the start is really absent, not merely reported as refused.
    EXPECT_EQ(answer->status, 404);
    // The built-in routes are all still there.
    EXPECT_EQ(Get(services, "/time")->status, 200);
    EXPECT_EQ(Get(services, "/remote-settings.json")->status, 200);
}

TEST_F(PublisherServicesTest, EveryRequestIsRecordedWithItsMethodPathAndStatus) {
    PublisherServices services;
    StartIn(services, folder);
    // The answers to these four requests are ignored, since what the server wrote about them is
    // what counts here.
    Get(services, "/remote-settings.json");
    Post(services, "content=a&common_code=b");
    // Without common_code the upload is refused, but its HTTP status is still 200, so the record
    // shows the same line for both posts.
    Post(services, "content=a");
    Get(services, "/nowhere");

    // The record is written once the answer is out: wait for the last line.
    std::vector<nlohmann::json> lines;
    const auto deadline = steady_clock::now() + seconds(10);
    while (lines.size() < 4 && steady_clock::now() < deadline) {
        // Each round reads the whole file again, so the lines of the round before must go or they
        // would be counted twice.
        lines.clear();
        std::istringstream text(ReadFile(services.RequestLog()));
        for (std::string line; std::getline(text, line);) lines.push_back(nlohmann::json::parse(line));
        if (lines.size() < 4) std::this_thread::sleep_for(milliseconds(5));
    }
    // Also catches the case where the ten seconds ran out with fewer lines.
    ASSERT_EQ(lines.size(), 4u);
    // A multiset keeps both of the equal POST lines, where a set would merge them, and it leaves
    // open the order in which the record was written.
    std::multiset<std::string> seen;
    for (const auto& line : lines) {
        EXPECT_TRUE(line.contains("time"));
        seen.insert(line["method"].get<std::string>() + " " + line["path"].get<std::string>() + " " +
                    std::to_string(line["status"].get<int>()));
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{"GET /remote-settings.json 200", "POST /help_upload/v1 200",
                                                "POST /help_upload/v1 200", "GET /nowhere 404"}));
}

}  // namespace
