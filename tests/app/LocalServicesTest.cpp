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

#include "engine/DataPaths.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopPublisherSdk.h"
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

class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);
        // The shipped settings: every address empty, the switch off.
        std::ifstream in(std::filesystem::path(INKBLOOM_TEST_RESOURCE_ROOT) / "settings.json");
        Engine::Settings::LoadFromText(std::string(std::istreambuf_iterator<char>(in), {}));
        Engine::DataPaths::SetUserDataDir(dir.path());
        listener = Engine::Log::AddListener([this](Engine::LogLevel level, const std::string& line) {
            if (line.find("Local publisher services") != std::string::npos) lines.emplace_back(level, line);
        });
    }
    void TearDown() override {
        Engine::Log::RemoveListener(listener);
        Engine::DataPaths::SetUserDataDir({});
        Engine::Settings::Clear();
    }

    void ExpectAddressesEmpty() {
        for (const auto& [key, path] : kAddresses) EXPECT_EQ(Engine::Settings::GetString(key), "") << key;  // absent or empty: no request
    }

    TempDir dir{"inkbloom-app-services"};
    std::vector<std::pair<Engine::LogLevel, std::string>> lines;
    int listener = 0;
};

TEST_F(LocalServicesTest, TheShippedSettingsKeepThemOffAndEveryAddressEmpty) {
    EXPECT_FALSE(Engine::Settings::GetBool("services.local", true));
    ExpectAddressesEmpty();
    EXPECT_EQ(App::StartLocalServices(App::Options{}), nullptr);
    ExpectAddressesEmpty();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "local-services"));
    EXPECT_TRUE(lines.empty());
}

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
        EXPECT_EQ(url, services->BaseUrl() + path) << key;
        // And it really leads there.
        httplib::Client client(services->BaseUrl());
        const auto answer = path == PublisherServices::kUploadPath
                                ? client.Post(url.substr(services->BaseUrl().size()), "content=" + key + "&common_code=c",
                                              "application/x-www-form-urlencoded")
                                : client.Get(url.substr(services->BaseUrl().size()));
        ASSERT_TRUE(answer) << key;
        EXPECT_EQ(answer->status, 200) << key;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(services->UploadsFolder()), {}), 3)
        << "one upload through each feedback address";

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Engine::LogLevel::Info);
    EXPECT_EQ(lines[0].second, "Local publisher services listening at " + services->BaseUrl() + " (files in " +
                                   (dir.path() / "local-services").string() + ")");
}

TEST_F(LocalServicesTest, TheSettingSwitchStartsThemAndTheCommandLineOverridesIt) {
    Engine::Settings::Set("services.local", true);
    {
        const auto services = App::StartLocalServices(App::Options{});
        ASSERT_NE(services, nullptr);
        EXPECT_EQ(Engine::Settings::GetString("time.url"), services->BaseUrl() + "/time");
    }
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
    const std::string base = services->BaseUrl();
    services.reset();
    httplib::Client client(base);
    client.set_connection_timeout(2, 0);
    EXPECT_FALSE(client.Get("/time"));
}

TEST_F(LocalServicesTest, IfTheyCannotStartOneWarningAndTheAddressesStayAsTheyWere) {
    std::ofstream(dir.path() / "local-services") << "a file in the folder's place";
    App::Options options;
    options.localServices = true;
    EXPECT_EQ(App::StartLocalServices(options), nullptr);
    ExpectAddressesEmpty();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Engine::LogLevel::Warning);
    EXPECT_NE(lines[0].second.find("could not start"), std::string::npos) << lines[0].second;
    EXPECT_NE(lines[0].second.find("the game plays offline"), std::string::npos) << lines[0].second;
}

TEST_F(LocalServicesTest, ThePromotionEntrysCloudAttributesAndPicturesComeFromThem) {
    const auto savedRoot = Engine::Resources::Root();
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    App::Options options;
    options.localServices = true;
    const auto services = App::StartLocalServices(options);
    ASSERT_NE(services, nullptr);

    // The desktop publisher SDK answers from the served attributes; the player's own file wins.
    auto bridge = Engine::MakeDesktopJavaBridge();
    const auto attribute = [&bridge](const char* key) {
        return *bridge->CallStatic(Engine::DesktopPublisherSdk::Class, "getCloudAttributeValue", Engine::JavaType::String,
                                   {Engine::JavaValue::String(key), Engine::JavaValue::String("none")})
                    .AsString();
    };
    EXPECT_EQ(attribute("uPz2s8k"), "1") << "the entry is switched on";
    EXPECT_EQ(attribute("dPkleB6"), "0");
    EXPECT_EQ(attribute("waYg8KD"), "none") << "not served: the caller's default";
    std::ofstream(Engine::DesktopPublisherSdk::CloudAttributesFile()) << R"({"dPkleB6": 30})";
    EXPECT_EQ(attribute("dPkleB6"), "30");

    httplib::Client client(services->BaseUrl());
    for (const char* key : {"gPAlzUn", "FP16gxm", "nPBH917"}) {
        const std::string url = attribute(key);
        ASSERT_EQ(url.rfind(services->BaseUrl() + "/promotion/pictures/", 0), 0u) << key;
        const auto answer = client.Get(url.substr(services->BaseUrl().size()));
        ASSERT_TRUE(answer) << key;
        EXPECT_EQ(answer->status, 200) << key;
        EXPECT_EQ(answer->body.substr(1, 3), "PNG") << key;
    }
    const auto missing = client.Get("/promotion/pictures/../settings.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    Engine::Resources::SetRoot(savedRoot);
}

}  // namespace
