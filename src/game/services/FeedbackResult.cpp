#include "game/services/FeedbackResult.h"

#include <nlohmann/json.hpp>

#include "game/data/JsonTools.h"

namespace RateSystem {
namespace {

// The answer is one flat object; anything nested deeper is not the service talking.
constexpr int answerNesting = 4;

// False for a member that is there but not a text (null reads as absent).
bool ReadText(const nlohmann::json& document, const char* name, std::string& out) {
    const auto it = document.find(name);
    if (it == document.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<FeedbackResult> FeedbackResult::Parse(std::string_view body) {
    nlohmann::json document;
    try {
        document = Game::JsonTools::ParseDocument(body, answerNesting, "Feedback answer");
    } catch (const Game::JsonFormatError&) {
        return std::nullopt;
    }
    if (!document.is_object()) return std::nullopt;
    FeedbackResult result;
    if (!ReadText(document, "log_id", result.log_id) || !ReadText(document, "error_code", result.error_code) ||
        !ReadText(document, "error_msg", result.error_msg)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace RateSystem
