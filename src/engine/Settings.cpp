#include "engine/Settings.h"

#include "engine/Log.h"
#include "engine/Resources.h"

namespace Engine {
namespace {
nlohmann::json& Document() {
    static nlohmann::json document = nlohmann::json::object();
    return document;
}
std::filesystem::path& Source() {
    static std::filesystem::path source;
    return source;
}
}  // namespace

bool Settings::Load(const std::filesystem::path& file) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("Settings file cannot be read: " + file.string());
        return false;
    }
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        Log::Error("Settings file is not a JSON object: " + file.string());
        return false;
    }
    Document() = std::move(parsed);
    Source() = file;
    return true;
}

void Settings::LoadFromText(std::string_view text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    Document() = parsed.is_object() ? std::move(parsed) : nlohmann::json::object();
    Source().clear();
}

void Settings::Clear() {
    Document() = nlohmann::json::object();
    Source().clear();
}

const nlohmann::json* Settings::Find(std::string_view key) {
    const nlohmann::json* node = &Document();
    while (!key.empty()) {
        const auto dot = key.find('.');
        const std::string part(key.substr(0, dot));
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    return node;
}

bool Settings::Has(std::string_view key) { return Find(key) != nullptr; }

std::string Settings::GetString(std::string_view key, const std::string& fallback) {
    const auto* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

int Settings::GetInt(std::string_view key, int fallback) {
    const auto* v = Find(key);
    return v && v->is_number_integer() ? v->get<int>() : fallback;
}

double Settings::GetNumber(std::string_view key, double fallback) {
    const auto* v = Find(key);
    return v && v->is_number() ? v->get<double>() : fallback;
}

bool Settings::GetBool(std::string_view key, bool fallback) {
    const auto* v = Find(key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

void Settings::Set(std::string_view key, nlohmann::json value) {
    nlohmann::json* node = &Document();
    while (true) {
        const auto dot = key.find('.');
        const std::string part(key.substr(0, dot));
        if (!node->is_object()) *node = nlohmann::json::object();
        if (dot == std::string_view::npos) {
            (*node)[part] = std::move(value);
            return;
        }
        node = &(*node)[part];
        key.remove_prefix(dot + 1);
    }
}

const std::filesystem::path& Settings::SourceFile() { return Source(); }

}  // namespace Engine
