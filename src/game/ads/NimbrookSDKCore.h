// The publisher SDK core: turns the facade's arguments into Java values and calls the
// static methods of the SDK's Java class through the engine's Java bridge. Bundles and
// HashMaps are built on the Java side by rules A to C; integer cloud attributes are
// read by rule D. A failing Java call reaches the caller as Engine::JavaBridgeError.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/platform/JavaBridge.h"
#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDKTypes.h"

namespace Game {

// A table value the Java side cannot take (rule A).
class NimbrookSDKError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NimbrookSDKCore {
public:
    using StringMap = std::map<std::string, std::string>;

    static constexpr const char* LOG_TAG = "NimbrookSDK";
    static constexpr const char* SdkClassName = "com.nimbrook.library.NimBrookSDK";
    static constexpr const char* QUEST_TYPE_NEW = "new";
    static constexpr const char* QUEST_TYPE_MAIN = "main";
    static constexpr const char* QUEST_TYPE_SUB = "sub";
    static constexpr const char* ADV_TYPE_REWARD = "reward";
    static constexpr const char* ADV_TYPE_INTERSTITIAL = "interstitial";
    static constexpr const char* ADV_TYPE_BANNER = "banner";
    static constexpr const char* ADV_TYPE_NATIVE = "native";
    static constexpr const char* CORE_OPE_STATUS_BEGIN = "a";
    static constexpr const char* CORE_OPE_STATUS_COMPLETED = "c";
    static constexpr const char* CORE_OPE_STATUS_FAILED = "f";
    static constexpr const char* PackageBundle = "android.os.Bundle";
    static constexpr const char* PackageHashMap = "java.util.HashMap";

    NimbrookSDKCore();

    void Init();
    void SetPersonalizedAdAgree(bool consent);
    bool IsPersonalizedAdAgree();
    bool IsEurope();

    void LogMainPageShow();
    void LogClick(const std::string& name);
    void LogClick(const std::string& name, const Hashtable& eventParams);
    void LogEvent(int eventName, const Hashtable& hashTableObj);
    void LogByFlurry(const std::string& eventName);
    void LogByFlurry(const std::string& eventName, const StringMap& dic);
    void LogByFacebook(const std::string& eventName, const Hashtable& dic);
    void LogByAdjust(const std::string& eventToken);

    void LogQuestBegin(int questIndex);
    void LogQuestBegin(int questIndex, QuestType questType, const std::string& questId, const std::string& questName,
                       int progress, int times);
    void LogQuestCompleted(int questIndex);
    void LogQuestCompleted(int questIndex, QuestType questType, const std::string& questId,
                           const std::string& questName, int progress, int times);
    void LogQuestFailed(int questIndex);
    void LogQuestFailed(int questIndex, QuestType questType, const std::string& questId, const std::string& questName,
                        int progress, int times);

    // The ad funnel: logAdvReady / logAdvOpen / logAdvContentShow / logAdvContentClick /
    // logAdvClose with the ad kind's wire string, logAdvRewarded.
    void LogAdvReady(const std::string& trigger, ADVType type, bool isReady);
    void LogAdvOpen(const std::string& trigger, ADVType type);
    void LogAdvContentShow(const std::string& trigger, ADVType type);
    void LogAdvContentClick(const std::string& trigger, ADVType type);
    void LogAdvClose(const std::string& trigger, ADVType type);
    void LogAdvRewarded(const std::string& trigger);

    void LogGdprPageShow();
    void LogGdprAgree();
    void LogGdprDisagree();
    void LogCoreClick(const std::string& name);
    void LogCoreShow(const std::string& name);
    void LogCoreOperation(const std::string& name, CoreOpeStatus status);
    void LogDebug(const std::string& name, const std::string& action, const std::string& text,
                  const std::string& resultCode, const std::string& flag);
    void LogRegister(const std::string& accountId, const std::string& accountType, int age, Gender gender);
    void LogLogin();
    void LogLogin(const std::string& accountId, const std::string& accountLevel);
    void LogPaySuccess(const std::string& transactionId, const std::string& paymentType,
                       const std::string& currencyType, double realCoinNum, long long virtualCoinNum,
                       const std::string& iapName, long long iapNum);
    void LogBuy(const std::string& itemName);
    void LogBuy(const std::string& itemName, long long itemNum, double itemTotalPrice);
    void LogSell(const std::string& itemName, long long itemNum, double itemTotalPrice);
    void LogSubscribe(const std::string& subscriptionId, const std::string& paymentType,
                      const std::string& currencyType, double realCoinNum);
    void LogCustomEvent(const std::string& name, const std::string& customParamsJson);
    void ShareText(const std::string& dialogTitle, const std::string& title, const std::string& content);

    std::string GetCloudAttributeValue(const std::string& key, const std::string& defaultValue);
    int GetCloudAttributeValue(const std::string& key, int defaultValue);
    std::string GetCloudFileContent(const std::string& fileName);
    // "" when the SDK answers null.
    std::string GetCID();
    std::string GetChannelID();
    std::string GetAdKey(const std::string& name);
    void EvokeGameCenter(int index);
    void SetStatusCollector(std::function<void(int)> collector);

    // Rule A: a Bundle from a loose table. Texts go in with putString, int with putInt,
    // 64-bit integers with putLong, float with putFloat, double with putDouble, bool
    // with putBoolean; any other value (null included) throws NimbrookSDKError
    // "Hashtable里只能放值类型, key=" + key before anything is sent.
    static Engine::JavaObjectPtr BundleFromTable(const Hashtable& table);
    // Rule B: the same, but nulls, 64-bit integers and other types are left out.
    static Engine::JavaObjectPtr BundleFromObjectMap(const Hashtable& dic);
    // Rule C: a HashMap of texts.
    static Engine::JavaObjectPtr HashMapFromStrings(const StringMap& dic);
    // Rule D: decimal digits with an optional sign that fit in 32 bits; otherwise the default.
    static int ParseCloudInt(std::string_view text, int defaultValue);

    const Engine::JavaClass& SdkClass() const { return mSdkClz; }

private:
    void CallVoid(std::string_view method, const Engine::JavaArgs& args = {});
    std::string CallString(std::string_view method, const Engine::JavaArgs& args = {});

    Engine::JavaClass mSdkClz;
};

}  // namespace Game
