#include "game/services/FeedbackUpload.h"

#include "engine/DateTime.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/services/EncryptUtil.h"
#include "game/services/FeedbackResult.h"

namespace RateSystem {
namespace {

constexpr const char* formContentType = "application/x-www-form-urlencoded";
// Enough of a service message to understand it; the rest is cut.
constexpr std::size_t maxLoggedBytes = 200;

// A text from outside made safe for one log line: no control characters (no line
// breaks to fake further lines, no terminal escapes, also the UTF-8 forms of U+0080 to
// U+009F) and at most maxLoggedBytes, cut before a UTF-8 sequence rather than inside it.
std::string LoggableText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 32 || byte == 127) continue;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    if (out.size() > maxLoggedBytes) {
        std::size_t cut = maxLoggedBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
        out += "...";
    }
    return out;
}

}  // namespace

FeedbackForm BuildFeedbackForm(const std::string& content, const std::string& email, const std::string& commonCode,
                               std::int32_t requestTime) {
    FeedbackForm form;
    form.emplace_back("feedback_id", "0");
    if (!email.empty()) form.emplace_back("email", email);
    form.emplace_back("contact_way", email);
    form.emplace_back("content", content);
    form.emplace_back("common_code", commonCode);
    form.emplace_back("request_time", std::to_string(requestTime));
    return form;
}

std::string EncodeFeedbackForm(const FeedbackForm& form) {
    std::string body;
    for (const auto& [name, value] : form) {
        if (!body.empty()) body += '&';
        body += EncryptUtil::FormEscape(name);
        body += '=';
        body += EncryptUtil::FormEscape(value);
    }
    return body;
}

std::int32_t FeedbackRequestTime() {
    const std::int64_t seconds =
        (Engine::DateTime::LocalNow().Ticks() - Engine::DateTime::UnixEpochTicks) / Engine::DateTime::TicksPerSecond;
    // The service's field is 32 bits; past 2038 it wraps as the service's own clients do.
    return static_cast<std::int32_t>(seconds);
}

std::string FeedbackUrl([[maybe_unused]] UrlType postUrlType) {
#ifdef NDEBUG
    // What a player runs never posts test feedback, whatever the panel was set up with.
    return Engine::Settings::GetString("feedback.productionUrl");
#else
    switch (postUrlType) {
        case UrlType::Test: return Engine::Settings::GetString("feedback.testUrl");
        case UrlType::PreRelease: return Engine::Settings::GetString("feedback.preReleaseUrl");
        case UrlType::Release: break;
    }
    return Engine::Settings::GetString("feedback.productionUrl");
#endif
}

std::shared_ptr<Engine::WebRequest> PostFeedback(const std::string& url, const FeedbackForm& form) {
    auto request = Engine::WebRequest::PostRaw(url, EncodeFeedbackForm(form), formContentType);
    request->RequireHttps();  // the answer decides what the panel shows
    return request;
}

FeedbackAnswer HandleFeedbackAnswer(const Engine::WebRequest& request) {
    if (!request.IsDone()) return FeedbackAnswer::StayOpen;
    const Engine::WebResult result = request.Result();
    // An error status still carries the service's answer, read like any other.
    if (result != Engine::WebResult::Success && result != Engine::WebResult::ProtocolError) {
        Engine::Log::Info(LoggableText(request.Error()));
        return FeedbackAnswer::Close;
    }
    const std::optional<FeedbackResult> answer = FeedbackResult::Parse(request.Text());
    if (!answer) {
        Engine::Log::Warning("Feedback: the service's answer could not be read (HTTP " +
                             std::to_string(request.ResponseCode()) + ")");
        return FeedbackAnswer::StayOpen;
    }
    if (answer->error_code == "0") {
        Engine::Log::Info("反馈成功");
    } else {
        Engine::Log::Info(LoggableText(answer->error_msg));
    }
    return FeedbackAnswer::Close;
}

}  // namespace RateSystem
