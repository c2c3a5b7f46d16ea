// Facts about the device the game runs on: its system language and region, its model and
// maker, and its operating system. Phones answer from the system; the desktop reads the
// process locale ($LC_ALL, then $LC_MESSAGES, then $LANG), the machine's DMI names and
// uname(), and a settings document can pin each fact ("device.locale" such as "pt_BR",
// "device.model", "device.manufacturer", "device.os") so a run shows what a given phone
// would get.
#pragma once

#include <string>

namespace Engine {

struct DeviceLocale {
    std::string language;  // ISO 639 code, lower case ("pt"); empty when the system has none
    std::string country;   // ISO 3166 code, upper case ("BR"); empty when the locale names none
};

class Device {
public:
    static DeviceLocale Locale();
    // The system language alone ("pt" for both pt_BR and pt_PT; "en" when the system
    // names none or only the C/POSIX locale).
    static std::string SystemLanguage();
    // "SM-G9" on a phone; the machine's product name on the desktop ("desktop" when unknown).
    static std::string Model();
    // "samsung" on a phone; the machine's vendor on the desktop ("unknown" when unknown).
    static std::string Manufacturer();
    // "Linux 6.1.0-18-amd64 x86_64" on the desktop.
    static std::string OperatingSystem();

    // A locale text as the system writes it ("pt_BR.UTF-8@euro", "en-US", "C"), split
    // into language and country; anything that is not letters gives empty parts.
    static DeviceLocale ParseLocale(const std::string& text);
};

}  // namespace Engine
