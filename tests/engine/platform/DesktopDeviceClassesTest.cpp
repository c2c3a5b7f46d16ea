// The desktop's android.os.Build and java.util.Locale: they answer what Engine::Device
// answers, read at each call, with Java's types and failures.
#include "engine/platform/DesktopDeviceClasses.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "engine/platform/Device.h"

namespace {

using namespace Engine;

// Device facts are pinned through settings, so they are cleared before and after each test.
// Otherwise a pinned model or locale would leak into the next one.
class DesktopDeviceClasses : public ::testing::Test {
protected:
    DesktopDeviceClasses() { Settings::Clear(); }
    ~DesktopDeviceClasses() override { Settings::Clear(); }

    // AsString() gives a null pointer for a Java null. Turning that into \"<null>\" keeps it apart
    // from an empty string, which is a proper answer for a locale without a country.
    std::string Text(const JavaValue& value) {
        const std::string* text = value.AsString();
        return text ? *text : "<null>";
    }
    // Goes through the bridge twice as Java code would: a static call for the locale object, then
    // two calls on that object. The result is the pair of language and country.
    std::pair<std::string, std::string> DefaultLocale() {
        JavaObjectPtr locale = bridge->CallStatic("java.util.Locale", "getDefault", JavaType::Object, {}).AsObject();
        EXPECT_TRUE(locale);
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded above and the empty pair returned before the object is used.
        if (!locale) return {};
        EXPECT_EQ(locale->ClassName(), "java.util.Locale");
        return {Text(bridge->Call(locale, "getLanguage", JavaType::String, {})),
                Text(bridge->Call(locale, "getCountry", JavaType::String, {}))};
    }

    std::shared_ptr<DesktopJavaBridge> bridge = MakeDesktopJavaBridge();
};

TEST_F(DesktopDeviceClasses, BuildFieldsAreTheDeviceFacts) {
    Settings::Set("device.manufacturer", "Samsung");
    Settings::Set("device.model", "SM-G9");
    EXPECT_EQ(Text(bridge->GetStatic("android.os.Build", "MANUFACTURER", JavaType::String)), "Samsung");
    EXPECT_EQ(Text(bridge->GetStatic("android.os.Build", "MODEL", JavaType::String)), "SM-G9");
    // Changes the setting after the field was read once, so a value cached by the bridge or the
    // class would fail here.
    Settings::Set("device.manufacturer", "Fairphone");
    EXPECT_EQ(Text(bridge->GetStatic("android.os.Build", "MANUFACTURER", JavaType::String)), "Fairphone")
        << "read at each call";
    Settings::Clear();
    // With nothing pinned the answer depends on the machine, so it is compared with Device itself
    // and not with a fixed text.
    EXPECT_EQ(Text(bridge->GetStatic("android.os.Build", "MANUFACTURER", JavaType::String)), Device::Manufacturer());
}

TEST_F(DesktopDeviceClasses, BuildRefusesUnknownFieldsAndOtherTypes) {
    EXPECT_THROW(bridge->GetStatic("android.os.Build", "SERIAL", JavaType::String), JavaBridgeError);
    // The field exists, but asking for it as an int must be refused and not converted.
    EXPECT_THROW(bridge->GetStatic("android.os.Build", "MANUFACTURER", JavaType::Int), JavaBridgeError);
    EXPECT_THROW(bridge->CallStatic("android.os.Build", "getRadioVersion", JavaType::String, {}), JavaBridgeError);
}

TEST_F(DesktopDeviceClasses, DefaultLocaleIsTheDeviceLocale) {
    struct Case {
        const char* pinned;
        const char* language;
        const char* country;
    };
    // Covers both separators and a missing country: \"en-us\" is split at the hyphen and its
    // country put in capitals, giving en and US, while \"de\" gives an empty country and not a
    // null.
    for (const Case& c : {Case{"pt_BR", "pt", "BR"}, Case{"de", "de", ""}, Case{"en-us", "en", "US"},
                          Case{"C", "en", ""}}) {  // no language named: English, as Java falls back
        // The bridge stays the same through the loop, so each round also shows that the locale is
        // read anew.
        Settings::Set("device.locale", c.pinned);
        EXPECT_EQ(DefaultLocale(), std::make_pair(std::string(c.language), std::string(c.country))) << c.pinned;
    }
}

TEST_F(DesktopDeviceClasses, LocaleKnowsOnlyItsMethods) {
    Settings::Set("device.locale", "pt_BR");
    // A real locale object is needed here, so that the refusals below come from the method name or
    // the result type and not from a missing object.
    JavaObjectPtr locale = bridge->CallStatic("java.util.Locale", "getDefault", JavaType::Object, {}).AsObject();
    ASSERT_TRUE(locale);
    EXPECT_THROW(bridge->Call(locale, "getLanguage", JavaType::Int, {}), JavaBridgeError);
    EXPECT_THROW(bridge->Call(locale, "getDisplayName", JavaType::String, {}), JavaBridgeError);
    // The method exists but returns an object, so asking for a string is refused.
    EXPECT_THROW(bridge->CallStatic("java.util.Locale", "getDefault", JavaType::String, {}), JavaBridgeError);
}

}  // namespace
