// The publisher SDK bridge: what reaches the Java class for each facade call, the
// Bundle and HashMap rules, the integer cloud attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>

#include "game/ads/AdsTestSupport.h"
#include "game/ads/NimbrookSDK.h"

using namespace Game;
using AdsTest::Texts;
using Engine::JavaType;

namespace {

// Pins both ends of the publisher bridge: the Java calls a facade method makes, read from the
// recording bridge, and the analytics line the desktop SDK stores for it. Parameters go through
// one of several conversions on the way, a strict one that throws, a lenient one that skips and
// one that builds a map of texts, and the tests for each show which values get through. Cloud
// values travel in the other direction, so WriteCloud has to run before the facade reads them.
class NimbrookSDKTest : public AdsTest::AdsFixture {
protected:
    // Opening the file truncates it, and the temporary stream closes at the end of the statement,
    // so the next read sees this document alone and in full.
    void WriteCloud(const std::string& json) {
        std::ofstream(Engine::DesktopPublisherSdk::CloudAttributesFile()) << json;
    }
};

TEST_F(NimbrookSDKTest, InitRunsOnceAndCallsNoJava) {
    EXPECT_FALSE(NimbrookSDK::Inited());
    NimbrookSDK::Init();
    EXPECT_TRUE(NimbrookSDK::Inited());
    NimbrookSDK::Init();
    // Neither Init call touches the Java side; the second finds the flag set.
    EXPECT_TRUE(bridge->staticCalls.empty());
}

TEST_F(NimbrookSDKTest, AdFunnelCallsCarryTheKindAndReadyFlag) {
    NimbrookSDK::OnRewardRequest("", false);
    NimbrookSDK::OnInterstitialRequest("t", true);
    NimbrookSDK::OnBannerRequest("", true);
    NimbrookSDK::OnNativeRequest("", false);
    NimbrookSDK::OnRewardOpen("");
    NimbrookSDK::OnInterstitialOpen("");
    NimbrookSDK::OnRewardShow("");
    NimbrookSDK::OnBannerShow("");
    NimbrookSDK::OnNativeClick("");
    NimbrookSDK::OnInterstitialClose("");
    NimbrookSDK::OnRewardFinish("x");
    // Each row is the Java method followed by its arguments as text. Only logAdvReady carries a
    // third argument, the ready flag, and logAdvRewarded has no kind, as only rewarded videos
    // reach it.
    const std::vector<std::vector<std::string>> expected = {
        {"logAdvReady", "", "reward", "0"},      {"logAdvReady", "t", "interstitial", "1"},
        {"logAdvReady", "", "banner", "1"},      {"logAdvReady", "", "native", "0"},
        {"logAdvOpen", "", "reward"},            {"logAdvOpen", "", "interstitial"},
        {"logAdvContentShow", "", "reward"},     {"logAdvContentShow", "", "banner"},
        {"logAdvContentClick", "", "native"},    {"logAdvClose", "", "interstitial"},
        {"logAdvRewarded", "x"},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(bridge->staticCalls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& call = bridge->staticCalls[i];
        EXPECT_EQ(call.owner, NimbrookSDKCore::SdkClassName);
        std::vector<std::string> got{call.method};
        for (auto& t : Texts(call)) got.push_back(t);
        EXPECT_EQ(got, expected[i]) << "call " << i;
    }
    // The ready flag is a Java int, not a boolean.
    EXPECT_EQ(bridge->staticCalls[0].args[2].Type(), JavaType::Int);
}

TEST_F(NimbrookSDKTest, GenderAndQuestTypesUseTheirWireForms) {
    NimbrookSDK::LogRegister("id", "guest", 30, Gender::FEMALE);
    NimbrookSDK::LogRegister("id", "guest", 30, Gender::OTHER);
    NimbrookSDK::LogRegister("id", "guest", 30, Gender::MALE);
    // 9 is outside the enum and is sent as 0, the same number as OTHER, so an unknown value never
    // reaches Java as it stands.
    NimbrookSDK::LogRegister("id", "guest", 30, static_cast<Gender>(9));
    const auto calls = bridge->Calls("logRegister");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].args[3].AsInt(), 2);
    EXPECT_EQ(calls[1].args[3].AsInt(), 0);
    EXPECT_EQ(calls[2].args[3].AsInt(), 1);
    EXPECT_EQ(calls[3].args[3].AsInt(), 0);

    NimbrookSDK::LogQuestBegin(4, QuestType::SUB, "q", "name", 1, 2);
    NimbrookSDK::LogCoreOperation("op", CoreOpeStatus::FAILED);
    // Numbers are compared as decimal text here: level 4 becomes "4", while the quest type arrives
    // as its wire word "sub".
    EXPECT_EQ(Texts(bridge->Calls("logQuestBegin").at(0)), (std::vector<std::string>{"4", "sub", "q", "name", "1", "2"}));
    EXPECT_EQ(Texts(bridge->Calls("logCoreOperation").at(0)), (std::vector<std::string>{"op", "f"}));

    // Values outside an enum, above or below its range, give an empty text instead of an
    // exception.
    EXPECT_EQ(VerifyQuestType(static_cast<QuestType>(7)), "");
    EXPECT_EQ(VerifyADVType(static_cast<ADVType>(-1)), "");
    EXPECT_EQ(VerifyCoreOpeType(static_cast<CoreOpeStatus>(3)), "");
}

TEST_F(NimbrookSDKTest, RuleAPutsEachValueWithItsTypesMethod) {
    // One entry for each accepted type. "s" holds a std::string and "lit" a plain literal, and
    // both must end in putString; 5000000000 does not fit in 32 bits, so it shows that a long is
    // not narrowed.
    Hashtable table{{"s", std::string("text")}, {"i", 7},        {"l", 5000000000LL},
                    {"f", 1.5f},                {"d", 2.25},     {"b", true},
                    {"lit", "literal"}};
    NimbrookSDK::LogClick("x", table);

    std::vector<std::string> puts;
    // The constructor is recorded as "<init>" and left out, so what remains is the puts, in the
    // order the table lists its entries.
    for (const auto& c : bridge->objectCalls) {
        if (c.owner == "android.os.Bundle" && c.method != "<init>") puts.push_back(c.method + ":" + *c.args[0].AsString());
    }
    EXPECT_EQ(puts, (std::vector<std::string>{"putString:s", "putInt:i", "putLong:l", "putFloat:f", "putDouble:d",
                                              "putBoolean:b", "putString:lit"}));
    const auto clicks = bridge->Calls("logClick");
    ASSERT_EQ(clicks.size(), 1u);
    auto* bundle = dynamic_cast<Engine::DesktopBundle*>(clicks[0].args[1].AsObject().get());
    ASSERT_NE(bundle, nullptr);
    // Entry 2 is "l", as the bundle keeps the order of the puts.
    EXPECT_EQ(bundle->Entries()[2].second.AsLong(), 5000000000LL);

    // The analytics line keeps the 64-bit value exact.
    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["parameters"]["l"].get<long long>(), 5000000000LL);
    EXPECT_EQ(lines[0]["parameters"]["b"], true);
}

TEST_F(NimbrookSDKTest, RuleARefusesAnyOtherValueAndSendsNothing) {
    struct Case {
        const char* what;
        std::any value;
    };
    // The rule goes by exact type and does not convert: 3u and a short 3 are refused although both
    // would fit in an int.
    const Case cases[] = {
        {"a list", std::list<int>{1, 2}},
        {"null", std::any()},
        {"an unsigned number", 3u},
        {"a short", static_cast<short>(3)},
    };
    for (const auto& c : cases) {
        // Forgets the previous case, so an empty list of logClick calls speaks for this value
        // alone.
        bridge->Clear();
        // The good entry comes first, so the refusal can strike after one put has been made. Even
        // then no logClick may go out with half a table.
        Hashtable table{{"ok", 1}, {"bad", c.value}};
        try {
            NimbrookSDK::LogClick("x", table);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const NimbrookSDKError& e) {
            // The message names the offending key, which tells a caller which entry of the table
            // to look at.
            EXPECT_EQ(std::string(e.what()), "Hashtable里只能放值类型, key=bad") << c.what;
        }
        EXPECT_TRUE(bridge->Calls("logClick").empty()) << c.what;
    }
    // The same rule guards LogEvent.
    EXPECT_THROW(NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_SHOW, Hashtable{{"v", std::vector<int>{}}}), NimbrookSDKError);
    EXPECT_TRUE(bridge->Calls("logEvent").empty());
    EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(NimbrookSDKTest, RuleBSkipsNullsLongsAndOtherTypes) {
    // Unlike the strict rule, this one drops what it cannot send. Even 9LL goes, though 9 would
    // fit in an int: of the five entries only "s" and "i" are left.
    Hashtable dic{{"s", std::string("a")}, {"n", std::any()}, {"l", 9LL}, {"v", std::vector<int>{1}}, {"i", 3}};
    EXPECT_NO_THROW(NimbrookSDK::LogByFacebook("fb", dic));
    const auto calls = bridge->Calls("logByFacebook");
    ASSERT_EQ(calls.size(), 1u);
    auto* bundle = dynamic_cast<Engine::DesktopBundle*>(calls[0].args[1].AsObject().get());
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->Entries().size(), 2u);
    EXPECT_EQ(bundle->Entries()[0].first, "s");
    EXPECT_EQ(bundle->Entries()[1].first, "i");
}

TEST_F(NimbrookSDKTest, RuleCBuildsAHashMapOfTexts) {
    NimbrookSDK::LogByFlurry("Level_EnterCount", {{"Level_EnterCount", "3"}, {"extra", "y"}});
    const auto calls = bridge->Calls("logByFlurry");
    ASSERT_EQ(calls.size(), 1u);
    // The cast gives null for an object of another class, such as a Bundle, so the assertion after
    // it also proves which container was sent.
    auto* map = dynamic_cast<Engine::DesktopHashMap*>(calls[0].args[1].AsObject().get());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->Entries().size(), 2u);
    const auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["type"], "logByFlurry");
    EXPECT_EQ(lines[0]["event"], "Level_EnterCount");
    EXPECT_EQ(lines[0]["parameters"], (nlohmann::json{{"Level_EnterCount", "3"}, {"extra", "y"}}));
}

TEST_F(NimbrookSDKTest, RuleDReadsIntegerAttributesOrFallsBack) {
    struct Case {
        nlohmann::json stored;  // null: key absent
        int expected;
    };
    // The whole text must be a number with at most one sign: " 12", "12abc" and "+-3" fall back to
    // 5. So does a value outside 32 bits: 2147483647 is read, 2147483648 is one too many. A number
    // stored as JSON, 42, is accepted as well.
    const Case cases[] = {
        {"abc", 5}, {"12", 12}, {"-7", -7}, {"+8", 8}, {"", 5}, {" 12", 5}, {"12abc", 5}, {"1.5", 5},
        {"2147483647", 2147483647}, {"2147483648", 5}, {"-2147483649", 5}, {"+-3", 5}, {"-", 5},
        {42, 42}, {nullptr, 5},
    };
    for (const auto& c : cases) {
        nlohmann::json doc = nlohmann::json::object();
        // A null case leaves the key out of the document, which tests an absent attribute and not
        // a stored null.
        if (!c.stored.is_null()) doc["GHVeFEC"] = c.stored;
        WriteCloud(doc.dump());
        EXPECT_EQ(NimbrookSDK::GetCloudAttributeValue("GHVeFEC", 5), c.expected) << c.stored.dump();
    }
    // The default goes to the Java side as decimal text.
    const auto last = bridge->Calls("getCloudAttributeValue").back();
    EXPECT_EQ(Texts(last), (std::vector<std::string>{"GHVeFEC", "5"}));
}

TEST_F(NimbrookSDKTest, TextAttributesFilesAndIds) {
    WriteCloud(R"({"KGkFxbq": "https://video.example", "dVrBUg": 1})");
    EXPECT_EQ(NimbrookSDK::GetCloudAttributeValue("KGkFxbq", ""), "https://video.example");
    EXPECT_EQ(NimbrookSDK::GetCloudAttributeValue("waYg8KD", "75011255"), "75011255");
    // An attribute stored as a number can still be read as text: 1 comes back as "1".
    EXPECT_EQ(NimbrookSDK::GetCloudAttributeValue("dVrBUg", ""), "1");

    // An output stream creates a file but no folders, so the folder has to exist first.
    std::filesystem::create_directories(Engine::DesktopPublisherSdk::CloudFolder());
    std::ofstream(Engine::DesktopPublisherSdk::CloudFolder() / "gamevideo.json") << R"({"videos":[]})";
    EXPECT_EQ(NimbrookSDK::GetCloudFileContent("gamevideo.json"), R"({"videos":[]})");
    // A missing file reads as empty text and does not throw, so a caller cannot tell it from an
    // empty file.
    EXPECT_EQ(NimbrookSDK::GetCloudFileContent("missing.json"), "");
    EXPECT_EQ(NimbrookSDK::GetAdKey("any"), "");

    const std::string cid = NimbrookSDK::GetCID();
    EXPECT_EQ(cid.size(), 32u);
    // The id is kept, not generated anew: a second call returns the same 32 characters.
    EXPECT_EQ(NimbrookSDK::GetCID(), cid);
    EXPECT_EQ(NimbrookSDK::GetChannelID(), "desktop");
}

// The Java side may answer null for the client id.
class NullCidSdk final : public Engine::DesktopJavaClass {
public:
    NullCidSdk() {
        // The only method this class offers, declared with no parameters and a text result, so
        // that the facade's getCID call finds it and receives null.
        staticMethods.push_back({"getCID", {}, JavaType::String, [](const Engine::JavaArgs&) { return Engine::JavaValue::Null(); }});
    }
    // Returned by reference, so the text has to live in the object; a local string would dangle.
    const std::string& Name() const override { return name; }

private:
    std::string name = NimbrookSDKCore::SdkClassName;
};

TEST_F(NimbrookSDKTest, NullClientIdBecomesEmptyAndFailingCallsReachTheCaller) {
    // The class carries the SDK's own class name, so registering it puts it in the real one's
    // place for this test's bridge.
    bridge->inner->RegisterClass(std::make_shared<NullCidSdk>());
    EXPECT_EQ(NimbrookSDK::GetCID(), "");
    // This stand-in has no logClick: the bridge's error is not swallowed.
    EXPECT_THROW(NimbrookSDK::LogClick("x"), Engine::JavaBridgeError);
}

TEST_F(NimbrookSDKTest, ConsentAndEuropeComeFromTheSdk) {
    EXPECT_FALSE(NimbrookSDK::IsPersonalizedAdAgree());
    NimbrookSDK::SetPersonalizedAdAgree(true);
    EXPECT_TRUE(NimbrookSDK::IsPersonalizedAdAgree());
    EXPECT_FALSE(NimbrookSDK::IsEurope());
    // Changed after the first query to show that the answer is not cached: the next call already
    // reads true.
    Engine::Settings::Set("publisher.isEurope", true);
    EXPECT_TRUE(NimbrookSDK::IsEurope());
}

}  // namespace
