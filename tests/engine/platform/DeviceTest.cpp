/*
 * Checks how a locale text is split into language and country, and how device facts are answered
 * from settings or, without them, from the machine. The split is a plain function of its text,
 * while the facts depend on process-wide settings, so that test clears them before and after use.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"

namespace {

struct LocaleCase {
    const char* text;
    const char* language;
    const char* country;
};

TEST(DeviceTest, LocaleTextsSplitIntoLanguageAndCountry) {
    // Anything from "." or "@" on is dropped, and "-" separates like "_", so "en-us" gives "en"
    // and "US". A bad country keeps the language, as in "es_4!", but a bad language empties both,
    // as in "toolong_XX".
    const LocaleCase cases[] = {
        {"pt_BR.UTF-8", "pt", "BR"}, {"pt_PT", "pt", "PT"},      {"en-us", "en", "US"},
        {"de_DE@euro", "de", "DE"},  {"fr", "fr", ""},           {"C", "", ""},
        {"POSIX", "", ""},           {"C.UTF-8", "", ""},        {"", "", ""},
        {"12_34", "", ""},           {"es_4!", "es", ""},        {"toolong_XX", "", ""},
    };
    for (const auto& c : cases) {
        const auto locale = Engine::Device::ParseLocale(c.text);
        EXPECT_EQ(locale.language, c.language) << c.text;
        EXPECT_EQ(locale.country, c.country) << c.text;
    }
}

TEST(DeviceTest, SettingsPinTheFactsAndTheLanguageFallsBackToEnglish) {
    Engine::Settings::Clear();
    Engine::Settings::Set("device.locale", "pt_BR");
    Engine::Settings::Set("device.model", "SM-G9");
    Engine::Settings::Set("device.manufacturer", "Samsung");
    Engine::Settings::Set("device.os", "Android OS 13");
    EXPECT_EQ(Engine::Device::SystemLanguage(), "pt");
    EXPECT_EQ(Engine::Device::Locale().country, "BR");
    EXPECT_EQ(Engine::Device::Model(), "SM-G9");
    EXPECT_EQ(Engine::Device::Manufacturer(), "Samsung");
    EXPECT_EQ(Engine::Device::OperatingSystem(), "Android OS 13");

    // "C" parses to an empty language, which is what triggers the fallback to "en".
    Engine::Settings::Set("device.locale", "C");
    EXPECT_EQ(Engine::Device::SystemLanguage(), "en");
    Engine::Settings::Clear();
    EXPECT_FALSE(Engine::Device::Model().empty());
    EXPECT_NE(Engine::Device::OperatingSystem().find("Linux"), std::string::npos);
}

}  // namespace
