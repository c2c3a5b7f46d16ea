// The settings document is edited by hand: a value of the wrong type or out of range is
// named once in the log (the key, never the value) and the reader's default is used.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Settings.h"
#include "engine/platform/DesktopAdNetwork.h"
#include "support/SceneFixture.h"

namespace {

using Engine::Settings;
using TestSupport::LogCatcher;

// Settings are static and shared by the whole test program, so they are cleared on both sides of a
// test: before, to drop what others left, and after, so hand-made values don't leak out. The
// catcher is a member, so each test starts with a new one that is listening before SetUp runs.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::Clear(); }
    void TearDown() override { Settings::Clear(); }
    LogCatcher log;
};

struct ReadCase {
    const char* document;
    std::function<double()> read;  // every reader's result as a number
    // Compared exactly, without a tolerance. That works because defaults and good values must come
    // back unchanged, and 4294967295 fits a double without loss.
    double expected;
    const char* warning;  // "" when the read must stay quiet
};

TEST_F(SettingsTest, WrongValuesGiveTheDefaultWithOneWarningNamingTheKey) {
    // The warning's wording follows the bounds passed by the reader: both give "from 0 to 1", a
    // lower one alone "of at least 0", none just the kind of value. A null counts as a wrong
    // value, not as an absent key, and 3.5 is refused as a whole number, not rounded.
    const ReadCase cases[] = {
        {R"({"ads": {"fillRate": "lots"}})", [] { return Settings::GetNumber("ads.fillRate", 0.9, 0, 1); }, 0.9,
         "Settings: ads.fillRate is not a number from 0 to 1; the default is used"},
        {R"({"ads": {"fillRate": 1.5}})", [] { return Settings::GetNumber("ads.fillRate", 0.9, 0, 1); }, 0.9,
         "Settings: ads.fillRate is not a number from 0 to 1; the default is used"},
        {R"({"ads": {"videoSeconds": -3}})", [] { return Settings::GetNumber("ads.videoSeconds", 5, 0, 3600); }, 5,
         "Settings: ads.videoSeconds is not a number from 0 to 3600; the default is used"},
        {R"({"ads": {"videoSeconds": null}})", [] { return Settings::GetNumber("ads.videoSeconds", 5, 0); }, 5,
         "Settings: ads.videoSeconds is not a number of at least 0; the default is used"},
        {R"({"ads": {"seed": 3.5}})", [] { return static_cast<double>(Settings::GetInt("ads.seed", 7, 0)); }, 7,
         "Settings: ads.seed is not a whole number of at least 0; the default is used"},
        {R"({"ads": {"seed": -1}})", [] { return static_cast<double>(Settings::GetInt("ads.seed", 7, 0)); }, 7,
         "Settings: ads.seed is not a whole number of at least 0; the default is used"},
        {R"({"ads": {"seed": 99999999999}})", [] { return static_cast<double>(Settings::GetInt("ads.seed", 7)); }, 7,
         "Settings: ads.seed is not a whole number; the default is used"},
        {R"({"publisher": {"isEurope": "yes"}})", [] { return Settings::GetBool("publisher.isEurope", true) ? 1.0 : 0.0; },
         1, "Settings: publisher.isEurope is not true or false; the default is used"},
        {R"({"ads": {"appKey": 1234}})", [] { return Settings::GetString("ads.appKey", "none") == "none" ? 1.0 : 0.0; },
         1, "Settings: ads.appKey is not a text; the default is used"},
        // Good values and absent keys are read without a word.
        {R"({"ads": {"fillRate": 0.25}})", [] { return Settings::GetNumber("ads.fillRate", 0.9, 0, 1); }, 0.25, ""},
        {R"({"ads": {"seed": 4294967295}})",
         [] { return static_cast<double>(Settings::GetInt("ads.seed", 7, 0, 4294967295LL)); }, 4294967295.0, ""},
        {R"({"ads": {}})", [] { return Settings::GetNumber("ads.videoSeconds", 5, 0); }, 5, ""},
        {R"({"publisher": {"isEurope": false}})", [] { return Settings::GetBool("publisher.isEurope", true) ? 1.0 : 0.0; },
         0, ""},
    };
    for (const auto& c : cases) {
        log.Clear();
        // Loading must replace the whole document and forget earlier warnings. The first two cases
        // both expect a warning for ads.fillRate, and the empty ads case would warn if the earlier
        // null for videoSeconds were still there.
        Settings::LoadFromText(c.document);
        EXPECT_EQ(c.read(), c.expected) << c.document;
        EXPECT_EQ(c.read(), c.expected) << c.document << " (read again)";
        // Tests the first character, so the quiet cases with an empty text skip the count.
        if (*c.warning) {
            EXPECT_EQ(log.Count(c.warning), 1) << c.document << ": one warning however often it is read";
        }
        // The total catches extra lines of any wording, which the count of one known text would
        // miss.
        EXPECT_EQ(log.Lines().size(), *c.warning ? 1u : 0u) << c.document;
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.find("lots"), std::string::npos) << "the value is never logged: " << line;
        }
    }
}

TEST_F(SettingsTest, AReplacedOrResetValueIsJudgedAgain) {
    Settings::LoadFromText(R"({"ads": {"fillRate": "lots"}})");
    Settings::GetNumber("ads.fillRate", 1, 0, 1);
    Settings::LoadFromText(R"({"ads": {"fillRate": "more"}})");
    Settings::GetNumber("ads.fillRate", 1, 0, 1);
    // Set must reset the verdict for its key just as a load does. The three bad values "lots",
    // "more" and "most" therefore give three warnings, though the text is the same each time.
    Settings::Set("ads.fillRate", "most");
    Settings::GetNumber("ads.fillRate", 1, 0, 1);
    EXPECT_EQ(log.Count("Settings: ads.fillRate is not a number from 0 to 1; the default is used"), 3);
}

// The test ad network's configuration as a tester writes it by hand.
TEST_F(SettingsTest, TheAdNetworkUsesItsDefaultsForWrongValues) {
    Settings::LoadFromText(
        R"({"ads": {"fillRate": "lots", "videoSeconds": -3, "interstitialSeconds": 2, "bannerFillRate": 0.5,
                    "rewardedBeforeClosed": "no", "seed": "abc"}})");
    const auto config = Engine::DesktopAdNetwork::Config::FromSettings();
    EXPECT_EQ(config.videoFillRate, 1.0) << "the default fill, not a clamp of a text";
    EXPECT_EQ(config.interstitialFillRate, 1.0);
    EXPECT_EQ(config.bannerFillRate, 0.5) << "good values are kept";
    EXPECT_EQ(config.videoSeconds, 5.0f);
    EXPECT_EQ(config.interstitialSeconds, 2.0f);
    // The text "no" isn't taken as false; it is a wrong type, so the default of true holds.
    EXPECT_TRUE(config.rewardedBeforeClosed);
    EXPECT_FALSE(config.seed.has_value()) << "a seed that is no number leaves the network's own";
    for (const char* key : {"ads.fillRate", "ads.videoSeconds", "ads.rewardedBeforeClosed", "ads.seed"}) {
        int lines = 0;
        // The comparison is evaluated before the addition, so each matching line adds 1. The key
        // is enclosed by the prefix and " is not", so a longer key that merely contains it can't
        // match.
        for (const auto& line : log.Lines()) lines += line.find(std::string("Settings: ") + key + " is not") != std::string::npos;
        EXPECT_EQ(lines, 1) << key;
    }
    // Four wrong keys, one line each. Any further line would mean a warning for a good value or an
    // absent key.
    EXPECT_EQ(log.Lines().size(), 4u);
}

}  // namespace
