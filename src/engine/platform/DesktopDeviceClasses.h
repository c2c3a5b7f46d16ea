// Desktop stand-ins for the Android classes that describe the device, answering from
// Engine::Device (so the settings "device.model", "device.manufacturer" and
// "device.locale" pin them as they pin the engine's own answers):
//
// - android.os.Build: the static String fields MANUFACTURER and MODEL.
// - java.util.Locale: the static getDefault() and, on the locale it returns,
//   getLanguage() (lower case, "en" when the system names none, as Java falls back)
//   and getCountry() (upper case, "" when the locale names none).
#pragma once

#include <string>

#include "engine/platform/DesktopJavaBridge.h"

namespace Engine {

class DesktopBuild final : public DesktopJavaClass {
public:
    static constexpr const char* Class = "android.os.Build";
    const std::string& Name() const override { return name; }
    JavaValue GetStatic(std::string_view field, JavaType type) override;

private:
    std::string name = Class;
};

// One java.util.Locale object: its language and country are fixed when it is made.
class DesktopLocaleObject final : public DesktopJavaObject {
public:
    DesktopLocaleObject(std::string language, std::string country);
};

class DesktopLocale final : public DesktopJavaClass {
public:
    static constexpr const char* Class = "java.util.Locale";
    DesktopLocale();
    const std::string& Name() const override { return name; }

private:
    std::string name = Class;
};

}  // namespace Engine
