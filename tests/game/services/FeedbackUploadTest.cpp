// The feedback upload: the form, its encoding, the request time, the endpoint by build
// type, what a loopback feedback service receives, and what each kind of answer means
// for the panel and its log.
#include "game/services/FeedbackUpload.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/DateTime.h"
#include "engine/net/WebRequestManager.h"
#include "game/services/EncryptUtil.h"
#include "game/services/FeedbackParamUtil.h"
#include "game/services/FeedbackResult.h"
#include "FeedbackTestSupport.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "support/LoopbackServer.h"
#endif

namespace {

using namespace RateSystem;
using Engine::LogLevel;

// ---------------------------------------------------------------------------------------
// The form and its encoding.

std::vector<std::string> Names(const FeedbackForm& form) {
    // Keeps the order of the form, so a comparison with a list checks the sequence as well as the
    // names.
    std::vector<std::string> names;
    for (const auto& field : form) names.push_back(field.first);
    return names;
}

// The address goes into two fields. Without one, email is left out entirely while contact_way
// stays with an empty value, which moves contact_way from index 2 to index 1. The request time is
// written as a signed decimal.
TEST(FeedbackForm, FieldsInOrderAndEmailOnlyWhenGiven) {
    const FeedbackForm withEmail = BuildFeedbackForm("text", "me@example.org", "CODE", 1798187400);
    EXPECT_EQ(withEmail, (FeedbackForm{{"feedback_id", "0"},
                                       {"email", "me@example.org"},
                                       {"contact_way", "me@example.org"},
                                       {"content", "text"},
                                       {"common_code", "CODE"},
                                       {"request_time", "1798187400"}}));
    const FeedbackForm noEmail = BuildFeedbackForm("text", "", "CODE", -5);
    EXPECT_EQ(Names(noEmail),
              (std::vector<std::string>{"feedback_id", "contact_way", "content", "common_code", "request_time"}));
    EXPECT_EQ(noEmail[1].second, "") << "contact_way is sent empty";
    EXPECT_EQ(noEmail.back().second, "-5");
}

// Pairs are joined by '&' with none in front, and an empty value keeps its name and '='. Spaces
// become %20, not '+'. The common code is already escaped when it enters the form, so its "%2b"
// leaves as "%252b".
TEST(FeedbackForm, EncodingEscapesNamesAndValuesByTheFormRule) {
    const FeedbackForm form = {{"content", "Não gosto 100% & <b>\n用户评价星级:3"},
                               {"a b", "x+y=z?"},
                               {"common_code", EncryptUtil::UrlEncode("q1+/x==")},
                               {"empty", ""}};
    EXPECT_EQ(EncodeFeedbackForm(form),
              "content=N%c3%a3o%20gosto%20100%25%20%26%20%3cb%3e%0a%e7%94%a8%e6%88%b7%e8%af%84%e4%bb%b7%e6%98%9f"
              "%e7%ba%a7%3a3"
              "&a%20b=x%2by%3dz%3f"
              "&common_code=q1%252b%252fx%253d%253d"
              "&empty=");
    EXPECT_EQ(EncodeFeedbackForm({}), "");
}

// The clock's fields are converted with no time zone offset: 08:30:00 on 25 December 2026 gives
// 1798187400 wherever the test runs. The other cases are the epoch, the second before it as -1,
// and 2147483647, the largest value a signed 32-bit time can hold.
TEST(FeedbackRequestTime, LocalClockCountedAsIfItWereUtc) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::int64_t fraction;  // ticks of 100 ns
        std::int32_t expected;
    };
    // A fraction of a second is dropped, not rounded.
    for (const Case& c : {Case{2026, 12, 25, 8, 30, 0, 0, 1798187400}, Case{2026, 12, 25, 8, 30, 0, 9'999'999, 1798187400},
                          Case{1970, 1, 1, 0, 0, 0, 0, 0}, Case{1969, 12, 31, 23, 59, 59, 0, -1},
                          Case{2038, 1, 19, 3, 14, 7, 9'999'999, 2147483647}}) {
        // Replaces the local clock, so the result depends on neither the time of the run nor the
        // machine's zone. A fraction of 9'999'999 ticks is one tick short of the next second.
        Engine::DateTime::SetLocalNowOverride(
            Engine::DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, c.fraction));
        EXPECT_EQ(FeedbackRequestTime(), c.expected) << c.year << " +" << c.fraction;
    }
}

// The three addresses differ, so a mix-up between them would show. The branch is chosen at compile
// time: a build with NDEBUG checks that the argument has no effect, and a build without it checks
// that each type gets its own address.
TEST(FeedbackUrl, EndpointForThisBuildType) {
    Engine::Settings::Clear();
    Engine::Settings::Set("feedback.productionUrl", "https://prod.example.org/help_upload/v1");
    Engine::Settings::Set("feedback.preReleaseUrl", "https://pre.example.org/help_upload/v1");
    Engine::Settings::Set("feedback.testUrl", "https://test.example.org/help_upload/v1");
#ifdef NDEBUG
    // What players run never posts to the test services.
    for (UrlType type : {UrlType::Test, UrlType::PreRelease, UrlType::Release}) {
        EXPECT_EQ(FeedbackUrl(type), "https://prod.example.org/help_upload/v1") << static_cast<int>(type);
    }
#else
    EXPECT_EQ(FeedbackUrl(UrlType::Test), "https://test.example.org/help_upload/v1");
    EXPECT_EQ(FeedbackUrl(UrlType::PreRelease), "https://pre.example.org/help_upload/v1");
    EXPECT_EQ(FeedbackUrl(UrlType::Release), "https://prod.example.org/help_upload/v1");
#endif
    // With the settings gone, the result is an empty string in both kinds of build.
    Engine::Settings::Clear();
    EXPECT_EQ(FeedbackUrl(UrlType::Release), "") << "no address shipped: no upload";
}

// Reads the real settings file from the source tree instead of values set by the test. It also
// ties the test constant to the file: a new key there fails here, and the known cipher texts in
// these tests would have to be worked out again.
TEST(FeedbackUrl, ShippedSettingsPostNowhereAndCarryTheSharedKey) {
    ASSERT_TRUE(Engine::Settings::Load(std::filesystem::path(INKBLOOM_SOURCE_DIR) / "assets" / "settings.json"));
    for (UrlType type : {UrlType::Test, UrlType::PreRelease, UrlType::Release}) {
        EXPECT_EQ(FeedbackUrl(type), "") << "the shipped game is offline";
    }
    EXPECT_EQ(Engine::Settings::GetString("feedback.cipherKey"), FeedbackTest::cipherKey);
    Engine::Settings::Clear();
}

// PostFeedback only prepares the request, so nothing is sent to the address given here. An answer
// handled before the request is done must leave the panel open and write no log line. The recorder
// is started first, so it covers the preparing as well.
TEST(FeedbackAnswerHandling, UnfinishedRequestChangesNothing) {
    FeedbackTest::LevelLog log;
    auto request = PostFeedback("http://127.0.0.1:9/help_upload/v1", {});
    EXPECT_EQ(HandleFeedbackAnswer(*request), FeedbackAnswer::StayOpen);
    EXPECT_TRUE(log.Lines().empty());
}

// ---------------------------------------------------------------------------------------
// The service's answer as text.

struct ParseCase {
    const char* name;
    std::string body;
    // When false, the two expected texts below are not compared.
    bool readable;
    const char* errorCode;
    const char* errorMsg;
};

class FeedbackResultParse : public ::testing::TestWithParam<ParseCase> {};

// The ASSERT stops the test when the result and the expectation disagree, so the result is
// dereferenced only when it holds a value. Unreadable cases end at the early return.
TEST_P(FeedbackResultParse, ReadsOnlyTheServicesObject) {
    const auto& c = GetParam();
    const std::optional<FeedbackResult> result = FeedbackResult::Parse(c.body);
    ASSERT_EQ(result.has_value(), c.readable);
    if (!result) return;
    EXPECT_EQ(result->error_code, c.errorCode);
    EXPECT_EQ(result->error_msg, c.errorMsg);
}

// Nested(2) is "[[]]". With a depth of 100000, a parser that recursed without a limit could run
// out of stack, so the body has to be refused before that.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Missing and null fields still make a readable answer with empty texts, but an error code that is
// a number makes the whole body unreadable. Members that are not used may hold other types, yet
// they must still parse: 1e999 is too large for a double and spoils the body although nothing
// reads "n".
INSTANTIATE_TEST_SUITE_P(
    Bodies, FeedbackResultParse,
    ::testing::Values(
        ParseCase{"Success", R"({"log_id":"77","error_code":"0","error_msg":""})", true, "0", ""},
        ParseCase{"ServiceError", R"({"log_id":"","error_code":"1002","error_msg":"pid unknown"})", true, "1002",
                  "pid unknown"},
        ParseCase{"MissingAndNullFieldsAreEmpty", R"({"error_code":null})", true, "", ""},
        ParseCase{"ExtraMembersIgnored", R"({"error_code":"0","trace":{"id":[1,2]}})", true, "0", ""},
        ParseCase{"NumberCodeIsNotTheAnswer", R"({"error_code":0})", false, "", ""},
        ParseCase{"ArrayRoot", R"([{"error_code":"0"}])", false, "", ""},
        ParseCase{"TextRoot", R"("0")", false, "", ""},
        ParseCase{"Truncated", R"({"error_code":"0")", false, "", ""},
        ParseCase{"Html", "<html><body>502 Bad Gateway</body></html>", false, "", ""},
        ParseCase{"Empty", "", false, "", ""},
        ParseCase{"InvalidUtf8", "{\"error_code\":\"0\",\"error_msg\":\"\xff\xfe\"}", false, "", ""},
        ParseCase{"HugeNumber", R"({"error_code":"0","n":1e999})", false, "", ""},
        ParseCase{"DeeplyNested", "{\"error_code\":\"0\",\"x\":" + Nested(100000) + "}", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

// ---------------------------------------------------------------------------------------
// Against a feedback service on loopback.

class FeedbackServer {
public:
    // What the last request carried, whichever path it came to. The hit count alone adds up over
    // the server's life.
    struct Received {
        std::string body, contentType;
        std::multimap<std::string, std::string> params;
        int hits = 0;
    };

    // Registers every path before the server starts. Each handler keeps its own copy of status and
    // body because it runs long after this constructor has returned. It records the request first
    // and then gives the fixed answer of its path.
    FeedbackServer() {
        auto serve = [this](const std::string& path, int status, std::string body) {
            server.Post(path, [this, status, body](const httplib::Request& req, httplib::Response& res) {
                {
                    // Handlers run on the server's threads while the test reads through Last(), so
                    // both sides take the mutex. The inner block releases it before the response
                    // is filled in.
                    std::lock_guard lock(mutex);
                    received.body = req.body;
                    received.contentType = req.get_header_value("Content-Type");
                    // Without clearing, fields of an earlier request would stay in the multimap
                    // and spoil the counts that the tests make.
                    received.params.clear();
                    for (const auto& [name, value] : req.params) received.params.emplace(name, value);
                    ++received.hits;
                }
                res.status = status;
                res.set_content(body, "application/json");
            });
        };
        serve("/help_upload/v1", 200, R"({"log_id":"1","error_code":"0","error_msg":""})");
        // The doubled backslashes leave JSON escapes in the body, so the line break, the escape
        // character and U+0085 appear only once the answer is parsed.
        serve("/refused/help_upload/v1", 200,
              "{\"log_id\":\"\",\"error_code\":\"1002\",\"error_msg\":\"bad\\nline\\u001b[31m red\\u0085\"}");
        // The message is 199 one-byte characters, then two characters of three bytes each, then 50
        // more. The first wide character takes bytes 200 to 202, so a cut made by bytes alone
        // could split it.
        serve("/long/help_upload/v1", 200,
              R"({"error_code":"9","error_msg":")" + std::string(199, 'x') + "反馈" + std::string(50, 'y') + "\"}");
        serve("/down/help_upload/v1", 500, R"({"log_id":"","error_code":"500","error_msg":"service down"})");
        serve("/down-ok/help_upload/v1", 500, R"({"log_id":"","error_code":"0","error_msg":""})");
        serve("/html/help_upload/v1", 200, "<html>not json</html>");
        serve("/bare500/help_upload/v1", 500, "");
        server.Start();
    }
    ~FeedbackServer() {
        // Members are destroyed in reverse order, so the record and the mutex would go before the
        // server. Stopping it first keeps a late handler from touching them.
        server.Stop();
    }
    bool Running() const { return server.Running(); }
    // The prefix picks the answer: "/refused" gives /refused/help_upload/v1, and no prefix gives
    // the success path.
    std::string Url(const std::string& prefix = "") const {
        return server.Url(prefix + "/help_upload/v1");
    }
    // Returns a copy made under the lock, so the caller can read it freely while another request
    // comes in.
    Received Last() {
        std::lock_guard lock(mutex);
        return received;
    }

private:
    TestSupport::LoopbackServer server;
    std::mutex mutex;
    Received received;
};

// Joins the pinned phone, a Java bridge and a loopback service for the tests that really send.
class FeedbackUpload : public ::testing::Test {
protected:
    FeedbackUpload() {
        FeedbackTest::PinDevice();
        Engine::JavaBridge::Set(Engine::MakeDesktopJavaBridge());
    }
    ~FeedbackUpload() override {
        // Requests are aborted and waited for before the bridge and the settings go away. The
        // server is a member, so it is destroyed after this body and outlives them too.
        Engine::WebRequestManager::Instance().AbortAll();
        Engine::WebRequestManager::Instance().WaitAll(5);
        Engine::JavaBridge::Set(nullptr);
        Engine::Settings::Clear();
    }
    // The check stands here because a fatal assertion cannot be used in a constructor. If it
    // fails, the test body is not run.
    void SetUp() override { ASSERT_TRUE(server.Running()); }

    // Sends a prepared form and blocks until it is done, so callers can read the result at once. A
    // failed connection also counts as done. The checks are EXPECTs because ASSERT needs a
    // function that returns void.
    std::shared_ptr<Engine::WebRequest> Post(const std::string& url, const FeedbackForm& form) {
        auto request = PostFeedback(url, form);
        EXPECT_FALSE(request->IsSent()) << "the caller sends it";
        request->Send();
        EXPECT_TRUE(Engine::WebRequestManager::Instance().WaitAll(20));
        EXPECT_TRUE(request->IsDone());
        return request;
    }

    FeedbackServer server;
};

// The cipher text of the pinned phone's parameters, as the service must receive it:
// Base64 escaped by UrlEncode and then once more by the form.
std::string TwiceEscaped(const std::string& base64) {
    // Spelled out by hand so that the expected body does not rest on EncryptUtil. A '+' is first
    // "%2b", and escaping its percent sign as "%25" makes "%252b". Other Base64 characters are
    // letters and digits, which neither pass changes.
    std::string out;
    for (const char c : base64) {
        if (c == '+') out += "%252b";
        else if (c == '/') out += "%252f";
        else if (c == '=') out += "%253d";
        else out += c;
    }
    return out;
}

// Belongs to product 12, the pinned parameter text and the shared key, so a change to any of them
// needs a new value here and in the parameter test. The three literals join without a break.
constexpr const char* pinnedCipher =
    "ilEHcPe1isJ7ZArJ2nH9N0zWgnzP1JlKdV4Qa8zbjUWv3KdsWBjLsw5io32csMm94+dRvNe5UK0OxldB51ZjCBJOTGJ+n8ihCwwIN/"
    "Q0x9oCxAGIdvlvUL5lrm5LX1QlIhggQ80GQyMoqd89GYLwZ41C+G/4KTvoPVbrO0MqrjHPaoWBPuZCWc+QP08HJSbQyU2Z+"
    "Qmyqp5rGOks1EPG6MbKUMhD1y/b";

// Compares the raw body byte for byte, then the fields as the server decodes them. The clock is
// pinned so that request_time is known. Both rounds share the same tail and differ only in the
// address fields.
TEST_F(FeedbackUpload, ServiceReceivesExactlyTheForm) {
    const std::optional<std::string> code = FeedbackParamUtil::GetCommonCode(12);
    ASSERT_TRUE(code.has_value());
    Engine::DateTime::SetLocalNowOverride(Engine::DateTime::FromParts(2026, 12, 25, 8, 30, 0));
    const std::string content = "Too hard! Level #3 = 50% fun;\n用户评价星级:0";

    struct Case {
        const char* email;
        std::string expected;
    };
    const std::string tail = "content=Too%20hard%21%20Level%20%233%20%3d%2050%25%20fun%3b%0a%e7%94%a8%e6%88%b7%e8%af"
                             "%84%e4%bb%b7%e6%98%9f%e7%ba%a7%3a0&common_code=" +
                             TwiceEscaped(pinnedCipher) + "&request_time=1798187400";
    // The address with a '+' matters: unescaped, a form reader would turn it into a space. It must
    // travel as %2b and come back unchanged.
    for (const Case& c : {Case{"", "feedback_id=0&contact_way=&" + tail},
                          Case{"a.b+c@x.org", "feedback_id=0&email=a.b%2bc%40x.org&contact_way=a.b%2bc%40x.org&" +
                                                  tail}}) {
        auto request = Post(server.Url(), BuildFeedbackForm(content, c.email, *code, FeedbackRequestTime()));
        EXPECT_EQ(request->Result(), Engine::WebResult::Success) << request->Error();
        const FeedbackServer::Received got = server.Last();
        EXPECT_EQ(got.body, c.expected);
        EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
        // Read as a form, the service gets the texts back and the code still escaped once.
        EXPECT_EQ(got.params.count("email"), std::string(c.email).empty() ? 0u : 1u);
        ASSERT_EQ(got.params.count("contact_way"), 1u);
        EXPECT_EQ(got.params.find("contact_way")->second, c.email);
        EXPECT_EQ(got.params.find("content")->second, content);
        // The server undoes one layer, "%252b" to "%2b", which is exactly the value GetCommonCode
        // returned.
        EXPECT_EQ(got.params.find("common_code")->second, *code);
    }
    // Two posts give two hits, so no request was repeated behind the caller's back.
    EXPECT_EQ(server.Last().hits, 2);
}

struct AnswerCase {
    const char* name;
    // An empty prefix is the success path, which is why the case without a listener needs nullptr.
    const char* path;  // nullptr: nobody listens
    FeedbackAnswer answer;
    LogLevel level;
    std::string line;  // empty: the request's own error text
};

// The base fixture is already a Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class FeedbackAnswers : public FeedbackUpload, public ::testing::WithParamInterface<AnswerCase> {};

// Gets a real answer or a refused connection first, then hands the finished request to
// HandleFeedbackAnswer and checks its verdict, the log level and the exact text of the line.
TEST_P(FeedbackAnswers, AnswerDecidesThePanelAndTheLogLine) {
    const auto& c = GetParam();
    std::string url;
    int sock = -1;
    if (c.path) {
        url = server.Url(c.path);
    } else {
        // A bound socket that does not listen: the connection is refused at once.
        sock = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(sock, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero from the initialiser, so the system picks a free one, and
        // getsockname reads back which one it was.
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length), 0);
        url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/help_upload/v1";
    }
    auto request = Post(url, BuildFeedbackForm("hi", "", "CODE", 1));
    // The socket stays open until the request is done, so no other process can take the port and
    // answer in its place.
    if (sock >= 0) ::close(sock);

    // Recording starts after the post, so lines written while sending do not count towards the
    // single line expected of the handler.
    FeedbackTest::LevelLog log;
    EXPECT_EQ(HandleFeedbackAnswer(*request), c.answer);
    ASSERT_EQ(log.Lines().size(), 1u) << "one line per answer";
    EXPECT_EQ(log.Lines()[0].first, c.level) << log.Lines()[0].second;
    if (!c.line.empty()) {
        EXPECT_EQ(log.Lines()[0].second, c.line);
    } else {
        EXPECT_FALSE(request->Error().empty());
        EXPECT_EQ(log.Lines()[0].second, request->Error());
    }
}

// A readable body decides the outcome whatever the HTTP status: code "0" logs the fixed success
// text, another code logs the service's message, and both close the panel. An unreadable body
// keeps it open with a warning that names the status. In the refused case the control characters
// are dropped but the printable "[31m" stays.
INSTANTIATE_TEST_SUITE_P(
    Service, FeedbackAnswers,
    ::testing::Values(
        AnswerCase{"Success", "", FeedbackAnswer::Close, LogLevel::Info, "反馈成功"},
        // The service's message is untrusted: no line breaks, escapes or C1 controls reach the log.
        AnswerCase{"ServiceError", "/refused", FeedbackAnswer::Close, LogLevel::Info, "badline[31m red"},
        AnswerCase{"LongMessageIsCutBeforeACharacter", "/long", FeedbackAnswer::Close, LogLevel::Info,
                   std::string(199, 'x') + "..."},
        AnswerCase{"ErrorStatusBodyIsReadTheSameWay", "/down", FeedbackAnswer::Close, LogLevel::Info, "service down"},
        AnswerCase{"ErrorStatusWithSuccessCode", "/down-ok", FeedbackAnswer::Close, LogLevel::Info, "反馈成功"},
        AnswerCase{"UnreadableBodyKeepsThePanel", "/html", FeedbackAnswer::StayOpen, LogLevel::Warning,
                   "Feedback: the service's answer could not be read (HTTP 200)"},
        AnswerCase{"ErrorStatusWithoutBody", "/bare500", FeedbackAnswer::StayOpen, LogLevel::Warning,
                   "Feedback: the service's answer could not be read (HTTP 500)"},
        AnswerCase{"NetworkFailureCloses", nullptr, FeedbackAnswer::Close, LogLevel::Info, ""}),
    [](const auto& info) { return std::string(info.param.name); });

#else

// Fails on purpose in a build without the package, so a run that left out the loopback tests
// cannot pass for a full one.
TEST(FeedbackUpload, NeedsTheCppHttplibPackage) {
    FAIL() << "game_tests is built without the cpp-httplib package's flags and library, so the loopback "
              "feedback tests did not build";
}

#endif

}  // namespace
