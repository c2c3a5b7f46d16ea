/*
 * Carries the SDK operations over to static methods of one Java class through the engine's bridge.
 * A typical operation writes a debug trace, turns its arguments into JavaValues and goes through
 * CallVoid, or through CallString when a text comes back. Tables become a Bundle or a HashMap
 * first, with a strict and a lenient way of treating value types. Enums are changed to the text or
 * number Java takes before they are traced, so the trace shows what is sent. The only member used
 * across calls is the class handle mSdkClz.
 */
#include "game/ads/NimbrookSDKCore.h"

#include <charconv>
#include <cstdint>

#include "engine/Log.h"

namespace Game {
namespace {

using Engine::JavaArgs;
using Engine::JavaType;
using Engine::JavaValue;

// Developer trace of every call, in debug builds only.
void Trace([[maybe_unused]] std::string_view operation, [[maybe_unused]] const std::string& arguments = {}) {
#ifndef NDEBUG
    // The line starts with the tag in brackets; a logClick for a shop then reads "logClick()
    // called with: name = shop". An operation without arguments ends after the colon and space.
    Engine::Log::Info(std::string("[") + NimbrookSDKCore::LOG_TAG + "] " + std::string(operation) +
                      "() called with: " + arguments);
#endif
}

// Shortens the argument lists below, where texts are the commonest kind of value.
JavaValue Str(const std::string& text) { return JavaValue::String(text); }

// Used for traces only: Pair("age", "30") gives "age = 30". Values are not quoted or escaped.
std::string Pair(std::string_view name, const std::string& value) { return std::string(name) + " = " + value; }

// A text value of a table, for the types callers use to write a text.
const std::string* AsText(const std::any& value, std::string& scratch) {
    // any_cast on a pointer gives null for another type instead of throwing, which lets the code
    // try one type after another. The result points into value itself, so it lasts only as long as
    // the table entry.
    if (const auto* s = std::any_cast<std::string>(&value)) return s;
    if (const auto* c = std::any_cast<const char*>(&value)) {
        // A null C string counts as no text, as building a std::string from it would be undefined.
        // Put then finds no other match and reports false.
        if (!*c) return nullptr;
        // A C string needs a std::string to point at; the caller owns scratch so that the returned
        // pointer outlives this function.
        scratch = *c;
        return &scratch;
    }
    return nullptr;
}

bool As64(const std::any& value, std::int64_t& out) {
    // long and long long are separate types to std::any even where both have 64 bits, so each
    // needs its own test. An int matches neither and is handled by Put.
    if (const auto* l = std::any_cast<long>(&value)) {
        out = *l;
        return true;
    }
    if (const auto* ll = std::any_cast<long long>(&value)) {
        out = *ll;
        return true;
    }
    return false;
}

// Puts one value with the Bundle method of its type; false when the type has none.
bool Put(const Engine::JavaObjectPtr& bundle, const std::string& key, const std::any& value, bool allowLong) {
    auto& bridge = Engine::JavaBridge::Get();
    std::string scratch;
    std::int64_t wide = 0;
    // A std::any holds exactly one type and any_cast does no conversion, so at most one branch can
    // match. A bool is not taken for an int, nor a float for a double.
    if (const std::string* text = AsText(value, scratch)) {
        bridge.Call(bundle, "putString", JavaType::Void, {Str(key), Str(*text)});
    } else if (const auto* i = std::any_cast<int>(&value)) {
        // int keeps its own Bundle method, so a reader on the Java side has to use getInt and not
        // getLong for it.
        bridge.Call(bundle, "putInt", JavaType::Void, {Str(key), JavaValue::Int(*i)});
    } else if (allowLong && As64(value, wide)) {
        // With allowLong false a 64-bit value matches no later branch either, and the function
        // returns false. This flag is the difference between the two kinds of table below.
        bridge.Call(bundle, "putLong", JavaType::Void, {Str(key), JavaValue::Long(wide)});
    } else if (const auto* f = std::any_cast<float>(&value)) {
        bridge.Call(bundle, "putFloat", JavaType::Void, {Str(key), JavaValue::Float(*f)});
    } else if (const auto* d = std::any_cast<double>(&value)) {
        bridge.Call(bundle, "putDouble", JavaType::Void, {Str(key), JavaValue::Double(*d)});
    } else if (const auto* b = std::any_cast<bool>(&value)) {
        bridge.Call(bundle, "putBoolean", JavaType::Void, {Str(key), JavaValue::Boolean(*b)});
    } else {
        // Reached by types such as unsigned int, char or a class, by an empty std::any and by a
        // null C string. Nothing has been put into the bundle then, and the caller decides whether
        // that is an error.
        return false;
    }
    return true;
}

std::string QuestArgs(int questIndex, QuestType questType, const std::string& questId, const std::string& questName,
                      int progress, int times) {
    // Lists the six quest values in the order of QuestValues, with the quest type already as text,
    // so the trace can be compared with the call argument by argument.
    return Pair("questIndex", std::to_string(questIndex)) + ", " +
           Pair("questType", std::string(VerifyQuestType(questType))) + ", " + Pair("questId", questId) + ", " +
           Pair("questName", questName) + ", " + Pair("progress", std::to_string(progress)) + ", " +
           Pair("times", std::to_string(times));
}

JavaArgs QuestValues(int questIndex, QuestType questType, const std::string& questId, const std::string& questName,
                     int progress, int times) {
    // The order is part of the call: index, type, id, name, progress, times. Progress and times
    // are both Java ints, so a swap would go through without an error.
    return {JavaValue::Int(questIndex), Str(std::string(VerifyQuestType(questType))), Str(questId), Str(questName),
            JavaValue::Int(progress), JavaValue::Int(times)};
}

}  // namespace

// The handle is made once from the class name and serves the static calls for the core's whole
// life.
NimbrookSDKCore::NimbrookSDKCore() : mSdkClz(SdkClassName) {}

void NimbrookSDKCore::CallVoid(std::string_view method, const JavaArgs& args) {
    // JavaType::Void states the return type looked for on the Java side, so use this only for
    // methods that return nothing.
    mSdkClz.CallStatic(method, JavaType::Void, args);
}

std::string NimbrookSDKCore::CallString(std::string_view method, const JavaArgs& args) {
    // Kept in a named local so that the pointer from AsString is still good when the text is
    // copied out.
    const JavaValue answer = mSdkClz.CallStatic(method, JavaType::String, args);
    const std::string* text = answer.AsString();
    // No string in the answer becomes an empty text, so callers need no null check but cannot tell
    // it from a truly empty answer.
    return text ? *text : std::string();
}

// --- rules A to D ---

Engine::JavaObjectPtr NimbrookSDKCore::BundleFromTable(const Hashtable& table) {
    // A new Bundle for each call, so entries of an earlier event cannot leak into this one.
    Engine::JavaObjectPtr bundle = Engine::JavaBridge::Get().NewObject(PackageBundle, {});
    for (const auto& [key, value] : table) {
        // Strict rule: the first value that cannot be sent ends the conversion, and the message
        // names its key. Callers build the bundle before the Java call, so after a throw no
        // half-filled event goes out.
        if (!Put(bundle, key, value, true)) throw NimbrookSDKError("Hashtable里只能放值类型, key=" + key);
    }
    return bundle;
}

Engine::JavaObjectPtr NimbrookSDKCore::BundleFromObjectMap(const Hashtable& dic) {
    Engine::JavaObjectPtr bundle = Engine::JavaBridge::Get().NewObject(PackageBundle, {});
    for (const auto& [key, value] : dic) {
        // Lenient rule: an empty value is skipped, and Put's result is not looked at, so an
        // unsupported entry drops out while the rest is sent. Because allowLong is false, long and
        // long long values drop out as well. For {"level": int 3, "score": long 900} only level
        // arrives.
        if (value.has_value()) Put(bundle, key, value, false);
    }
    return bundle;
}

Engine::JavaObjectPtr NimbrookSDKCore::HashMapFromStrings(const StringMap& dic) {
    auto& bridge = Engine::JavaBridge::Get();
    Engine::JavaObjectPtr map = bridge.NewObject(PackageHashMap, {});
    // Java's put returns the key's previous value, hence the Object return type; the result is not
    // needed here.
    for (const auto& [key, value] : dic) bridge.Call(map, "put", JavaType::Object, {Str(key), Str(value)});
    return map;
}

int NimbrookSDKCore::ParseCloudInt(std::string_view text, int defaultValue) {
    // A view and not a copy: dropping the sign below only moves its start and leaves the caller's
    // text alone.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') {  // from_chars takes only '-'
        digits.remove_prefix(1);
        // After the plus a digit must follow. Without this test "+-5" would lose its plus and be
        // read as -5; a lone "+" is turned down as well.
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return defaultValue;
    }
    int value = 0;
    // from_chars skips no blanks, ignores the locale and reports overflow instead of wrapping. So
    // " 42" fails at its first character, and "2147483648" is out of range for a 32-bit int.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text has to be used up: "12abc" parses 12 but stops at the "a", so the default is
    // returned. An empty text gives an error code and also ends here, while "+42" returns 42 and
    // "-7" returns -7.
    if (error != std::errc() || end != digits.data() + digits.size()) return defaultValue;
    return value;
}

// --- set-up and consent ---

void NimbrookSDKCore::Init() { Trace("init"); }

void NimbrookSDKCore::SetPersonalizedAdAgree(bool consent) {
    Trace("setPersonalizedAdAgree", Pair("consent", consent ? "true" : "false"));
    // Goes over as a Java boolean; the words true and false are for the trace only.
    CallVoid("setPersonalizedAdAgree", {JavaValue::Boolean(consent)});
}

bool NimbrookSDKCore::IsPersonalizedAdAgree() {
    Trace("isPersonalizedAdEnable");
    // The Java method says Enable where the C++ name says Agree. The string is what the bridge
    // looks up, so don't align it with the function's name.
    return mSdkClz.CallStatic("isPersonalizedAdEnable", JavaType::Boolean).AsBoolean();
}

bool NimbrookSDKCore::IsEurope() {
    Trace("isEurope");
    // Asked anew each time and not cached, like the consent above.
    return mSdkClz.CallStatic("isEurope", JavaType::Boolean).AsBoolean();
}

// --- events ---

void NimbrookSDKCore::LogMainPageShow() {
    Trace("logMainPageShow");
    CallVoid("logMainPageShow");
}

void NimbrookSDKCore::LogClick(const std::string& name) {
    Trace("logClick", Pair("name", name));
    CallVoid("logClick", {Str(name)});
}

void NimbrookSDKCore::LogClick(const std::string& name, const Hashtable& eventParams) {
    // Only the number of entries is traced, since the values are of mixed types with no common
    // text form.
    Trace("logClick", Pair("name", name) + ", eventParams = " + std::to_string(eventParams.Count()) + " entries");
    // Built before the call because it may throw; the trace line is then already written although
    // no click was sent.
    Engine::JavaObjectPtr bundle = BundleFromTable(eventParams);
    CallVoid("logClick", {Str(name), JavaValue::Object(bundle)});
}

void NimbrookSDKCore::LogEvent(int eventName, const Hashtable& hashTableObj) {
    Trace("logEvent", Pair("eventName", std::to_string(eventName)) + ", hashTableObj = " +
                          std::to_string(hashTableObj.Count()) + " entries");
    // Uses the strict conversion, so 64-bit integers are accepted here and an unsupported type
    // throws.
    Engine::JavaObjectPtr bundle = BundleFromTable(hashTableObj);
    CallVoid("logEvent", {JavaValue::Int(eventName), JavaValue::Object(bundle)});
}

void NimbrookSDKCore::LogByFlurry(const std::string& eventName) {
    Trace("logByFlurry", Pair("eventName", eventName));
    CallVoid("logByFlurry", {Str(eventName)});
}

void NimbrookSDKCore::LogByFlurry(const std::string& eventName, const StringMap& dic) {
    Trace("logByFlurry", Pair("eventName", eventName) + ", dic = " + std::to_string(dic.size()) + " entries");
    // Texts need no type check, so this conversion has no entry to refuse or leave out.
    Engine::JavaObjectPtr map = HashMapFromStrings(dic);
    CallVoid("logByFlurry", {Str(eventName), JavaValue::Object(map)});
}

void NimbrookSDKCore::LogByFacebook(const std::string& eventName, const Hashtable& dic) {
    Trace("logByFacebook", Pair("eventName", eventName) + ", dic = " + std::to_string(dic.Count()) + " entries");
    // The lenient conversion, in contrast to LogClick and LogEvent: a bad entry costs only itself
    // and not the event. Switching to BundleFromTable would make such calls throw.
    Engine::JavaObjectPtr bundle = BundleFromObjectMap(dic);
    CallVoid("logByFacebook", {Str(eventName), JavaValue::Object(bundle)});
}

void NimbrookSDKCore::LogByAdjust(const std::string& eventToken) {
    Trace("logByAdjust", Pair("eventToken", eventToken));
    CallVoid("logByAdjust", {Str(eventToken)});
}

void NimbrookSDKCore::LogQuestBegin(int questIndex) {
    Trace("logQuestBegin", Pair("questIndex", std::to_string(questIndex)));
    // The short and long quest calls share a Java method name and differ only in their arguments,
    // so the argument list decides which one is meant.
    CallVoid("logQuestBegin", {JavaValue::Int(questIndex)});
}

void NimbrookSDKCore::LogQuestBegin(int questIndex, QuestType questType, const std::string& questId,
                                    const std::string& questName, int progress, int times) {
    Trace("logQuestBegin", QuestArgs(questIndex, questType, questId, questName, progress, times));
    // QuestValues turns questType into text by the same function as the trace above, so both show
    // the same word.
    CallVoid("logQuestBegin", QuestValues(questIndex, questType, questId, questName, progress, times));
}

void NimbrookSDKCore::LogQuestCompleted(int questIndex) {
    Trace("logQuestCompleted", Pair("questIndex", std::to_string(questIndex)));
    // The C++ name, the trace and the Java method all say Completed; the string has to change
    // together with the Java side, as a wrong name is not caught when compiling.
    CallVoid("logQuestCompleted", {JavaValue::Int(questIndex)});
}

void NimbrookSDKCore::LogQuestCompleted(int questIndex, QuestType questType, const std::string& questId,
                                        const std::string& questName, int progress, int times) {
    Trace("logQuestCompleted", QuestArgs(questIndex, questType, questId, questName, progress, times));
    CallVoid("logQuestCompleted", QuestValues(questIndex, questType, questId, questName, progress, times));
}

void NimbrookSDKCore::LogQuestFailed(int questIndex) {
    Trace("logQuestFailed", Pair("questIndex", std::to_string(questIndex)));
    CallVoid("logQuestFailed", {JavaValue::Int(questIndex)});
}

void NimbrookSDKCore::LogQuestFailed(int questIndex, QuestType questType, const std::string& questId,
                                     const std::string& questName, int progress, int times) {
    Trace("logQuestFailed", QuestArgs(questIndex, questType, questId, questName, progress, times));
    CallVoid("logQuestFailed", QuestValues(questIndex, questType, questId, questName, progress, times));
}

void NimbrookSDKCore::LogAdvReady(const std::string& trigger, ADVType type, bool isReady) {
    // The kind is turned into text once and used for both the trace and the call. The copy into
    // std::string is there because Pair and Str take a std::string.
    const std::string kind(VerifyADVType(type));
    Trace("logAdvReady", Pair("trigger", trigger) + ", " + Pair("type", kind) + ", " +
                             Pair("isReady", isReady ? "1" : "0"));
    // Readiness travels as an int, 1 or 0, and not as a Java boolean like the consent flag.
    // JavaValue::Boolean here would change the argument's type.
    CallVoid("logAdvReady", {Str(trigger), Str(kind), JavaValue::Int(isReady ? 1 : 0)});
}

void NimbrookSDKCore::LogAdvOpen(const std::string& trigger, ADVType type) {
    const std::string kind(VerifyADVType(type));
    Trace("logAdvOpen", Pair("trigger", trigger) + ", " + Pair("type", kind));
    // The funnel events from here to LogAdvClose take the same two texts, trigger and then kind.
    // Both are strings, so only their order tells them apart.
    CallVoid("logAdvOpen", {Str(trigger), Str(kind)});
}

void NimbrookSDKCore::LogAdvContentShow(const std::string& trigger, ADVType type) {
    const std::string kind(VerifyADVType(type));
    Trace("logAdvContentShow", Pair("trigger", trigger) + ", " + Pair("type", kind));
    CallVoid("logAdvContentShow", {Str(trigger), Str(kind)});
}

void NimbrookSDKCore::LogAdvContentClick(const std::string& trigger, ADVType type) {
    const std::string kind(VerifyADVType(type));
    Trace("logAdvContentClick", Pair("trigger", trigger) + ", " + Pair("type", kind));
    CallVoid("logAdvContentClick", {Str(trigger), Str(kind)});
}

void NimbrookSDKCore::LogAdvClose(const std::string& trigger, ADVType type) {
    const std::string kind(VerifyADVType(type));
    Trace("logAdvClose", Pair("trigger", trigger) + ", " + Pair("type", kind));
    CallVoid("logAdvClose", {Str(trigger), Str(kind)});
}

void NimbrookSDKCore::LogAdvRewarded(const std::string& trigger) {
    Trace("logAdvRewarded", Pair("trigger", trigger));
    // Carries the trigger alone; there is no kind to send because the event is about rewards only.
    CallVoid("logAdvRewarded", {Str(trigger)});
}

void NimbrookSDKCore::LogGdprPageShow() {
    Trace("logGdprPageShow");
    CallVoid("logGdprPageShow");
}

void NimbrookSDKCore::LogGdprAgree() {
    Trace("logGdprAgree");
    CallVoid("logGdprAgree");
}

void NimbrookSDKCore::LogGdprDisagree() {
    Trace("logGdprDisagree");
    CallVoid("logGdprDisagree");
}

void NimbrookSDKCore::LogCoreClick(const std::string& name) {
    Trace("logCoreClick", Pair("name", name));
    CallVoid("logCoreClick", {Str(name)});
}

void NimbrookSDKCore::LogCoreShow(const std::string& name) {
    Trace("logCoreShow", Pair("name", name));
    CallVoid("logCoreShow", {Str(name)});
}

void NimbrookSDKCore::LogCoreOperation(const std::string& name, CoreOpeStatus status) {
    // Changed to its text before the trace, so the log shows the word sent and not the enum's
    // number.
    const std::string wire(VerifyCoreOpeType(status));
    Trace("logCoreOperation", Pair("name", name) + ", " + Pair("status", wire));
    CallVoid("logCoreOperation", {Str(name), Str(wire)});
}

void NimbrookSDKCore::LogDebug(const std::string& name, const std::string& action, const std::string& text,
                               const std::string& resultCode, const std::string& flag) {
    Trace("logDebug", Pair("name", name) + ", " + Pair("action", action) + ", " + Pair("text", text) + ", " +
                          Pair("resultCode", resultCode) + ", " + Pair("flag", flag));
    // Five texts in a row: name, action, text, resultCode, flag. Nothing but the order tells them
    // apart on the Java side.
    CallVoid("logDebug", {Str(name), Str(action), Str(text), Str(resultCode), Str(flag)});
}

void NimbrookSDKCore::LogRegister(const std::string& accountId, const std::string& accountType, int age,
                                  Gender gender) {
    // Java receives a plain number, taken from the enum once so that the trace and the call agree.
    const int code = GenderCode(gender);
    Trace("logRegister", Pair("accountId", accountId) + ", " + Pair("accountType", accountType) + ", " +
                             Pair("age", std::to_string(age)) + ", " + Pair("gender", std::to_string(code)));
    CallVoid("logRegister", {Str(accountId), Str(accountType), JavaValue::Int(age), JavaValue::Int(code)});
}

void NimbrookSDKCore::LogLogin() {
    Trace("logLogin");
    // Shares its Java name with the two-argument form below, which adds the account's id and
    // level.
    CallVoid("logLogin");
}

void NimbrookSDKCore::LogLogin(const std::string& accountId, const std::string& accountLevel) {
    Trace("logLogin", Pair("accountId", accountId) + ", " + Pair("accountLevel", accountLevel));
    CallVoid("logLogin", {Str(accountId), Str(accountLevel)});
}

void NimbrookSDKCore::LogPaySuccess(const std::string& transactionId, const std::string& paymentType,
                                    const std::string& currencyType, double realCoinNum, long long virtualCoinNum,
                                    const std::string& iapName, long long iapNum) {
    // std::to_string writes a double with six decimals, so 4.99 is traced as "4.990000". That
    // affects the log line only.
    Trace("logPaySuccess", Pair("transactionId", transactionId) + ", " + Pair("paymentType", paymentType) + ", " +
                               Pair("currencyType", currencyType) + ", " +
                               Pair("realCoinNum", std::to_string(realCoinNum)) + ", " +
                               Pair("virtualCoinNum", std::to_string(virtualCoinNum)) + ", " +
                               Pair("iapName", iapName) + ", " + Pair("iapNum", std::to_string(iapNum)));
    // The amount is sent as a double and the two counts as Java longs, which hold a full long
    // long. Passing a count through JavaValue::Int would cut large values and change the argument
    // type.
    CallVoid("logPaySuccess", {Str(transactionId), Str(paymentType), Str(currencyType), JavaValue::Double(realCoinNum),
                               JavaValue::Long(virtualCoinNum), Str(iapName), JavaValue::Long(iapNum)});
}

void NimbrookSDKCore::LogBuy(const std::string& itemName) {
    Trace("logBuy", Pair("itemName", itemName));
    CallVoid("logBuy", {Str(itemName)});
}

void NimbrookSDKCore::LogBuy(const std::string& itemName, long long itemNum, double itemTotalPrice) {
    Trace("logBuy", Pair("itemName", itemName) + ", " + Pair("itemNum", std::to_string(itemNum)) + ", " +
                        Pair("itemTotalPrice", std::to_string(itemTotalPrice)));
    // The count comes before the total price. Both are numbers that C++ converts freely, so a
    // caller that swaps them still compiles.
    CallVoid("logBuy", {Str(itemName), JavaValue::Long(itemNum), JavaValue::Double(itemTotalPrice)});
}

void NimbrookSDKCore::LogSell(const std::string& itemName, long long itemNum, double itemTotalPrice) {
    Trace("logSell", Pair("itemName", itemName) + ", " + Pair("itemNum", std::to_string(itemNum)) + ", " +
                         Pair("itemTotalPrice", std::to_string(itemTotalPrice)));
    // Same argument types and order as the three-argument logBuy; only the method name separates a
    // sale from a purchase.
    CallVoid("logSell", {Str(itemName), JavaValue::Long(itemNum), JavaValue::Double(itemTotalPrice)});
}

void NimbrookSDKCore::LogSubscribe(const std::string& subscriptionId, const std::string& paymentType,
                                   const std::string& currencyType, double realCoinNum) {
    Trace("logSubscribe", Pair("subscriptionId", subscriptionId) + ", " + Pair("paymentType", paymentType) + ", " +
                              Pair("currencyType", currencyType) + ", " +
                              Pair("realCoinNum", std::to_string(realCoinNum)));
    // Like logPaySuccess up to the amount, but with a subscription id in first place and no
    // virtual coins or item.
    CallVoid("logSubscribe", {Str(subscriptionId), Str(paymentType), Str(currencyType), JavaValue::Double(realCoinNum)});
}

void NimbrookSDKCore::LogCustomEvent(const std::string& name, const std::string& customParamsJson) {
    Trace("logCustomEvent", Pair("name", name) + ", " + Pair("customParamsJson", customParamsJson));
    // The JSON is one text argument here and not a Bundle, so the type rules for tables don't
    // apply to it.
    CallVoid("logCustomEvent", {Str(name), Str(customParamsJson)});
}

void NimbrookSDKCore::ShareText(const std::string& dialogTitle, const std::string& title, const std::string& content) {
    Trace("shareText", Pair("dialogTitle", dialogTitle) + ", " + Pair("title", title) + ", " + Pair("content", content));
    CallVoid("shareText", {Str(dialogTitle), Str(title), Str(content)});
}

// --- remote configuration and ids ---

std::string NimbrookSDKCore::GetCloudAttributeValue(const std::string& key, const std::string& defaultValue) {
    Trace("getCloudAttributeValue", Pair("key", key) + ", " + Pair("defaultValue", defaultValue));
    // The default is handed to Java along with the key. This function does not compare or replace
    // anything itself; it returns the text that comes back.
    std::string value = CallString("getCloudAttributeValue", {Str(key), Str(defaultValue)});
#ifndef NDEBUG
    // The value is the remote configuration's, so only its size is logged.
    Engine::Log::Info(std::string("[") + LOG_TAG + "] getCloudAttributeValue: " + key + " has " +
                      std::to_string(value.size()) + " characters");
#endif
    return value;
}

int NimbrookSDKCore::GetCloudAttributeValue(const std::string& key, int defaultValue) {
    // The default is used twice: as text for the lookup and as the number to fall back on. With
    // default 7, an answer of "7" parses to 7, "15" gives 15, and "high" or an empty text gives 7.
    // std::to_string yields a std::string, which selects the text overload and avoids a call to
    // itself.
    return ParseCloudInt(GetCloudAttributeValue(key, std::to_string(defaultValue)), defaultValue);
}

std::string NimbrookSDKCore::GetCloudFileContent(const std::string& fileName) {
    Trace("getCloudFileContent", Pair("fileName", fileName));
    // Held in a local so that its size can be logged before it is returned.
    std::string content = CallString("getCloudFileContent", {Str(fileName)});
#ifndef NDEBUG
    // size() counts bytes, so for text outside ASCII the number is larger than the count of
    // visible characters.
    Engine::Log::Info(std::string("[") + LOG_TAG + "] getCloudFileContent: " + fileName + " has " +
                      std::to_string(content.size()) + " characters");
#endif
    return content;
}

std::string NimbrookSDKCore::GetCID() {
    Trace("getCID");
    // Empty when Java gives no string, so check for that before using the id as a key.
    return CallString("getCID");
}

std::string NimbrookSDKCore::GetChannelID() {
    Trace("getChannelID");
    // Follows the same rule as GetCID: a missing answer arrives as an empty text.
    return CallString("getChannelID");
}

std::string NimbrookSDKCore::GetAdKey(const std::string& name) {
    Trace("getAdKey", Pair("name", name));
    return "";
}

void NimbrookSDKCore::EvokeGameCenter(int index) { Trace("evokeGameCenter", Pair("index", std::to_string(index))); }

void NimbrookSDKCore::SetStatusCollector(std::function<void(int)>) { Trace("setStatusCollector"); }

}  // namespace Game
