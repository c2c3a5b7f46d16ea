// The desktop publisher SDK: the analytics log, cloud attributes and files, ids and
// consent, reached through the desktop Java bridge as the game reaches them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/DataPaths.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

using namespace Engine;

namespace {

// Gives each test its own data folder, a preferences store inside it and cleared settings, then
// reaches the SDK through a bridge of its own. The folder setting, the store and the settings are
// shared by the whole process, so they are set up and undone around every test. As members, dir
// and bridge are built before the constructor body runs, which is why dir.path() can be used
// there.
class PublisherSdk : public ::testing::Test {
protected:
    PublisherSdk() {
        DataPaths::SetUserDataDir(dir.path());
        PlayerPrefs::Open(dir.path() / "prefs.sqlite");
        Settings::Clear();
    }
    // The body runs before the members are destroyed, so the store is closed while dir still
    // exists.
    ~PublisherSdk() override {
        PlayerPrefs::Close();
        DataPaths::SetUserDataDir({});
        Settings::Clear();
    }

    // The result type goes to the bridge with the call, so a test names the type that it then
    // reads with AsString or AsBoolean.
    JavaValue Call(const char* method, JavaType result, JavaArgs args = {}) {
        return bridge->CallStatic(DesktopPublisherSdk::Class, method, result, args);
    }
    // Serves any void method, including setPersonalizedAdAgree, which writes no analytics line.
    void Log(const char* method, JavaArgs args = {}) { Call(method, JavaType::Void, std::move(args)); }

    // A file that does not exist gives an empty list, the same as an empty file; the consent test
    // relies on this.
    std::vector<std::string> RawLines() const {
        std::vector<std::string> lines;
        std::ifstream in(DesktopPublisherSdk::AnalyticsFile());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> out;
        for (const auto& l : RawLines()) out.push_back(nlohmann::json::parse(l));  // throws if not JSON
        return out;
    }

    TempDir dir{"inkbloom-publisher-test"};
    std::shared_ptr<DesktopJavaBridge> bridge = MakeDesktopJavaBridge();
};

// Covers the three ways parameters arrive: none at all, a Bundle or HashMap object, and plain
// arguments that the SDK has to name itself.
TEST_F(PublisherSdk, EveryLogCallIsOneJsonLineInCallOrder) {
    JavaObjectPtr bundle = bridge->NewObject("android.os.Bundle", {});
    bridge->Call(bundle, "putString", JavaType::Void, {JavaValue::String("type_s"), JavaValue::String("REWARD")});
    // 1LL << 40 is 1099511627776, too large for 32 bits, so a value narrowed to int on its way to
    // the file would fail the comparison below.
    bridge->Call(bundle, "putLong", JavaType::Void, {JavaValue::String("n_l"), JavaValue::Long(1LL << 40)});
    JavaObjectPtr map = bridge->NewObject("java.util.HashMap", {});
    bridge->Call(map, "put", JavaType::Object, {JavaValue::String("Level_EnterNum"), JavaValue::String("7")});

    Log("logByFlurry", {JavaValue::String("Game_Start")});
    Log("logClick", {JavaValue::String("Gamestart")});
    Log("logClick", {JavaValue::String("XGAME_ADV_OPERATION_DEBUG"), JavaValue::Object(bundle)});
    Log("logByFlurry", {JavaValue::String("Level_EnterNum"), JavaValue::Object(map)});
    Log("logAdvReady", {JavaValue::String(""), JavaValue::String("reward"), JavaValue::Int(0)});
    Log("logEvent", {JavaValue::Int(67240565), JavaValue::Object(bundle)});
    Log("logMainPageShow");
    Log("logPaySuccess", {JavaValue::String("t"), JavaValue::String("card"), JavaValue::String("EUR"), JavaValue::Double(0.99),
                          JavaValue::Long(100), JavaValue::String("gold"), JavaValue::Long(1)});

    const auto raw = RawLines();
    // Has to stop the test on a mismatch, because the loop and the checks after it index lines up
    // to 7.
    ASSERT_EQ(raw.size(), 8u);
    const auto lines = Lines();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"logByFlurry", "Game_Start"}, {"logClick", "Gamestart"},      {"logClick", "XGAME_ADV_OPERATION_DEBUG"},
        {"logByFlurry", "Level_EnterNum"}, {"logAdvReady", "logAdvReady"}, {"logEvent", "show"},
        {"logMainPageShow", "logMainPageShow"}, {"logPaySuccess", "logPaySuccess"},
    };
    // The event is the first text for logByFlurry and logClick, "show" for logEvent, and the
    // method's own name for the other three. Parameters must be an object even for
    // logMainPageShow, which passes nothing.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i]["type"], expected[i].first) << i;
        EXPECT_EQ(lines[i]["event"], expected[i].second) << i;
        EXPECT_TRUE(lines[i]["time"].is_string()) << i;
        EXPECT_TRUE(lines[i]["parameters"].is_object()) << i;
    }
    EXPECT_EQ(lines[2]["parameters"], (nlohmann::json{{"type_s", "REWARD"}, {"n_l", 1LL << 40}}));
    EXPECT_EQ(lines[3]["parameters"], (nlohmann::json{{"Level_EnterNum", "7"}}));
    // Plain arguments get fixed keys in the order they were passed. The empty trigger is kept as
    // "" rather than left out, and isReady stays the number 0, which does not compare equal to
    // false.
    EXPECT_EQ(lines[4]["parameters"], (nlohmann::json{{"trigger", ""}, {"type", "reward"}, {"isReady", 0}}));
    EXPECT_EQ(lines[7]["parameters"]["virtualCoinNum"], 100);
    EXPECT_DOUBLE_EQ(lines[7]["parameters"]["realCoinNum"].get<double>(), 0.99);
}

// The byte 0xff never occurs in valid UTF-8, and nlohmann's dump throws on such text by default.
// Lines() parses what was written, so the count of one also proves that the line is valid JSON.
TEST_F(PublisherSdk, TextsThatAreNotValidUtf8StillGiveAJsonLine) {
    Log("logClick", {JavaValue::String("bad \xff name")});
    ASSERT_EQ(Lines().size(), 1u);
}

TEST_F(PublisherSdk, AnUnwritableLogIsReportedAndTheGameGoesOn) {
    std::filesystem::create_directories(DesktopPublisherSdk::AnalyticsFile());  // a folder where the file should be
    TestSupport::LogCatcher log;
    EXPECT_NO_THROW(Log("logClick", {JavaValue::String("x")}));
    EXPECT_TRUE(log.Contains("Analytics log cannot be opened"));
}

TEST_F(PublisherSdk, CloudAttributesAnswerTheStoredTextOrTheDefault) {
    auto attribute = [&](const char* key, const char* def) {
        // The result of AsString is dereferenced unchecked, so the SDK has to answer with a text
        // in every case, defaults included.
        return *Call("getCloudAttributeValue", JavaType::String, {JavaValue::String(key), JavaValue::String(def)}).AsString();
    };
    EXPECT_EQ(attribute("uPz2s8k", "0"), "0") << "no cloud file yet";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next lookup reads it.
    std::ofstream(DesktopPublisherSdk::CloudAttributesFile())
        << R"({"uPz2s8k": "1", "AGcTku": 900, "flag": true, "gone": null, "GHVeFEC": "abc"})";
    // The same key gave the default a moment ago, so a missing file must not be remembered; the
    // "not json" step below needs a fresh read too.
    EXPECT_EQ(attribute("uPz2s8k", "0"), "1");
    // Values that are not strings come back as text: 900 as "900" and true as "true". A null
    // counts as absent and gives the default.
    EXPECT_EQ(attribute("AGcTku", "1800"), "900");
    EXPECT_EQ(attribute("flag", ""), "true");
    EXPECT_EQ(attribute("gone", "d"), "d");
    EXPECT_EQ(attribute("absent", "d"), "d");
    EXPECT_EQ(attribute("GHVeFEC", "5"), "abc");

    std::ofstream(DesktopPublisherSdk::CloudAttributesFile()) << "not json";
    TestSupport::LogCatcher log;
    EXPECT_EQ(attribute("uPz2s8k", "0"), "0");
    EXPECT_TRUE(log.Contains("Cloud attributes file is not a JSON object"));
}

TEST_F(PublisherSdk, CloudFilesAreReadOnlyFromTheCloudFolder) {
    auto file = [&](const std::string& name) {
        return *Call("getCloudFileContent", JavaType::String, {JavaValue::String(name)}).AsString();
    };
    std::filesystem::create_directories(DesktopPublisherSdk::CloudFolder());
    std::ofstream(DesktopPublisherSdk::CloudFolder() / "gamevideo.json") << "[1,2]";
    // Has content on purpose: if the lookup ever followed "../" to this file, the answer would be
    // "outside" and not "".
    std::ofstream(dir.path() / "secret.txt") << "outside";
    EXPECT_EQ(file("gamevideo.json"), "[1,2]");
    EXPECT_EQ(file("other.json"), "");
    // Parent steps, an absolute path, a subfolder, a bare ".." and an empty name all get the same
    // "" as a file that is not there.
    for (const char* bad : {"../secret.txt", "/etc/passwd", "sub/x.json", "..", ""}) EXPECT_EQ(file(bad), "") << bad;
}

TEST_F(PublisherSdk, ClientIdIsMadeOnceAndKeptOrTakenFromTheSettings) {
    const std::string first = *Call("getCID", JavaType::String).AsString();
    // The id is 32 lowercase hexadecimal digits, and find_first_not_of returns npos only if no
    // other character occurs.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(*Call("getCID", JavaType::String).AsString(), first);
    EXPECT_EQ(PlayerPrefs::GetString(DesktopPublisherSdk::ClientIdKey), first);

    // Kept across runs (a new SDK object over the same store).
    auto again = MakeDesktopJavaBridge();
    EXPECT_EQ(*again->CallStatic(DesktopPublisherSdk::Class, "getCID", JavaType::String, {}).AsString(), first);

    // The setting wins even though an id is already stored in the preferences.
    Settings::Set("publisher.clientId", "fixed-id");
    EXPECT_EQ(*Call("getCID", JavaType::String).AsString(), "fixed-id");
}

TEST_F(PublisherSdk, EuropeChannelAndConsent) {
    EXPECT_FALSE(Call("isEurope", JavaType::Boolean).AsBoolean());
    Settings::Set("publisher.isEurope", true);
    EXPECT_TRUE(Call("isEurope", JavaType::Boolean).AsBoolean());
    EXPECT_EQ(*Call("getChannelID", JavaType::String).AsString(), "desktop");

    // Without a stored answer consent is false; agreeing stores 1 under ConsentKey, and a later
    // refusal takes it back.
    EXPECT_FALSE(Call("isPersonalizedAdEnable", JavaType::Boolean).AsBoolean());
    Log("setPersonalizedAdAgree", {JavaValue::Boolean(true)});
    EXPECT_TRUE(Call("isPersonalizedAdEnable", JavaType::Boolean).AsBoolean());
    EXPECT_EQ(PlayerPrefs::GetInt(DesktopPublisherSdk::ConsentKey), 1);
    Log("setPersonalizedAdAgree", {JavaValue::Boolean(false)});
    EXPECT_FALSE(Call("isPersonalizedAdEnable", JavaType::Boolean).AsBoolean());
    EXPECT_TRUE(RawLines().empty()) << "consent is not an analytics event";
}

}  // namespace
