// The desktop publisher SDK's served cloud attributes ("publisher.cloudUrl") against a
// loopback server: fetched once per address and answered from then on, the player's own
// cloud.json winning over them, and every answer that is not a small, shallow JSON
// object (an error status, a list, a body too deep or too large, a non-http address)
// taken as no attributes with one warning that repeats nothing of it.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)
#include "support/LoopbackServer.h"

namespace {

using namespace Engine;

// Serves test documents from a local server and reads attributes through the Java bridge, the way
// the game does. The request counter shows whether an answer came from the network or from what
// was kept.
class CloudUrl : public ::testing::Test {
protected:
    CloudUrl() {
        // Points the user data folder at a temporary one, so the player's cloud.json read and
        // written here is never the real one.
        DataPaths::SetUserDataDir(dir.path());
        Settings::Clear();
        // Runs on the server's own thread, hence the lock around the counter and the documents.
        // The request is counted before the name is examined, so a 404 counts too.
        server.Get(R"(/doc/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++requests;
            const std::string name = req.matches[1];
            if (name == "missing") {
                res.status = 404;
                return;
            }
            res.set_content(documents[name], "application/json");
        });
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(server.Start());
    }
    ~CloudUrl() override {
        // The server is declared before the mutex and the documents, so these would be destroyed
        // first. Stopping it here ends the handler's use of them in time.
        server.Stop();
        DataPaths::SetUserDataDir({});
        Settings::Clear();
    }
    std::string Url(const std::string& name) const { return server.Url("/doc/" + name); }
    // Passes \"default\" as the fallback, so that answer means the attribute has no value. Values
    // arrive as text whatever their JSON type: a served 1 reads as \"1\".
    std::string Attribute(const char* key) {
        return *bridge->CallStatic(DesktopPublisherSdk::Class, "getCloudAttributeValue", JavaType::String,
                                   {JavaValue::String(key), JavaValue::String("default")})
                    .AsString();
    }
    int Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }

    TempDir dir{"inkbloom-cloud-url"};
    std::shared_ptr<DesktopJavaBridge> bridge = MakeDesktopJavaBridge();
    TestSupport::LoopbackServer server;
    std::mutex mutex;
    std::map<std::string, std::string> documents;
    int requests = 0;
};

TEST_F(CloudUrl, ServedAttributesAreFetchedOnceAndTheLocalFileWins) {
    documents["good"] = R"({"uPz2s8k": 1, "dPkleB6": 0, "nPBH917": "http://127.0.0.1/b.png"})";
    Settings::Set("publisher.cloudUrl", Url("good"));
    EXPECT_EQ(Attribute("uPz2s8k"), "1");
    EXPECT_EQ(Attribute("nPBH917"), "http://127.0.0.1/b.png");
    EXPECT_EQ(Attribute("GHVeFEC"), "default");
    EXPECT_EQ(Requests(), 1) << "answered from what was fetched";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next read. It is picked up although the served attributes were already fetched: 12 replaces
    // the served 0.
    std::ofstream(DesktopPublisherSdk::CloudAttributesFile()) << R"({"dPkleB6": 12, "uPz2s8k": null})";
    EXPECT_EQ(Attribute("dPkleB6"), "12");
    EXPECT_EQ(Attribute("uPz2s8k"), "default") << "a null in the player's file stands for no value";
    Settings::Set("publisher.cloudUrl", "");
    EXPECT_EQ(Attribute("nPBH917"), "default");
    EXPECT_EQ(Requests(), 1);
}

// Each document with content carries uPz2s8k with the value 1, so a wrongly accepted answer would
// read \"1\" and not \"default\".
TEST_F(CloudUrl, AnythingButASmallShallowObjectIsNoAttributes) {
    documents["list"] = R"([{"uPz2s8k": 1}])";
    documents["broken"] = R"({"uPz2s8k": 1)";
    // This is valid JSON, so the nesting under x is the sole ground for refusing it.
    documents["deep"] = R"({"uPz2s8k": 1, "x": [[[[[[[[[[1]]]]]]]]]]})";
    // Also valid and shallow, but the padding alone is 300 * 1024 = 307200 bytes.
    documents["large"] = R"({"uPz2s8k": 1, "pad": ")" + std::string(300 * 1024, 'a') + "\"}";
    for (const char* name : {"list", "broken", "deep", "large", "missing"}) {
        TestSupport::LogCatcher log;
        Settings::Set("publisher.cloudUrl", Url(name));
        EXPECT_EQ(Attribute("uPz2s8k"), "default") << name;
        // The second read shows that a failure is remembered as well: it must bring neither
        // another request nor another warning.
        EXPECT_EQ(Attribute("uPz2s8k"), "default") << name;
        // Fatal on purpose, since the next line reads the first entry.
        ASSERT_EQ(log.Lines().size(), 1u) << name << ": one warning, and only once";
        EXPECT_EQ(log.Lines()[0].find("uPz2s8k"), std::string::npos) << name << ": nothing of the answer is logged";
    }
    // Five names with two reads each gave five requests, the 404 among them.
    EXPECT_EQ(Requests(), 5);

    TestSupport::LogCatcher log;
    Settings::Set("publisher.cloudUrl", "file://" + DesktopPublisherSdk::CloudAttributesFile().string());
    // The file exists and holds the attribute, so \"default\" can't be explained by a missing
    // document. Its name differs from the player's own file, which leaves the address as the one
    // way to reach it.
    std::ofstream(dir.path() / "other.json") << R"({"uPz2s8k": 1})";
    Settings::Set("publisher.cloudUrl", "file://" + (dir.path() / "other.json").string());
    EXPECT_EQ(Attribute("uPz2s8k"), "default") << "only http and https are fetched";
}

}  // namespace

#endif
