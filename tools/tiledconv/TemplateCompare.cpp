/*
 * Walks two JSON documents side by side and collects a line of text for each difference.
 * CompareTemplates starts Walk at the root; Walk calls itself for object members and list entries,
 * extending the path that opens each message. Nothing is thrown for a difference, so one run
 * reports them all, except inside lists of unequal length.
 */
#include "tiledconv/TemplateCompare.h"

#include <cmath>
#include <set>

namespace Tiledconv {

namespace {

// Cuts long values to 57 characters plus "...", 60 in all.
std::string Short(const nlohmann::json& value) {
    std::string text = value.dump();
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

void Walk(const nlohmann::json& a, const nlohmann::json& b, const std::string& path, double tolerance,
          std::vector<std::string>& out) {
    const std::string at = path.empty() ? "(document)" : path;
    // Numbers are compared before the types, because nlohmann gives 1 and 1.0 different types. A
    // gap of exactly `tolerance` still passes.
    if (a.is_number() && b.is_number()) {
        if (std::fabs(a.get<double>() - b.get<double>()) > tolerance) out.push_back(at + ": " + Short(a) + " against " + Short(b));
        return;
    }
    if (a.type() != b.type()) {
        out.push_back(at + ": " + Short(a) + " against " + Short(b));
        return;
    }
    if (a.is_object()) {
        // The union of both key sets finds members missing on either side, in sorted order.
        std::set<std::string> keys;
        for (const auto& [key, value] : a.items()) keys.insert(key);
        for (const auto& [key, value] : b.items()) keys.insert(key);
        for (const std::string& key : keys) {
            const std::string inner = path.empty() ? key : path + "." + key;
            if (!a.contains(key)) out.push_back(inner + ": missing against " + Short(b[key]));
            else if (!b.contains(key)) out.push_back(inner + ": " + Short(a[key]) + " against missing");
            else Walk(a[key], b[key], inner, tolerance, out);
        }
        return;
    }
    if (a.is_array()) {
        // Entries are paired by position, so after an insertion every later pair would differ; the
        // sizes alone are reported.
        if (a.size() != b.size()) {
            out.push_back(at + ": " + std::to_string(a.size()) + " entries against " + std::to_string(b.size()));
            return;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Children are easier to find by name than by place.
            const bool named = a[i].is_object() && a[i].contains("name") && a[i]["name"].is_string();
            const std::string label = named ? a[i]["name"].get<std::string>() : std::to_string(i);
            Walk(a[i], b[i], path + "[" + label + "]", tolerance, out);
        }
        return;
    }
    if (a != b) out.push_back(at + ": " + Short(a) + " against " + Short(b));
}

}  // namespace

std::vector<std::string> CompareTemplates(const nlohmann::json& expected, const nlohmann::json& actual, double tolerance) {
    std::vector<std::string> out;
    Walk(expected, actual, "", tolerance, out);
    return out;
}

}  // namespace Tiledconv
