// The parameter block: its text for a known phone, the device facts read through the
// Java bridge, no client id, and the ciphered block read back by an independent DES.
#include "game/services/FeedbackParamUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/DesktopJavaBridge.h"
#include "engine/platform/DesktopPublisherSdk.h"
#include "game/services/EncryptUtil.h"
#include "support/TempDir.h"
#include "FeedbackTestSupport.h"

namespace {

using Engine::JavaType;
using Engine::JavaValue;
using RateSystem::FeedbackParamUtil;

// Pins the phone's settings and installs a desktop Java bridge, both of them process-wide. A test
// then changes a setting or registers another Java class and calls FeedbackParamUtil, which has to
// pick the change up at that call, since the bridge was built before the settings were pinned.
class FeedbackParams : public ::testing::Test {
protected:
    FeedbackParams() {
        FeedbackTest::PinDevice();
        Engine::JavaBridge::Set(bridge);
    }
    ~FeedbackParams() override {
        // The bridge and the settings outlive the fixture object, so both are undone here or the
        // next test would start with this phone.
        Engine::JavaBridge::Set(nullptr);
        Engine::Settings::Clear();
    }

    std::shared_ptr<Engine::DesktopJavaBridge> bridge = Engine::MakeDesktopJavaBridge();
};

TEST_F(FeedbackParams, KnownPhoneGivesThePairsInOrder) {
    const std::optional<std::string> text = FeedbackParamUtil::ParameterText(12);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, FeedbackTest::pinnedParameterText);
    // The same, as the rules read: no leading '&', client id first, package name last.
    EXPECT_EQ(text->rfind("clientId=cid-42&", 0), 0u);
    EXPECT_TRUE(text->ends_with("&packageName=com.inkbloom.puzzle"));
    // Each search starts one byte past the start of the pair found before, so a pair that stands
    // too early is not found and the order is proved along with the presence. Starting each search
    // at 0 would accept the pairs in any order.
    std::size_t at = 0;
    for (const char* pair : {"&pid=12", "&versionCode=100059", "&versionName=1.0.59", "&model=sm-g9",
                             "&manufacturer=samsung"}) {
        const std::size_t found = text->find(pair, at);
        ASSERT_NE(found, std::string::npos) << pair << " after byte " << at;
        at = found + 1;
    }
}

TEST_F(FeedbackParams, DeviceFactsComeThroughTheJavaBridge) {
    // A phone whose Java side answers differently from the engine's own device facts.
    struct PhoneBuild final : Engine::DesktopJavaClass {
        std::string name = "android.os.Build";
        const std::string& Name() const override { return name; }
        JavaValue GetStatic(std::string_view field, JavaType) override {
            if (field == "MANUFACTURER") return JavaValue::String("XiaoMi");
            // The other fields keep the desktop class's own answer, so MANUFACTURER is the one
            // fact of this class that changes.
            return DesktopJavaClass::GetStatic(field, JavaType::String);
        }
    };
    bridge->RegisterClass(std::make_shared<PhoneBuild>());
    bridge->RegisterClass(std::make_shared<FeedbackTest::FakeStaticClass>(
        "com.nimbrook.library.NimBrookSDK",
        Engine::DesktopJavaMethod{"getCID", {}, JavaType::String, [](const auto&) { return JavaValue::String("J-7"); }}));

    const std::optional<std::string> text = FeedbackParamUtil::ParameterText(3);
    ASSERT_TRUE(text.has_value());
    // The settings still hold the pinned client id, so J-7 in the text shows that the value came
    // from the Java call. The manufacturer below must also arrive in lower case: XiaoMi becomes
    // xiaomi.
    EXPECT_EQ(text->rfind("clientId=J-7&pid=3&", 0), 0u) << *text;
    EXPECT_NE(text->find("&manufacturer=xiaomi&"), std::string::npos) << *text;
}

// A null Locale object must not cost the whole block: ccode and locale stay as names with empty
// values, and the text is still produced.
TEST_F(FeedbackParams, WithoutADefaultLocaleBothLocalePairsAreEmpty) {
    bridge->RegisterClass(std::make_shared<FeedbackTest::FakeStaticClass>(
        "java.util.Locale",
        Engine::DesktopJavaMethod{"getDefault", {}, JavaType::Object, [](const auto&) { return JavaValue::Null(); }}));
    const std::optional<std::string> text = FeedbackParamUtil::ParameterText(12);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("&ccode=&locale=&packageName="), std::string::npos) << *text;
}

// The two locale pairs join language and country with an underscore even if the country is empty:
// "pt_BR" gives "pt_br", and "de" gives "de_".
TEST_F(FeedbackParams, LocaleWithoutCountryKeepsTheSeparator) {
    Engine::Settings::Set("device.locale", "de");
    const std::optional<std::string> text = FeedbackParamUtil::ParameterText(12);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("&ccode=de_&locale=de_&"), std::string::npos) << *text;
}

// An empty id, a null id and a Java exception must all end as nullopt, both for the plain text and
// for the ciphered code, and the exception must not escape to the caller.
TEST_F(FeedbackParams, NoClientIdMeansNoParameters) {
    struct Case {
        const char* name;
        std::function<JavaValue(const Engine::JavaArgs&)> getCID;
    };
    const Case cases[] = {
        {"Empty", [](const auto&) { return JavaValue::String(""); }},
        {"Null", [](const auto&) { return JavaValue::Null(); }},
        {"JavaException",
         [](const auto&) -> JavaValue { throw Engine::JavaBridgeError("java.lang.IllegalStateException"); }},
    };
    for (const Case& c : cases) {
        // Registering under the same class name takes the place of the class from the round
        // before, so each case meets its own getCID.
        bridge->RegisterClass(std::make_shared<FeedbackTest::FakeStaticClass>(
            Engine::DesktopPublisherSdk::Class, Engine::DesktopJavaMethod{"getCID", {}, JavaType::String, c.getCID}));
        EXPECT_FALSE(FeedbackParamUtil::ParameterText(12).has_value()) << c.name;
        EXPECT_FALSE(FeedbackParamUtil::GetCommonCode(12).has_value()) << c.name;
    }
    // A device without the publisher's SDK at all.
    Engine::JavaBridge::Set(std::make_shared<Engine::DesktopJavaBridge>());
    EXPECT_FALSE(FeedbackParamUtil::ParameterText(12).has_value());
    // The recorder starts after the ParameterText call above, so the line it is asked for must
    // come from the GetCommonCode call. The pinned publisher.clientId setting is still there and
    // must not serve as a fallback.
    FeedbackTest::LevelLog log;
    EXPECT_FALSE(FeedbackParamUtil::GetCommonCode(12).has_value());
    EXPECT_TRUE(log.AnyContains("client id cannot be obtained"));
}

// ---------------------------------------------------------------------------------------
// The ciphered block.

// "%2b" back to "+" and so on: what the service does before deciphering.
std::string PercentDecode(const std::string& text) {
    // Walks the text once. "q1%2b" becomes "q1+": the escape is read as hex and its two digits are
    // skipped. A percent sign with fewer than two characters after it is copied as it stands,
    // while one followed by a non-hex character makes std::stoi throw.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // A bare plus means a space in form encoding. A plus that belongs to the Base64
            // arrives as %2b and takes the branch above, so it survives.
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// OpenSSL deciphers `base64` with the shipped key; nullopt when it cannot run DES.
std::optional<std::string> OpenSslDecipher(const std::string& base64) {
    TempDir dir{"inkbloom-feedback-des"};
    const auto input = dir.path() / "code.b64";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before openssl opens it. The -K argument below is FeedbackTest::cipherKey in hex and has to
    // change with it.
    std::ofstream(input, std::ios::binary) << base64;
    const std::string command =
        "openssl enc -d -des-ecb -provider legacy -provider default -K 6b257721722a643d -base64 -A -in '" +
        input.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    // The output is appended by count, not as a C string, so zero bytes would be kept too.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // A shell that finds no openssl, or an openssl without the legacy provider, ends with a
    // non-zero status and so gives nullopt.
    if (::pclose(pipe) != 0) return std::nullopt;
    return out;
}

TEST_F(FeedbackParams, CommonCodeIsTheCipheredTextAnIndependentDesReadsBack) {
    // The pinned text is 167 bytes long. One padding byte makes 168, which is 21 DES blocks and
    // 224 Base64 characters without a trailing '='. That is why %2b and %2f are looked for below
    // but %3d is not.
    const std::optional<std::string> code = FeedbackParamUtil::GetCommonCode(12);
    ASSERT_TRUE(code.has_value());
    const std::string base64 = PercentDecode(*code);
    // Known answer for the pinned phone (OpenSSL's DES-ECB with the shipped key).
    EXPECT_EQ(base64,
              "ilEHcPe1isJ7ZArJ2nH9N0zWgnzP1JlKdV4Qa8zbjUWv3KdsWBjLsw5io32csMm94+dRvNe5UK0OxldB51ZjCBJOTGJ+n8ihCwwIN/"
              "Q0x9oCxAGIdvlvUL5lrm5LX1QlIhggQ80GQyMoqd89GYLwZ41C+G/4KTvoPVbrO0MqrjHPaoWBPuZCWc+QP08HJSbQyU2Z+"
              "Qmyqp5rGOks1EPG6MbKUMhD1y/b");
    // Escaping the decoded text again must give the same field, which also pins the lower-case hex
    // digits that PercentDecode would accept in either case.
    EXPECT_EQ(*code, RateSystem::EncryptUtil::UrlEncode(base64)) << "the field is the escaped Base64";
    EXPECT_EQ(code->find_first_of("+/="), std::string::npos) << *code;
    EXPECT_NE(code->find("%2b"), std::string::npos);
    EXPECT_NE(code->find("%2f"), std::string::npos);

    const std::optional<std::string> plain = OpenSslDecipher(base64);
    // A machine without a usable openssl does not fail the test, because the literal above has
    // already been compared.
    if (!plain) {
        std::printf("openssl with the legacy provider is not available: checked against the known answer only\n");
        return;
    }
    EXPECT_EQ(*plain, FeedbackTest::pinnedParameterText);
}

// One recorder covers the refused keys and the accepted one, so both paths are searched for key
// text. The word "short" is itself a key here, so a log message that merely called the key short
// would fail the test.
TEST_F(FeedbackParams, KeyThatCannotCipherSendsNothingAndIsNeverLogged) {
    FeedbackTest::LevelLog log;
    for (const char* key : {"short", "k%w!r*d=+", ""}) {
        Engine::Settings::Set("feedback.cipherKey", key);
        EXPECT_FALSE(FeedbackParamUtil::GetCommonCode(12).has_value()) << key;
    }
    EXPECT_TRUE(log.AnyContains("\"feedback.cipherKey\" is not an 8-byte key"));
    // The right key must work straight after the refused ones, so a failure may not be remembered
    // between calls.
    Engine::Settings::Set("feedback.cipherKey", FeedbackTest::cipherKey);
    EXPECT_TRUE(FeedbackParamUtil::GetCommonCode(12).has_value());
    for (const auto& [level, line] : log.Lines()) {
        for (const char* secret : {"short", "k%w!r*d=", "k%w!r*d=+"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
