/*
 * Holds one settings document in memory and answers typed reads of it by dotted key. The typed
 * readers share Find for the lookup and Refuse for values that do not fit. Load, LoadFromText and
 * Clear exchange the whole state through Replace, while Set edits the document in place. The state
 * is shared without a lock, and pointers from Find lead into it, so they must not be kept across a
 * change.
 */
#include "engine/Settings.h"

#include <cmath>
#include <set>

#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace Engine {
namespace {
// The settings of the run, and the keys already warned about (so a value read every
// frame warns once); both go when the settings are replaced.
struct State {
    // Starts as an empty object, so reads before a Load find no keys and give their fallbacks.
    nlohmann::json document = nlohmann::json::object();
    std::filesystem::path source;
    std::set<std::string, std::less<>> warned;
};
// Built on the first call, so it can be used even from another file's static initialisers.
State& Current() {
    static State state;
    return state;
}
nlohmann::json& Document() { return Current().document; }
std::filesystem::path& Source() { return Current().source; }

// Document, source and warned keys change in one assignment, so warnings start afresh with the new
// settings. Pointers handed out by Find end here.
void Replace(nlohmann::json document, std::filesystem::path source) {
    Current() = State{std::move(document), std::move(source), {}};
}

// Whole values print without decimals, 5.0 as "5"; fractions lose their trailing zeros, 0.25 going
// from "0.250000" to "0.25".
std::string Bound(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<long long>(value));
    std::string text = std::to_string(value);
    while (text.back() == '0') text.pop_back();
    return text;
}

// A value of the wrong kind: the default is used, and the key (never the value) is named once.
template <typename T>
T Refuse(std::string_view key, std::string_view expected, T fallback) {
    // emplace reports true just for a key not yet in the set, which limits the warning to one.
    if (Current().warned.emplace(key).second) {
        Log::Warning("Settings: " + std::string(key) + " is not " + std::string(expected) + "; the default is used");
    }
    return fallback;
}

// Names the bounds tighter than the int limits: 1 and 10 give "a whole number from 1 to 10", while
// 0 with the default maximum gives "a whole number of at least 0".
std::string RangeText(const char* kind, double minimum, double maximum) {
    // The readers' default ranges are not worth a word.
    const bool low = minimum > static_cast<double>(INT_MIN);
    const bool high = maximum < static_cast<double>(INT_MAX);
    std::string text = kind;
    if (low && high) return text + " from " + Bound(minimum) + " to " + Bound(maximum);
    if (low) return text + " of at least " + Bound(minimum);
    if (high) return text + " of at most " + Bound(maximum);
    return text;
}
}  // namespace

// Both failures return before Replace, so the earlier settings stay in force.
bool Settings::Load(const std::filesystem::path& file) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("Settings file cannot be read: " + file.string());
        return false;
    }
    std::string problem;
    auto parsed = JsonReader::TryParse(*text, "settings", problem);
    if (!parsed || !parsed->is_object()) {
        Log::Error("Settings file is not a JSON object: " + file.string());
        return false;
    }
    Replace(std::move(*parsed), file);
    return true;
}

// Unlike Load, text that is not a JSON object leaves empty settings instead of the earlier ones,
// and logs nothing here.
void Settings::LoadFromText(std::string_view text) {
    std::string problem;
    auto parsed = JsonReader::TryParse(text, "settings", problem);
    Replace(parsed && parsed->is_object() ? std::move(*parsed) : nlohmann::json::object(), {});
}

void Settings::Clear() { Replace(nlohmann::json::object(), {}); }

// For "ads.appKey" the first pass finds "ads" and cuts four characters off the key, the second
// finds "appKey". An empty key gives the whole document.
const nlohmann::json* Settings::Find(std::string_view key) {
    const nlohmann::json* node = &Document();
    while (!key.empty()) {
        const auto dot = key.find('.');
        const std::string part(key.substr(0, dot));
        // A path that leads through a text, number or list counts as absent, not as a wrong type.
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    return node;
}

// True also for a null or a value of the wrong kind, which a typed reader would refuse.
bool Settings::Has(std::string_view key) { return Find(key) != nullptr; }

std::string Settings::GetString(std::string_view key, const std::string& fallback) {
    const auto* v = Find(key);
    if (!v) return fallback;
    return v->is_string() ? v->get<std::string>() : Refuse(key, "a text", fallback);
}

long long Settings::GetInt(std::string_view key, long long fallback, long long minimum, long long maximum) {
    const auto* v = Find(key);
    if (!v) return fallback;
    const std::string expected = RangeText("a whole number", static_cast<double>(minimum), static_cast<double>(maximum));
    // The library stores parsed whole numbers without a minus sign as unsigned. Comparing with
    // LLONG_MAX first keeps the casts after it in range: 9223372036854775808 is refused there.
    if (v->is_number_unsigned()) {
        const auto value = v->get<unsigned long long>();
        if (value > static_cast<unsigned long long>(LLONG_MAX) || static_cast<long long>(value) > maximum ||
            static_cast<long long>(value) < minimum) {
            return Refuse(key, expected, fallback);
        }
        return static_cast<long long>(value);
    }
    // A number written with a fraction is refused even when its value is whole, such as 3.0.
    if (!v->is_number_integer()) return Refuse(key, expected, fallback);
    const auto value = v->get<long long>();
    return value < minimum || value > maximum ? Refuse(key, expected, fallback) : value;
}

double Settings::GetNumber(std::string_view key, double fallback, double minimum, double maximum) {
    const auto* v = Find(key);
    if (!v) return fallback;
    // NaN stands in for a non-number, so one test covers wrong kind and wrong range. The isfinite
    // check is needed because NaN compares false with both bounds.
    const double value = v->is_number() ? v->get<double>() : std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(value) || value < minimum || value > maximum) {
        return Refuse(key, RangeText("a number", minimum, maximum), fallback);
    }
    return value;
}

bool Settings::GetBool(std::string_view key, bool fallback) {
    const auto* v = Find(key);
    if (!v) return fallback;
    return v->is_boolean() ? v->get<bool>() : Refuse(key, "true or false", fallback);
}

void Settings::Set(std::string_view key, nlohmann::json value) {
    // A new value of the key is judged afresh.
    if (auto it = Current().warned.find(key); it != Current().warned.end()) Current().warned.erase(it);
    nlohmann::json* node = &Document();
    while (true) {
        const auto dot = key.find('.');
        const std::string part(key.substr(0, dot));
        // A value in the way is overwritten: with "a" holding 5, setting "a.b" to 1 leaves "a" as
        // an object holding "b". A missing step arrives here as null, made by operator[] below,
        // and becomes an object the same way.
        if (!node->is_object()) *node = nlohmann::json::object();
        if (dot == std::string_view::npos) {
            (*node)[part] = std::move(value);
            return;
        }
        node = &(*node)[part];
        key.remove_prefix(dot + 1);
    }
}

// Empty after LoadFromText or Clear. The reference follows later replacements, so copy the path to
// keep the present one.
const std::filesystem::path& Settings::SourceFile() { return Source(); }

}  // namespace Engine
