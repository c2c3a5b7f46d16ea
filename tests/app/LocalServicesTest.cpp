// The game's side of the local publisher services: when they start, where their files
// go, and the service addresses they leave in the settings.
#include "app/LocalServices.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "game/promotion/Utils.h"
#include "services/PublisherServices.h"
#include "support/TempDir.h"

namespace {

using Services::PublisherServices;

// Every address the game reads, and the route each must lead to.
const std::vector<std::pair<std::string, std::string>> kAddresses = {
    {"time.url", "/time"},
    {"feedback.productionUrl", "/help_upload/v1"},
    {"feedback.preReleaseUrl", "/help_upload/v1"},
    {"feedback.testUrl", "/help_upload/v1"},
    {"remoteSettings.url", "/remote-settings.json"},
    {"publisher.cloudUrl", "/cloud/attributes.json"},
};

// Loads the shipped settings, points the user data at a temporary folder and collects the
// services' log lines. It leaves the start to each test, since the options and the state of the
// folder beforehand are what the tests vary.
class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A write to a closed connection must come back as an error instead of ending the test
        // process.
        std::signal(SIGPIPE, SIG_IGN);
        // The shipped settings: every address empty, the switch off.
        std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "settings.json");
        Engine::Settings::LoadFromText(std::string(std::istreambuf_iterator<char>(in), {}));
        Engine::DataPaths::SetUserDataDir(dir.path());
        // Only lines about the services are kept, so a test can count them exactly whatever else
        // is logged meanwhile.
        listener = Engine::Log::AddListener([this](Engine::LogLevel level, const std::string& line) {
            if (line.find("Local publisher services") != std::string::npos) lines.emplace_back(level, line);
        });
    }
    void TearDown() override {
        // The callback captures this fixture, so it must be gone before the fixture is.
        Engine::Log::RemoveListener(listener);
        Engine::DataPaths::SetUserDataDir({});
        Engine::Settings::Clear();
    }

    void ExpectAddressesEmpty() {
        // EXPECT goes on after a failure, so one run names every key that holds an address.
        for (const auto& [key, path] : kAddresses) EXPECT_EQ(Engine::Settings::GetString(key), "") << key;  // absent or empty: no request
    }

    TempDir dir{"inkbloom-app-services"};
    // Level and text of the matching lines, in the order they were logged.
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
    int listener = 0;
};

TEST_F(LocalServicesTest, TheShippedSettingsKeepThemOffAndEveryAddressEmpty) {
    // The fallback given is true, so this passes only if the settings themselves say false.
    EXPECT_FALSE(Engine::Settings::GetBool("services.local", true));
    ExpectAddressesEmpty();
    // Default options leave localServices unset, and the setting decides.
    EXPECT_EQ(App::StartLocalServices(App::Options{}), nullptr);
    ExpectAddressesEmpty();
    // Staying off must leave no trace, neither a folder nor a log line.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "local-services"));
    EXPECT_TRUE(lines.empty());
}

// Checks each address twice: its text in the settings, and then a real request to it.
TEST_F(LocalServicesTest, StartedTheyServeEveryAddressTheGameReadsFromTheDataFolder) {
    App::Options options;
    options.localServices = true;
    const auto services = App::StartLocalServices(options);
    ASSERT_NE(services, nullptr);
    ASSERT_TRUE(services->IsRunning());
    EXPECT_EQ(services->Folder(), dir.path() / "local-services");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "local-services" / "uploads"));

    for (const auto& [key, path] : kAddresses) {
        const std::string url = Engine::Settings::GetString(key);
        // The requests below cut BaseUrl() off the front of this url, which works only if it
        // really begins with it.
        EXPECT_EQ(url, services->BaseUrl() + path) << key;
        // And it really leads there.
        httplib::Client client(services->BaseUrl());
        // The upload route takes a form post and the others a plain GET. The key is sent as the
        // content, so the three uploads differ.
        const auto answer = path == PublisherServices::kUploadPath
                                ? client.Post(url.substr(services->BaseUrl().size()), "content=" + key + "&common_code=c",
                                              "application/x-www-form-urlencoded")
                                : client.Get(url.substr(services->BaseUrl().size()));
        ASSERT_TRUE(answer) << key;
        EXPECT_EQ(answer->status, 200) << key;
    }
    // The braces make the end iterator, so the distance is the number of entries in the folder.
    // Three of the six keys lead to the upload route, which gives 3.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(services->UploadsFolder()), {}), 3)
        << "one upload through each feedback address";

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Engine::LogLevel::Info);
    EXPECT_EQ(lines[0].second, "Local publisher services listening at " + services->BaseUrl() + " (files in " +
                                   (dir.path() / "local-services").string() + ")");
}

// The option has three states: unset follows the setting, while true or false decides by itself.
// Here the setting stays on throughout, and false still keeps the services off.
TEST_F(LocalServicesTest, TheSettingSwitchStartsThemAndTheCommandLineOverridesIt) {
    Engine::Settings::Set("services.local", true);
    {
        // The block ends this server before the second start is tried.
        const auto services = App::StartLocalServices(App::Options{});
        ASSERT_NE(services, nullptr);
        EXPECT_EQ(Engine::Settings::GetString("time.url"), services->BaseUrl() + "/time");
    }
    // The first start filled this address. Emptied by hand, it shows afterwards that the start
    // that was turned down wrote nothing.
    Engine::Settings::Set("time.url", "");
    App::Options off;
    off.localServices = false;
    EXPECT_EQ(App::StartLocalServices(off), nullptr);
    EXPECT_EQ(Engine::Settings::GetString("time.url"), "");
}

TEST_F(LocalServicesTest, TheServerStopsWhenTheGameLetsGoOfIt) {
    App::Options options;
    options.localServices = true;
    auto services = App::StartLocalServices(options);
    ASSERT_NE(services, nullptr);
    // Copied now, because services is null after the reset.
    const std::string base = services->BaseUrl();
    services.reset();
    httplib::Client client(base);
    // Limits the wait to two seconds if the closed port does not refuse at once.
    client.set_connection_timeout(2, 0);
    // False means that no response came; an answer with an error status would still count as true.
    EXPECT_FALSE(client.Get("/time"));
}

TEST_F(LocalServicesTest, IfTheyCannotStartOneWarningAndTheAddressesStayAsTheyWere) {
    // A plain file holding the folder's name keeps the folder from being created. The unnamed
    // stream closes at the end of the statement, so the file is on disk before the start.
    std::ofstream(dir.path() / "local-services") << "a file in the folder's place";
    App::Options options;
    options.localServices = true;
    EXPECT_EQ(App::StartLocalServices(options), nullptr);
    ExpectAddressesEmpty();
    // Exactly one line, and that a warning: a failed start must not also announce a listening
    // address.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Engine::LogLevel::Warning);
    EXPECT_NE(lines[0].second.find("could not start"), std::string::npos) << lines[0].second;
    EXPECT_NE(lines[0].second.find("the game plays offline"), std::string::npos) << lines[0].second;
}

// The promotion videos: the game's own clips served with their list, the list placed where
// the desktop publisher SDK reads cloud files, and the video switch set unless it has a value.
class LocalPromotionVideosTest : public LocalServicesTest {
protected:
    void SetUp() override {
        // The base goes first, so settings and data folder are in place; this class adds only the
        // resource root, where the game's own files are found.
        LocalServicesTest::SetUp();
        savedRoot = Engine::Resources::Root();
        Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp.
        Engine::Resources::SetRoot(savedRoot);
        LocalServicesTest::TearDown();
    }
    // Each call starts a new server that lives as long as the returned pointer, so a test ends it
    // by leaving the block.
    std::unique_ptr<PublisherServices> Start() {
        App::Options options;
        options.localServices = true;
        return App::StartLocalServices(options);
    }
    static std::string Read(const std::filesystem::path& file) {
        // Binary mode keeps line ends as they are, so the text can be compared byte for byte with
        // what the server sends.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path savedRoot;
};

TEST_F(LocalPromotionVideosTest, TheListPointsAtOurOwnClipsOnTheServerWithTheirMd5) {
    const auto services = Start();
    ASSERT_NE(services, nullptr);
    // Read only after the start, which is what places the list.
    const std::string placed = Read(dir.path() / "cloud" / "gamevideo.json");
    const auto list = nlohmann::json::parse(placed);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 2u) << "sample1 and sample2";
    httplib::Client client(services->BaseUrl());
    const auto served = client.Get("/cloud/files/gamevideo.json");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, placed) << "the server answers the placed list";
    for (const auto& entry : list) {
        EXPECT_EQ(entry["pkg_url"], "market://details?id=com.inkbloom.puzzle") << "our own game";
        EXPECT_EQ(entry["package_name"], "com.inkbloom.puzzle");
        const std::string url = entry["video_url"];
        // A prefix test, as the search cannot go past position 0. It asserts because the next line
        // cuts the base off by its length.
        ASSERT_EQ(url.rfind(services->BaseUrl() + "/promotion/videos/", 0), 0u) << url;
        const auto video = client.Get(url.substr(services->BaseUrl().size()));
        ASSERT_TRUE(video) << url;
        EXPECT_EQ(video->status, 200);
        EXPECT_EQ(video->get_header_value("Content-Type"), "video/mp4");
        // The hash function takes a file, so the clip goes to disk first. The unnamed stream
        // closes at the semicolon, which flushes the clip before it is hashed, and trunc clears
        // the clip of the round before.
        std::ofstream(dir.path() / "got.mp4", std::ios::binary | std::ios::trunc) << video->body;
        EXPECT_EQ(Game::Utils::CalculateMd5Hash(dir.path() / "got.mp4"), entry["md5"]) << url;
    }
    // A settings.json does exist in the resource root, so the 404 shows that a real file outside
    // the clips is not handed out.
    const auto other = client.Get("/promotion/videos/settings.json");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404) << "only the clips are served";
    // The folder had no cloud.json before, so the file made by the start holds this one attribute
    // and nothing else.
    EXPECT_EQ(nlohmann::json::parse(Read(dir.path() / "cloud.json")), (nlohmann::json{{"9p3Lag", 1}}));
}

// Covers both cases of the merge. In the first start 9p3Lag is already 4 and stays 4; in the
// second it is absent and is added as 1, while uPz2s8k is kept both times.
TEST_F(LocalPromotionVideosTest, CloudAttributesAlreadyThereAreKept) {
    std::ofstream(dir.path() / "cloud.json") << R"({"9p3Lag": 4, "uPz2s8k": 1})";
    {
        // The server is stopped at the end of the block, before the file is rewritten for the
        // second case.
        const auto services = Start();
        ASSERT_NE(services, nullptr);
    }
    EXPECT_EQ(nlohmann::json::parse(Read(dir.path() / "cloud.json")), (nlohmann::json{{"9p3Lag", 4}, {"uPz2s8k", 1}}));
    std::ofstream(dir.path() / "cloud.json", std::ios::trunc) << R"({"uPz2s8k": 1})";
    {
        const auto services = Start();
        ASSERT_NE(services, nullptr);
    }
    EXPECT_EQ(nlohmann::json::parse(Read(dir.path() / "cloud.json")), (nlohmann::json{{"9p3Lag", 1}, {"uPz2s8k", 1}}));
}

TEST_F(LocalServicesTest, ThePromotionEntrysCloudAttributesAndPicturesComeFromThem) {
    const auto savedRoot = Engine::Resources::Root();
    // The plain fixture does not set a resource root, so this test sets it and puts it back at the
    // end.
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    App::Options options;
    options.localServices = true;
    const auto services = App::StartLocalServices(options);
    ASSERT_NE(services, nullptr);

    // The desktop publisher SDK answers from the served attributes; the player's own file wins.
    auto bridge = Engine::MakeDesktopJavaBridge();
    // Asks through the bridge, the way the game would. The default "none" tells an attribute that
    // is not served from one that is served as "0".
    const auto attribute = [&bridge](const char* key) {
        return *bridge->CallStatic(Engine::DesktopPublisherSdk::Class, "getCloudAttributeValue", Engine::JavaType::String,
                                   {Engine::JavaValue::String(key), Engine::JavaValue::String("none")})
                    .AsString();
    };
    EXPECT_EQ(attribute("uPz2s8k"), "1") << "the entry is switched on";
    EXPECT_EQ(attribute("dPkleB6"), "0");
    EXPECT_EQ(attribute("waYg8KD"), "none") << "not served: the caller's default";
    // Written between two calls on the same bridge: the second call answers 30 where the first
    // answered 0, so the player's file counts at once, without a restart.
    std::ofstream(Engine::DesktopPublisherSdk::CloudAttributesFile()) << R"({"dPkleB6": 30})";
    EXPECT_EQ(attribute("dPkleB6"), "30");

    httplib::Client client(services->BaseUrl());
    // These three attributes hold picture addresses, which must lead back to this server.
    for (const char* key : {"gPAlzUn", "FP16gxm", "nPBH917"}) {
        const std::string url = attribute(key);
        ASSERT_EQ(url.rfind(services->BaseUrl() + "/promotion/pictures/", 0), 0u) << key;
        const auto answer = client.Get(url.substr(services->BaseUrl().size()));
        ASSERT_TRUE(answer) << key;
        EXPECT_EQ(answer->status, 200) << key;
        // Skips the first signature byte, 0x89, and compares the three letters after it.
        EXPECT_EQ(answer->body.substr(1, 3), "PNG") << key;
    }
    // The two dots would lead out of the pictures route. The server must still answer, and with a
    // 404.
    const auto missing = client.Get("/promotion/pictures/../settings.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    Engine::Resources::SetRoot(savedRoot);
}

}  // namespace
