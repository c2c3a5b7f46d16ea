/*
 * Builds the encrypted parameter block that goes with a feedback upload. ParameterText gathers the
 * client id, product, version, device and locale values into one "name=value" text joined by "&";
 * GetCommonCode ciphers that text with the key from the settings and escapes the result for the
 * form. A missing client id or an unusable key ends the work with nullopt and a warning, while an
 * unreadable manufacturer or locale only leaves its value empty.
 */
#include "game/services/FeedbackParamUtil.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/platform/Device.h"
#include "engine/platform/JavaBridge.h"
#include "game/ads/NimbrookSDK.h"
#include "game/data/CurrentBundleVersion.h"
#include "game/services/EncryptUtil.h"

namespace RateSystem {
namespace {

constexpr const char* buildClass = "android.os.Build";
constexpr const char* localeClass = "java.util.Locale";

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string TextOf(const Engine::JavaValue& value) {
    // AsString gives a null pointer when the value holds no text; that becomes an empty string
    // here.
    const std::string* text = value.AsString();
    return text ? *text : std::string();
}

std::optional<std::string> ClientId() {
    try {
        std::string id = Game::NimbrookSDK::GetCID();
        // An empty id is treated like a failed call: both end in nullopt, so callers have one case
        // to test.
        if (!id.empty()) return id;
    } catch (const Engine::JavaBridgeError&) {
        // No publisher SDK on this device, or it failed: the feedback has no sender.
    }
    return std::nullopt;
}

// Build.MANUFACTURER; empty when the bridge cannot read it.
std::string Manufacturer() {
    try {
        return TextOf(Engine::JavaBridge::Get().GetStatic(buildClass, "MANUFACTURER", Engine::JavaType::String));
    } catch (const Engine::JavaBridgeError&) {
        return {};
    }
}

// "pt_br" from Locale.getDefault(); empty without a default locale.
std::string LocaleText() {
    try {
        auto& bridge = Engine::JavaBridge::Get();
        const Engine::JavaObjectPtr locale =
            bridge.CallStatic(localeClass, "getDefault", Engine::JavaType::Object, {}).AsObject();
        if (!locale) return {};
        const std::string language = TextOf(bridge.Call(locale, "getLanguage", Engine::JavaType::String, {}));
        const std::string country = TextOf(bridge.Call(locale, "getCountry", Engine::JavaType::String, {}));
        // The underscore is always added, so a locale with language "pt" and no country gives
        // "pt_".
        return Lower(language + "_" + country);
    } catch (const Engine::JavaBridgeError&) {
        return {};
    }
}

void Append(std::string& text, std::string_view name, std::string_view value) {
    text += '&';
    text += name;
    text += '=';
    text += value;
}

}  // namespace

std::optional<std::string> FeedbackParamUtil::ParameterText(int pid) {
    const std::optional<std::string> clientId = ClientId();
    // Checked first, so without a sender the locale is not read over the bridge for nothing.
    if (!clientId) return std::nullopt;
    const std::string locale = LocaleText();

    std::string text;
    // The pairs come out in the numeric order of ParamKey, not in the order of the cases below. A
    // new key must lie between these two bounds and have a case here to be sent.
    for (int k = static_cast<int>(ParamKey::client_id); k <= static_cast<int>(ParamKey::densityDpi); ++k) {
        switch (static_cast<ParamKey>(k)) {
            case ParamKey::client_id: Append(text, "clientId", *clientId); break;
            case ParamKey::product_id: Append(text, "pid", std::to_string(pid)); break;
            case ParamKey::version_code: Append(text, "versionCode", Game::CurrentBundleVersion::version); break;
            case ParamKey::version_name: Append(text, "versionName", Game::CurrentBundleVersion::versionName); break;
            case ParamKey::mode: Append(text, "model", Lower(Engine::Device::Model())); break;
            case ParamKey::manufacturer: Append(text, "manufacturer", Lower(Manufacturer())); break;
            case ParamKey::os: Append(text, "os", Engine::Device::OperatingSystem()); break;
            case ParamKey::country_code: Append(text, "ccode", locale); break;
            case ParamKey::locale: Append(text, "locale", locale); break;
            case ParamKey::pkg: Append(text, "packageName", Engine::Settings::GetString("packageName")); break;
            // The service takes these when a game sends them; this one does not.
            case ParamKey::channel_id:
            case ParamKey::sdk:
            case ParamKey::network:
            case ParamKey::width:
            case ParamKey::height:
            case ParamKey::densityDpi:
            case ParamKey::network_int: break;
        }
    }
    // The text cannot be empty here: client_id is the loop's first key and always appends, so
    // "&clientId=42&pid=12" becomes "clientId=42&pid=12".
    return text.substr(1);  // no '&' before the first pair
}

std::optional<std::string> FeedbackParamUtil::GetCommonCode(int pid) {
    const std::optional<std::string> text = ParameterText(pid);
    if (!text) {
        Engine::Log::Warning("Feedback: the client id cannot be obtained; nothing is sent");
        return std::nullopt;
    }
    // DesEncrypt gives nullopt only for a key of the wrong length, so an absent cipher text points
    // at the setting and not at the parameters.
    const std::optional<std::string> cipher =
        EncryptUtil::DesEncrypt(*text, Engine::Settings::GetString("feedback.cipherKey"));
    if (!cipher) {
        // The key itself stays out of the log.
        Engine::Log::Warning("Feedback: the setting \"feedback.cipherKey\" is not an 8-byte key; nothing is sent");
        return std::nullopt;
    }
    // Base64 can contain "+", "/" and "=", which have a meaning of their own in a form: "ab+/"
    // becomes "ab%2b%2f".
    return EncryptUtil::UrlEncode(*cipher);
}

}  // namespace RateSystem
