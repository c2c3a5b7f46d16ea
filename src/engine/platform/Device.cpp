/*
 * Answers each fact from the first source that has one: the pinned setting, then the system, then
 * for most facts a fixed word. Nothing is cached, so a changed setting shows at the next call.
 * Pinned and environment locales go through the same ParseLocale, and SystemLanguage builds on
 * Locale, which may return empty parts where the other facts end in non-empty text.
 */
#include "engine/platform/Device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "engine/Settings.h"

namespace Engine {
namespace {

// Empty text answers false, so a missing language or country is rejected too. The unsigned char
// parameter matters because std::isalpha is undefined for negative values.
bool AllLetters(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c); });
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The first line of a small system file, without surrounding blanks; empty when absent.
std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    line = line.substr(first, last - first + 1);
    // Only printable text: the name goes into requests and screens.
    line.erase(std::remove_if(line.begin(), line.end(), [](unsigned char c) { return c < 32 || c > 126; }),
               line.end());
    // The cut comes after the filtering, so 64 counts kept characters. A name made only of removed
    // characters ends up empty, and the caller uses its fallback word.
    return line.substr(0, 64);
}

std::string Pinned(const char* key) { return Settings::GetString(key); }

}  // namespace

DeviceLocale Device::ParseLocale(const std::string& text) {
    // language[_COUNTRY][.codeset][@modifier], also language-COUNTRY.
    std::string name = text.substr(0, text.find_first_of(".@"));
    const auto separator = name.find_first_of("_-");
    std::string language = name.substr(0, separator);
    std::string country = separator == std::string::npos ? "" : name.substr(separator + 1);
    if (!AllLetters(language) || language.size() > 3 || language == "C" || Lower(language) == "posix") return {};
    // An unusable country drops only the country: "es_419" gives "es" with an empty country.
    if (!AllLetters(country) || country.size() > 3) country.clear();
    return {Lower(language), Upper(country)};
}

DeviceLocale Device::Locale() {
    const std::string pinned = Pinned("device.locale");
    if (!pinned.empty()) return ParseLocale(pinned);
    // The first non-empty variable decides, even if it parses to nothing: with LC_ALL=C and
    // LANG=pt_BR the parts are empty and SystemLanguage answers "en".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return ParseLocale(value);
    }
    return {};
}

std::string Device::SystemLanguage() {
    const std::string language = Locale().language;
    return language.empty() ? "en" : language;
}

std::string Device::Model() {
    std::string model = Pinned("device.model");
    if (model.empty()) model = FirstLine("/sys/class/dmi/id/product_name");
    return model.empty() ? "desktop" : model;
}

std::string Device::Manufacturer() {
    std::string maker = Pinned("device.manufacturer");
    if (maker.empty()) maker = FirstLine("/sys/class/dmi/id/sys_vendor");
    return maker.empty() ? "unknown" : maker;
}

std::string Device::OperatingSystem() {
    const std::string pinned = Pinned("device.os");
    if (!pinned.empty()) return pinned;
    utsname names{};
    if (uname(&names) != 0) return "Linux";
    return std::string(names.sysname) + " " + names.release + " " + names.machine;
}

}  // namespace Engine
