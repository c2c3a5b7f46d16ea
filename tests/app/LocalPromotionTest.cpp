// The promotion service of the local publisher services, as the game meets it: the
// promotion host the settings point at, the list of our seven sample games for the
// game's own request, their icons, their pages, and the view and click reports written
// to the server's request record.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "app/LocalServices.h"
#include "engine/DataPaths.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "game/promotion/PromotionAd.h"
#include "services/PromotionRoutes.h"
#include "services/PublisherServices.h"
#include "support/TempDir.h"

namespace {

// Starts the local services on the shipped settings for each test and talks to them over HTTP.
// Settings, data folder and resource root are shared by the whole process, so TearDown resets them
// for the next test.
class LocalPromotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Writing to a connection the other end has closed raises SIGPIPE, which by default would
        // end the whole test process.
        std::signal(SIGPIPE, SIG_IGN);
        std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "settings.json");
        Engine::Settings::LoadFromText(std::string(std::istreambuf_iterator<char>(in), {}));
        Engine::DataPaths::SetUserDataDir(dir.path());
        previousRoot = Engine::Resources::Root();
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
        App::Options options;
        options.localServices = true;
        services = App::StartLocalServices(options);
        // A fatal failure in SetUp skips the test body, so the tests can use services without
        // checking it again.
        ASSERT_NE(services, nullptr);
    }
    void TearDown() override {
        // The server stops first, while the folder and resource root it was started with are still
        // in place.
        services.reset();
        Engine::Resources::SetRoot(previousRoot);
        Engine::DataPaths::SetUserDataDir({});
        Engine::Settings::Clear();
    }
    httplib::Result Ask(const std::string& body) {
        httplib::Client client(services->BaseUrl());
        // A server that does not answer within ten seconds gives an empty result, which the tests'
        // ASSERT_TRUE reports.
        client.set_read_timeout(10, 0);
        return client.Post(Services::kPromotionPath, body, "application/json");
    }
    httplib::Result Get(const std::string& url) {
        httplib::Client client(services->BaseUrl());
        client.set_read_timeout(10, 0);
        // Cuts the server's base off the front and leaves the path. The url must begin with
        // BaseUrl(), which the test asserts before calling.
        return client.Get(url.substr(services->BaseUrl().size()));
    }
    std::vector<std::string> RecordedPaths() {
        std::vector<std::string> paths;
        std::ifstream in(services->RequestLog());
        for (std::string line; std::getline(in, line);) {
            // The log holds one JSON record per line. With exceptions off, a line that does not
            // parse becomes a discarded value, which is no object and is skipped.
            const auto record = nlohmann::json::parse(line, nullptr, false);
            if (record.is_object()) paths.push_back(record.value("path", ""));
        }
        return paths;
    }

    TempDir dir{"inkbloom-local-promotion"};
    std::filesystem::path previousRoot;
    std::unique_ptr<Services::PublisherServices> services;
};

TEST_F(LocalPromotionTest, TheGamesRequestGetsOurSevenSampleGamesWithIconsPagesAndReports) {
    // The shipped settings do not know the server's address; starting the services put it there.
    EXPECT_EQ(Engine::Settings::GetString("promotion.host"), services->BaseUrl());
    const auto answer = Ask(Game::UploadMessage::Make("com.inkbloom.puzzle", "75011255").ToJson());
    // The result is false when no response came at all, so this has to precede any use of the
    // arrow.
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    // The game's own reader finds the list: the answer is the shape the bar expects.
    const auto list = Game::PromotionAd::ParseList(answer->body, "75011255");
    ASSERT_EQ(list.size(), 7u);
    std::set<std::string> titles;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Game::ResultItem& item = list[i];
        SCOPED_TRACE(item.pkgname);
        // Entry i is held against sample game i, so the order of the list is tested along with its
        // content.
        EXPECT_EQ(item.res[0].label, Services::SampleGames()[i].title);
        titles.insert(item.res[0].label);
        EXPECT_EQ(item.pkgname, "com.inkbloom.sample." + Services::SampleGames()[i].id);
        // Fetching the two track addresses also makes the server write the reports that the record
        // check at the end looks for.
        for (const std::string& url : {item.res[0].icon, item.clickUrl, item.viewTrack[0], item.clickTrack[0]}) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The added slash keeps a longer port number from passing as the same
            // server.
            ASSERT_EQ(url.rfind(services->BaseUrl() + "/", 0), 0u) << url << ": back at the server";
            const auto got = Get(url);
            ASSERT_TRUE(got) << url;
            EXPECT_EQ(got->status, 200) << url;
        }
        const auto icon = Get(item.res[0].icon);
        EXPECT_EQ(icon->get_header_value("Content-Type"), "image/png");
        // A PNG file begins with the byte 0x89 and then the letters "PNG", so the letters are at 1
        // to 3.
        EXPECT_EQ(icon->body.substr(1, 3), "PNG") << "our own icon art, rasterised";
    }
    // The set drops repeats, so seven entries mean that no two games share a title.
    EXPECT_EQ(titles.size(), 7u);
    const auto paths = RecordedPaths();
    // One view and one click report, from two different games, stand for the fourteen fetched in
    // the loop.
    for (const char* report : {"/promotion/track/view/marblemeadow", "/promotion/track/click/cloudknit"}) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), report), paths.end()) << report << " is in the record";
    }
}

// The adnum asked for is capped by the games there are: 3 gives 3 and 500 gives 7, while 0 is
// still a good request with an empty list. The last three bodies are refused with 400.
TEST_F(LocalPromotionTest, TheAnswerFollowsAdnumAndRefusesWhatIsNoRequest) {
    struct Case {
        std::string body;
        int status;
        std::size_t entries;
    } cases[] = {
        {R"({"osType":"1","packageName":"p","adpid":"42","requestId":"r","adnum":3})", 200, 3},
        {R"({"osType":"1","packageName":"p","adpid":"42","requestId":"r","adnum":500})", 200, 7},
        {R"({"osType":"1","packageName":"p","adpid":"42","requestId":"r","adnum":0})", 200, 0},
        {R"({"adpid":"../../etc"})", 400, 0},
        {R"({"adpid":42})", 400, 0},
        {"not json", 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto answer = Ask(c.body);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        // Refused answers go through the game's reader as well, which must make an empty list of
        // them.
        EXPECT_EQ(Game::PromotionAd::ParseList(answer->body, "42").size(), c.entries);
    }
    // An unknown icon, a name whose encoded slash would lead to another folder, and an unknown
    // game must each get a 404.
    for (const char* path : {"/promotion/icon/unknown.png", "/promotion/icon/..%2Fsettings.png", "/promotion/game/nobody"}) {
        httplib::Client client(services->BaseUrl());
        const auto got = client.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 404) << path;
    }
}

}  // namespace
