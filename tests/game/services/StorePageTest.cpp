// The "like" button's store link: on the desktop the store's web page in the browser,
// through the game's URL opener; web links as they are; every other scheme refused
// before anything is opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Settings.h"
#include "game/services/FeedbackUpload.h"
#include "game/ui/UrlOpener.h"
#include "FeedbackTestSupport.h"

namespace {

// Passes links to OpenStorePage and records, through a hook in place of the browser, which
// addresses would be opened. Each test checks two things: the returned bool, and the list of
// opened addresses, which must stay empty when a link is refused. The settings are global, so they
// are cleared before and after each test.
class StorePage : public ::testing::Test {
protected:
    StorePage() {
        Engine::Settings::Clear();
        Engine::Settings::Set("store.webDetailsUrl", "https://store.example.org/store/apps/details");
        // Answers true as a working browser would, so a false from OpenStorePage in these tests
        // comes from its own checks.
        Game::UrlOpener::SetHook([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~StorePage() override { Engine::Settings::Clear(); }

    std::vector<std::string> opened;
};

TEST_F(StorePage, MarketLinkOpensTheWebDetailsPage) {
    EXPECT_TRUE(RateSystem::OpenStorePage("market://details?id=com.inkbloom.puzzle"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(RateSystem::OpenStorePage("MARKET://details?id=com.inkbloom.puzzle"));
    // Whatever follows the id's key is one value: it cannot add a query of its own.
    EXPECT_TRUE(RateSystem::OpenStorePage("market://details?id=com.x&referrer=a b#frag"));
    // In the third address "&", "=", the space and "#" arrive as %26, %3d, %20 and %23. Unescaped,
    // they would start a second parameter or a fragment in the store's address.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "https://store.example.org/store/apps/details?id=com.inkbloom.puzzle",
                          "https://store.example.org/store/apps/details?id=com.inkbloom.puzzle",
                          "https://store.example.org/store/apps/details?id=com.x%26referrer%3da%20b%23frag",
                      }));
}

TEST_F(StorePage, WebLinksOpenAsTheyAre) {
    EXPECT_TRUE(RateSystem::OpenStorePage("https://store.example.org/store/apps/details?id=com.other"));
    EXPECT_TRUE(RateSystem::OpenStorePage("http://store.example.org/x"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.org/store/apps/details?id=com.other",
                                                "http://store.example.org/x"}));
}

// Besides foreign schemes the list holds near misses: a market link to another page, one with an
// empty id, one without the slashes, a web link with no host and one with a space in its host.
TEST_F(StorePage, EveryOtherLinkIsRefused) {
    // Created before the calls, so that it catches whatever they log.
    FeedbackTest::LevelLog log;
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "intent://details#Intent;end",
                             "market://search?q=puzzle", "market://details?id=", "market:details?id=com.x",
                             "ftp://store.example.org/x", "", "https://", "https://exa mple.org/"}) {
        EXPECT_FALSE(RateSystem::OpenStorePage(link)) << link;
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(log.AnyContains("javascript")) << "a refused link is not echoed";
    EXPECT_FALSE(log.AnyContains("passwd"));
}

// The link is one that opens in the first test, so each refusal here is due to the configured
// address. A market address is no use there either, as it has to be one for the web.
TEST_F(StorePage, WebDetailsAddressMustBeAWebAddress) {
    for (const char* details : {"", "file:///tmp/details", "market://details"}) {
        Engine::Settings::Set("store.webDetailsUrl", details);
        EXPECT_FALSE(RateSystem::OpenStorePage("market://details?id=com.inkbloom.puzzle")) << details;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(StorePage, ShippedSettingsOpenTheStoresWebPage) {
    // Loads the settings file from the source tree, so a wrong entry in it fails here. The
    // assertions after it compare against that file's values, not those set in the constructor.
    ASSERT_TRUE(Engine::Settings::Load(std::filesystem::path(INKBLOOM_SOURCE_DIR) / "assets" / "settings.json"));
    const std::string package = Engine::Settings::GetString("packageName");
    ASSERT_FALSE(package.empty());
    // The link is built from the game's own package name, which is what a player's tap would lead
    // to.
    EXPECT_TRUE(RateSystem::OpenStorePage("market://details?id=" + package));
    ASSERT_EQ(opened.size(), 1u);
    // The address opened is the configured page followed by the id. A package name of letters,
    // digits and dots passes through the escaping unchanged.
    EXPECT_EQ(opened[0], Engine::Settings::GetString("store.webDetailsUrl") + "?id=" + package);
    EXPECT_TRUE(Game::UrlOpener::IsWebAddress(opened[0]));
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
    EXPECT_TRUE(Engine::Settings::GetString("store.webDetailsUrl").ends_with("/store/apps/details"));
}

TEST_F(StorePage, SystemRefusalIsReported) {
    // Replaces the recording hook with one that refuses. The link itself is valid, so the false
    // has to come back from the opener.
    Game::UrlOpener::SetHook([](const std::string&) { return false; });
    EXPECT_FALSE(RateSystem::OpenStorePage("market://details?id=com.inkbloom.puzzle"));
}

}  // namespace
