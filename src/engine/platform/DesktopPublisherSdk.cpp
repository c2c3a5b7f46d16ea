/*
 * Fills the inherited `staticMethods` table in the constructor with lambdas that answer SDK calls
 * made with Java-style arguments. A log call goes through the body built by AddLog, which turns
 * its arguments into one JSON object and hands it to Append, where a process-wide mutex keeps
 * lines whole. Queries read settings, the preference store or the cloud files, and attributes
 * merge the local document over a cached remote one. Several lambdas capture `this`, so the object
 * must stay at its address for as long as its methods can be called.
 */
#include "engine/platform/DesktopPublisherSdk.h"

#include <chrono>
#include <curl/curl.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <vector>

#include "engine/DataPaths.h"
#include "engine/JsonReader.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/net/WebRequest.h"

namespace Engine {
namespace {

// Short names that keep each signature in the constructor on a line. Object matters beyond the
// signature: AddLog unpacks such an argument instead of storing it under its own name.
constexpr JavaType S = JavaType::String;
constexpr JavaType I = JavaType::Int;
constexpr JavaType L = JavaType::Long;
constexpr JavaType D = JavaType::Double;
constexpr JavaType O = JavaType::Object;

// Null is tested before the type, so the String case dereferences only a value that did not report
// null. Types without a case of their own, Object among them, are stored as their Describe() text.
nlohmann::json ToJson(const JavaValue& v) {
    if (v.IsNull()) return nullptr;
    switch (v.Type()) {
        case JavaType::Boolean: return v.AsBoolean();
        case JavaType::Int: return v.AsInt();
        case JavaType::Long: return v.AsLong();
        // JSON has no NaN or infinity, so a non-finite number is stored as null while 1.5 stays a
        // number. The Double case follows the same rule.
        case JavaType::Float: {
            const float f = v.AsFloat();
            return std::isfinite(f) ? nlohmann::json(f) : nlohmann::json(nullptr);
        }
        case JavaType::Double: {
            const double d = v.AsDouble();
            return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
        }
        case JavaType::String: return *v.AsString();
        default: return v.Describe();
    }
}

// The contents of a Bundle or HashMap argument, merged into the event's parameters.
void AddContents(const JavaValue& v, nlohmann::json& parameters) {
    // A null argument, or an object that is neither of the two containers, adds nothing. An entry
    // whose key is already in `parameters` replaces the earlier value.
    const JavaObjectPtr object = v.AsObject();
    if (!object) return;
    if (auto* bundle = dynamic_cast<DesktopBundle*>(object.get())) {
        for (const auto& [key, value] : bundle->Entries()) parameters[key] = ToJson(value);
    } else if (auto* map = dynamic_cast<DesktopHashMap*>(object.get())) {
        for (const auto& [key, value] : map->Entries()) {
            // A HashMap key may be null or of another type, but a JSON key must be text, so such
            // keys use their Describe() form. Keys that end up with the same text share one entry,
            // and the last one visited wins.
            const std::string* text = key.IsNull() || key.Type() != JavaType::String ? nullptr : key.AsString();
            parameters[text ? *text : key.Describe()] = ToJson(value);
        }
    }
}

// Seconds and milliseconds come from a single clock reading, so they cannot belong to different
// seconds. For example, 1777629600123 ms since the epoch leaves a remainder of 123 and prints as
// 2026-05-01T10:00:00.123Z.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills the caller's struct, whereas gmtime would share one static buffer between
    // threads.
    gmtime_r(&seconds, &utc);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 4 print as 2026-05.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// Draws 32 hexadecimal digits, each from 0 to 15 inclusive. The result is never empty, which lets
// getCID read an empty stored value as "no id yet".
std::string RandomClientId() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[digit(device)];
    return id;
}

// The cloud document, or an empty object when there is none or it is not one (logged).
nlohmann::json ReadCloudAttributes() {
    // The file is read again on each call, so an edit shows at the next query. Every path returns
    // an object, which lets the caller iterate and merge without checking the type.
    const auto file = DesktopPublisherSdk::CloudAttributesFile();
    // With an error_code, exists() reports a file system error as false instead of throwing, so an
    // unreachable folder counts as having no document.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return nlohmann::json::object();
    auto text = Resources::ReadFile(file);
    std::string problem;
    // A failed read and a failed parse both end as nullopt and share the warning below.
    auto parsed = text ? JsonReader::TryParse(*text, "cloud attributes file", problem) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
        Log::Warning("Cloud attributes file is not a JSON object: " + file.string());
        return nlohmann::json::object();
    }
    return std::move(*parsed);
}

// The remote half of the cloud attributes: the object at "publisher.cloudUrl" (the
// local publisher services set it), as the real SDK keeps what its configuration
// service sent. Fetched once; anything but a small, shallow JSON object over https
// (plain http to loopback only) counts as no attributes (one warning, the answer itself is never logged).
constexpr std::size_t MaxCloudDocumentBytes = 256 * 1024;
constexpr int MaxCloudDocumentDepth = 8;

// libcurl calls this once per received chunk, with the string set as CURLOPT_WRITEDATA in
// `target`. Returning fewer bytes than were offered makes the transfer fail, so an oversized
// answer takes the failed-fetch path below. With 262,100 bytes held, a chunk of 44 reaches the
// limit of 262,144 and is kept, while one of 45 is refused.
std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& body = *static_cast<std::string*>(target);
    if (body.size() + size * count > MaxCloudDocumentBytes) return 0;  // stops the transfer
    body.append(data, size * count);
    return size * count;
}

// Runs on the calling thread and blocks it until the transfer ends or times out. Every failure
// returns an empty object, so the result can be cached and merged like a real answer.
nlohmann::json FetchCloudAttributes(const std::string& url) {
    if (!WebRequest::IsHttpsOrLoopback(url)) {
        Log::Warning("Cloud attributes are fetched over https only (http on loopback); the defaults apply");
        return nlohmann::json::object();
    }
    CURL* curl = curl_easy_init();
    if (!curl) return nlohmann::json::object();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // CURLOPT_FOLLOWLOCATION keeps its default of off, so a redirect is not followed: a 302
    // arrives as the status and fails the check for 200. This option sets the rule that would
    // apply if following were turned on.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Limits the whole transfer, connecting included, to three seconds. The option is read as a
    // long, hence the suffix.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 3L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(curl);
    // The status has to be read before the cleanup, which frees the handle. It is tested besides
    // `result` because libcurl reports a completed 404 as CURLE_OK; without any response it stays
    // 0.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK || status != 200) {
        Log::Warning("Cloud attributes could not be fetched; the defaults apply");
        return nlohmann::json::object();
    }
    std::string problem;
    auto parsed = JsonReader::TryParse(body, "cloud attributes", problem, MaxCloudDocumentDepth);
    if (!parsed || !parsed->is_object()) {
        Log::Warning("Cloud attributes from the service are not a JSON object; the defaults apply");
        return nlohmann::json::object();
    }
    return std::move(*parsed);
}

// A plain file name ("gamevideo.json"): no folders, no way out of the cloud folder.
bool IsPlainFileName(const std::string& name) {
    // "." and ".." contain no separator and would pass the test below, so they are refused by
    // name. The NUL test is there because a std::string can carry one, while a C path ends at it:
    // "a", NUL, "b" would open "a".
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A function-local static is built on first use, with thread-safe initialisation. It is shared by
// all instances because they append to the same file.
std::mutex& AppendMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

std::filesystem::path DesktopPublisherSdk::AnalyticsFile() { return DataPaths::UserDataDir() / "analytics.jsonl"; }
// The address is remembered before the fetch, so a failed fetch is cached as an empty object and
// not retried until the setting changes. Only the last address is kept: going from A to B and back
// to A fetches A again. The returned reference is to the member, whose contents a later call may
// replace.
const nlohmann::json& DesktopPublisherSdk::RemoteCloudAttributes() {
    const std::string url = Settings::GetString("publisher.cloudUrl");
    if (url != remoteCloudUrl) {
        remoteCloudUrl = url;
        remoteCloud = url.empty() ? nlohmann::json::object() : FetchCloudAttributes(url);
    }
    return remoteCloud;
}

std::filesystem::path DesktopPublisherSdk::CloudAttributesFile() { return DataPaths::UserDataDir() / "cloud.json"; }
std::filesystem::path DesktopPublisherSdk::CloudFolder() { return DataPaths::UserDataDir() / "cloud"; }

std::string DesktopPublisherSdk::EventTypeWord(int code) {
    switch (code) {
        case 67262581: return "click";
        case 67241077: return "move";
        case 67240565: return "show";
        case 67247733: return "hide";
        case 67244405: return "operation";
        default: return std::to_string(code);
    }
}

void DesktopPublisherSdk::Append(const nlohmann::json& line) {
    // An indent of -1 keeps the record on one line, and line breaks inside strings are escaped, so
    // a newline always ends a record. The replace handler substitutes invalid UTF-8, where the
    // default one would throw out of the log call.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const auto file = AnalyticsFile();
    // The text is complete before the lock is taken, so other threads wait only for the file work.
    // The lock lasts until the function returns, after the file is closed.
    std::lock_guard lock(AppendMutex());
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) {
        Log::Warning("Analytics log cannot be opened: " + file.string());
        return;
    }
    // Flushing makes buffered write errors, such as a full disk, show up here. It is skipped when
    // fwrite already fell short.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    // fclose stands first in the condition so that the file is closed even when the write failed.
    if (std::fclose(out) != 0 || !written) Log::Warning("Analytics log cannot be written: " + file.string());
}

// Registers one overload: the parameter list supplies both the Java signature and the JSON keys.
// For instance, logClick("Play", a bundle with level 3) writes event "Play", type "logClick" and
// parameters {"level":3}.
void DesktopPublisherSdk::AddLog(const char* method, std::initializer_list<Parameter> parameters, int eventArgument) {
    // The array behind an initializer_list ends with the call, but the body runs later, so the
    // list is copied and the copy captured. The `name` pointers inside are not copied and must
    // outlive the object, as string literals do.
    std::vector<Parameter> params(parameters);
    DesktopJavaMethod m;
    m.name = method;
    for (const auto& p : params) m.parameters.push_back(p.type);
    m.result = JavaType::Void;
    // The body indexes `args` by position up to the parameter count, so it must be called with the
    // signature registered here.
    m.body = [this, method = std::string(method), params, eventArgument](const JavaArgs& args) {
        nlohmann::json line;
        // The method name is the default event name; the loop replaces it when `eventArgument`
        // matches an index. That argument is then left out of `parameters`.
        line["event"] = method;
        line["type"] = method;
        nlohmann::json values = nlohmann::json::object();
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (static_cast<int>(i) == eventArgument) {
                line["event"] = ToJson(args[i]);
            } else if (params[i].type == JavaType::Object) {
                AddContents(args[i], values);
            } else {
                values[params[i].name] = ToJson(args[i]);
            }
        }
        line["parameters"] = std::move(values);
        line["time"] = UtcNow();
        Append(line);
        return JavaValue();
    };
    staticMethods.push_back(std::move(m));
}

// Overloads are separate entries under the same name. A trailing 0 makes the first argument the
// event name; without it the event is named after the method. The order within each list must
// match the order of the call's arguments, because values are paired with names by index.
DesktopPublisherSdk::DesktopPublisherSdk() {
    AddLog("logMainPageShow", {});
    AddLog("logClick", {{"name", S}}, 0);
    AddLog("logClick", {{"name", S}, {"params", O}}, 0);
    AddLog("logByFlurry", {{"eventName", S}}, 0);
    AddLog("logByFlurry", {{"eventName", S}, {"params", O}}, 0);
    AddLog("logByFacebook", {{"eventName", S}, {"params", O}}, 0);
    AddLog("logByAdjust", {{"eventToken", S}}, 0);
    // The quest index stays a parameter here: logQuestBegin(3) writes event "logQuestBegin" with
    // {"questIndex":3}.
    for (const char* quest : {"logQuestBegin", "logQuestCompleted", "logQuestFailed"}) {
        AddLog(quest, {{"questIndex", I}});
        AddLog(quest, {{"questIndex", I}, {"questType", S}, {"questId", S}, {"questName", S}, {"progress", I},
                       {"times", I}});
    }
    AddLog("logAdvReady", {{"trigger", S}, {"type", S}, {"isReady", I}});
    AddLog("logAdvOpen", {{"trigger", S}, {"type", S}});
    AddLog("logAdvContentShow", {{"trigger", S}, {"type", S}});
    AddLog("logAdvContentClick", {{"trigger", S}, {"type", S}});
    AddLog("logAdvClose", {{"trigger", S}, {"type", S}});
    AddLog("logAdvRewarded", {{"trigger", S}});
    AddLog("logGdprPageShow", {});
    AddLog("logGdprAgree", {});
    AddLog("logGdprDisagree", {});
    AddLog("logCoreClick", {{"name", S}}, 0);
    AddLog("logCoreShow", {{"name", S}}, 0);
    AddLog("logCoreOperation", {{"name", S}, {"status", S}}, 0);
    AddLog("logDebug", {{"name", S}, {"action", S}, {"text", S}, {"resultCode", S}, {"flag", S}}, 0);
    AddLog("logRegister", {{"accountId", S}, {"accountType", S}, {"age", I}, {"gender", I}});
    AddLog("logLogin", {});
    AddLog("logLogin", {{"accountId", S}, {"accountLevel", S}});
    AddLog("logPaySuccess", {{"transactionId", S}, {"paymentType", S}, {"currencyType", S}, {"realCoinNum", D},
                             {"virtualCoinNum", L}, {"iapName", S}, {"iapNum", L}});
    AddLog("logBuy", {{"itemName", S}});
    AddLog("logBuy", {{"itemName", S}, {"itemNum", L}, {"itemTotalPrice", D}});
    AddLog("logSell", {{"itemName", S}, {"itemNum", L}, {"itemTotalPrice", D}});
    AddLog("logSubscribe", {{"subscriptionId", S}, {"paymentType", S}, {"currencyType", S}, {"realCoinNum", D}});
    AddLog("logCustomEvent", {{"name", S}, {"customParamsJson", S}}, 0);

    // logEvent(int, Bundle): the event is named by its type code.
    staticMethods.push_back({"logEvent", {I, O}, JavaType::Void, [this](const JavaArgs& args) {
                                 // This event has its own body because its name is looked up from
                                 // a number: 67241077 gives "move", and an unlisted code such as 7
                                 // gives "7".
                                 nlohmann::json values = nlohmann::json::object();
                                 AddContents(args[1], values);
                                 // Each inner list is a pair starting with a string, which
                                 // nlohmann::json turns into an object rather than an array.
                                 Append({{"event", EventTypeWord(args[0].AsInt())},
                                         {"type", "logEvent"},
                                         {"parameters", std::move(values)},
                                         {"time", UtcNow()}});
                                 return JavaValue();
                             }});

    staticMethods.push_back({"setPersonalizedAdAgree", {JavaType::Boolean}, JavaType::Void, [](const JavaArgs& args) {
                                 PlayerPrefs::SetInt(ConsentKey, args[0].AsBoolean() ? 1 : 0);
                                 return JavaValue();
                             }});
    // Only a stored 1 counts as consent; an absent key or any other number answers false.
    staticMethods.push_back({"isPersonalizedAdEnable", {}, JavaType::Boolean, [](const JavaArgs&) {
                                 return JavaValue::Boolean(PlayerPrefs::GetInt(ConsentKey, 0) == 1);
                             }});
    staticMethods.push_back({"isEurope", {}, JavaType::Boolean, [](const JavaArgs&) {
                                 return JavaValue::Boolean(Settings::GetBool("publisher.isEurope", false));
                             }});
    staticMethods.push_back({"getChannelID", {}, JavaType::String, [](const JavaArgs&) {
                                 return JavaValue::String(Settings::GetString("publisher.channelId", "desktop"));
                             }});
    // The setting is tried first and is not copied into the preferences, so removing it brings
    // back the stored id.
    staticMethods.push_back({"getCID", {}, JavaType::String, [](const JavaArgs&) {
                                 const std::string configured = Settings::GetString("publisher.clientId");
                                 if (!configured.empty()) return JavaValue::String(configured);
                                 std::string stored = PlayerPrefs::GetString(ClientIdKey);
                                 if (stored.empty()) {
                                     stored = RandomClientId();
                                     // A failed store is only logged; the caller still receives
                                     // the new id.
                                     if (!PlayerPrefs::SetString(ClientIdKey, stored)) {
                                         Log::Warning("The client id could not be kept; it changes next run");
                                     }
                                 }
                                 return JavaValue::String(stored);
                             }});
    staticMethods.push_back({"getCloudAttributeValue", {S, S}, JavaType::String, [this](const JavaArgs& args) {
                                 const std::string* key = args[0].AsString();
                                 // This is a copy, since the local values are merged into it and
                                 // the cached remote document must stay as served.
                                 nlohmann::json document = RemoteCloudAttributes();
                                 // The local file wins: a developer's overrides stay possible.
                                 const nlohmann::json local = ReadCloudAttributes();
                                 // The merge works on top-level names only, so a local object
                                 // replaces a served one whole. A local null also replaces the
                                 // served value, and the query then answers the caller's default.
                                 for (const auto& [name, value] : local.items()) document[name] = value;
                                 auto it = key ? document.find(*key) : document.end();
                                 if (it == document.end() || it->is_null()) return args[1];
                                 // Strings are returned without quotes and other values as JSON
                                 // text, so true becomes "true" and a list stays readable as JSON.
                                 return JavaValue::String(it->is_string() ? it->get<std::string>() : it->dump());
                             }});
    staticMethods.push_back({"getCloudFileContent", {S}, JavaType::String, [](const JavaArgs& args) {
                                 const std::string* file = args[0].AsString();
                                 // The name is checked before it is joined, because an absolute
                                 // path on the right of `/` would replace the cloud folder.
                                 if (!file || !IsPlainFileName(*file)) {
                                     Log::Warning("Cloud file name refused: not a plain file name");
                                     return JavaValue::String("");
                                 }
                                 const auto path = CloudFolder() / *file;
                                 std::error_code ec;
                                 // A folder, a missing file and an unreadable file all answer "",
                                 // so the caller cannot tell them from an empty file.
                                 if (!std::filesystem::is_regular_file(path, ec)) return JavaValue::String("");
                                 return JavaValue::String(Resources::ReadFile(path).value_or(""));
                             }});
    staticMethods.push_back({"shareText", {S, S, S}, JavaType::Void, [](const JavaArgs& args) {
                                 // Only the second argument is logged, with null shown as an empty
                                 // title.
                                 const std::string* title = args[1].AsString();
                                 Log::Info("The desktop has no share sheet; would share \"" +
                                           (title ? *title : std::string()) + "\"");
                                 return JavaValue();
                             }});
}

}  // namespace Engine
