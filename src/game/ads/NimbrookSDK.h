// The publisher SDK as game code calls it: analytics (clicks, shows, quests, the ad
// funnel, the Flurry channel), consent, whether the player is in Europe, remote
// configuration (cloud attributes and files) and the client id. Every operation
// forwards to the one core, which calls the SDK's Java class.
#pragma once

#include <functional>
#include <string>

#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDKCore.h"
#include "game/ads/NimbrookSDKTypes.h"

namespace Game {

// A static facade with no data members of its own: everything that changes sits in State, inside
// the game context. The constants are the vocabulary for LogEvent, where a TRKEX_ event type goes
// with keys of the same prefix in the Hashtable.
class NimbrookSDK {
public:
    using StringMap = NimbrookSDKCore::StringMap;

    // LogRegister takes the Gender enum and not these integers; the core gets its number from
    // GenderCode.
    static constexpr int GENDER_MALE = 1;
    static constexpr int GENDER_FEMALE = 2;
    // Zero is also what a value-initialised int holds, so an unset gender reads as this one.
    static constexpr int GENDER_OTHER = 0;

    // Event types of LogEvent.
    static constexpr int TRKEX_CLICK = 67262581;
    // These ids reach Java unchanged as the eventName argument, so a changed number changes the
    // event that is reported. They are not consecutive; don't compute one from another.
    static constexpr int TRKEX_MOVE = 67241077;
    static constexpr int TRKEX_SHOW = 67240565;
    static constexpr int TRKEX_HIDE = 67247733;
    static constexpr int TRKEX_OPERATION = 67244405;

    // Parameter keys per event type; "_s" values are texts, "_l" integers.
    // click
    static constexpr const char* TRKEX_CLICK_NAME_STRING = "name_s";
    // Store the value as std::string or const char*. A string literal put into a std::any is held
    // as const char*, which the core accepts, while a null pointer is refused.
    static constexpr const char* TRKEX_CLICK_CATEGORY_STRING = "category_s";
    static constexpr const char* TRKEX_CLICK_TYPE_STRING = "type_s";
    static constexpr const char* TRKEX_CLICK_STYLE_STRING = "style_s";
    static constexpr const char* TRKEX_CLICK_ANIMATION_STRING = "animation_s";
    static constexpr const char* TRKEX_CLICK_PACKAGE_STRING = "package_s";
    static constexpr const char* TRKEX_CLICK_POSITION_STRING = "position_s";
    // The value may be an int, long or long long. The core picks the Bundle method from the C++
    // type and not from the key's ending: an int 120 goes through putInt, a long long 120 through
    // putLong.
    static constexpr const char* TRKEX_CLICK_POSITION_X_INT = "position_x_l";
    static constexpr const char* TRKEX_CLICK_POSITION_Y_INT = "position_y_l";
    static constexpr const char* TRKEX_CLICK_TEXT_STRING = "text_s";
    static constexpr const char* TRKEX_CLICK_URL_STRING = "url_s";
    static constexpr const char* TRKEX_CLICK_CONTAINER_STRING = "container_s";
    static constexpr const char* TRKEX_CLICK_FROM_SOURCE_STRING = "from_source_s";
    static constexpr const char* TRKEX_CLICK_TO_DESTINATION_STRING = "to_destination_s";
    static constexpr const char* TRKEX_CLICK_RESULT_CODE_STRING = "result_code_s";
    static constexpr const char* TRKEX_CLICK_FLAG_STRING = "flag_s";
    static constexpr const char* TRKEX_CLICK_ID_STRING = "id_s";
    static constexpr const char* TRKEX_CLICK_INPUT_LANGUAGE_STRING = "input_language_s";
    // An integer despite the similar name of position_s, which is a text.
    static constexpr const char* TRKEX_CLICK_SELECTION_POSITION_INT = "selection_position_l";
    static constexpr const char* TRKEX_CLICK_FROM_PAGE_STRING = "from_page_s";
    // move
    static constexpr const char* TRKEX_MOVE_NAME_STRING = "name_s";
    // The same key text recurs under several event types: category_s is also a click and an
    // operation key. What tells them apart is the event type given to LogEvent, so use the
    // constants of the matching prefix to keep call sites readable.
    static constexpr const char* TRKEX_MOVE_CATEGORY_STRING = "category_s";
    static constexpr const char* TRKEX_MOVE_TYPE_STRING = "type_s";
    static constexpr const char* TRKEX_MOVE_CONTAINER_STRING = "container_s";
    static constexpr const char* TRKEX_MOVE_PACKAGE_STRING = "package_s";
    // A position can be given as a text here or as a pair of integers with the _X_INT and _Y_INT
    // keys; the two forms use different key texts and can stand in one table.
    static constexpr const char* TRKEX_MOVE_FROM_POSITION_STRING = "from_position_s";
    static constexpr const char* TRKEX_MOVE_TO_POSITION_STRING = "to_position_s";
    static constexpr const char* TRKEX_MOVE_FROM_POSITION_X_INT = "from_position_x_l";
    static constexpr const char* TRKEX_MOVE_FROM_POSITION_Y_INT = "from_position_y_l";
    static constexpr const char* TRKEX_MOVE_FROM_SOURCE_STRING = "from_source_s";
    static constexpr const char* TRKEX_MOVE_TO_DESTINATION_STRING = "to_destination_s";
    static constexpr const char* TRKEX_MOVE_TO_POSITION_X_INT = "to_position_x_l";
    static constexpr const char* TRKEX_MOVE_TO_POSITION_Y_INT = "to_position_y_l";
    static constexpr const char* TRKEX_MOVE_RESULT_CODE_STRING = "result_code_s";
    // show
    static constexpr const char* TRKEX_SHOW_NAME_STRING = "name_s";
    static constexpr const char* TRKEX_SHOW_STYLE_STRING = "style_s";
    static constexpr const char* TRKEX_SHOW_ANIMATION_STRING = "animation_s";
    static constexpr const char* TRKEX_SHOW_CONTAINER_STRING = "container_s";
    static constexpr const char* TRKEX_SHOW_FROM_SOURCE_STRING = "from_source_s";
    // An integer with no unit fixed here, so callers must agree on one among themselves.
    static constexpr const char* TRKEX_SHOW_DURATION_INT = "duration_l";
    static constexpr const char* TRKEX_SHOW_INTERVAL_INT = "interval_l";
    static constexpr const char* TRKEX_SHOW_FLAG_STRING = "flag_s";
    static constexpr const char* TRKEX_SHOW_TEXT_STRING = "text_s";
    static constexpr const char* TRKEX_SHOW_TYPE_STRING = "type_s";
    // hide
    static constexpr const char* TRKEX_HIDE_NAME_STRING = "name_s";
    static constexpr const char* TRKEX_HIDE_TRIGGER_STRING = "trigger_s";
    static constexpr const char* TRKEX_HIDE_REASON_STRING = "reason_s";
    static constexpr const char* TRKEX_HIDE_FLAG_STRING = "flag_s";
    // The only integer among the hide keys; the other four take texts.
    static constexpr const char* TRKEX_HIDE_PATH_COUNT_INT = "path_count_l";
    // operation
    static constexpr const char* TRKEX_OPERATION_NAME_STRING = "name_s";
    static constexpr const char* TRKEX_OPERATION_CATEGORY_STRING = "category_s";
    static constexpr const char* TRKEX_OPERATION_TYPE_STRING = "type_s";
    static constexpr const char* TRKEX_OPERATION_CONTAINER_STRING = "container_s";
    // Needed only for operations: the other event types have no action key.
    static constexpr const char* TRKEX_OPERATION_ACTION_STRING = "action_s";
    static constexpr const char* TRKEX_OPERATION_PACKAGE_STRING = "package_s";
    static constexpr const char* TRKEX_OPERATION_FROM_SOURCE_STRING = "from_source_s";
    static constexpr const char* TRKEX_OPERATION_TO_DESTINATION_STRING = "to_destination_s";
    static constexpr const char* TRKEX_OPERATION_FROM_POSITION_STRING = "from_position_s";
    static constexpr const char* TRKEX_OPERATION_TO_POSITION_STRING = "to_position_s";
    static constexpr const char* TRKEX_OPERATION_FROM_POSITION_X_INT = "from_position_x_l";
    static constexpr const char* TRKEX_OPERATION_FROM_POSITION_Y_INT = "from_position_y_l";
    static constexpr const char* TRKEX_OPERATION_TO_POSITION_X_INT = "to_position_x_l";
    static constexpr const char* TRKEX_OPERATION_TO_POSITION_Y_INT = "to_position_y_l";
    static constexpr const char* TRKEX_OPERATION_TRIGGER_STRING = "trigger_s";
    static constexpr const char* TRKEX_OPERATION_URL_STRING = "url_s";
    static constexpr const char* TRKEX_OPERATION_RESULT_CODE_STRING = "result_code_s";

    // The facade's class-wide values, held by the game context (so kept for the run).
    struct State {
        // Belongs to the context and not to the process, so a new context starts uninitialised and
        // Init runs again for it.
        bool inited = false;  // Init ran
        // Built together with the context; its constructor already names the Java class, so calls
        // don't depend on Init having run.
        NimbrookSDKCore core;
    };
    // Valid as long as the current context lives. Use it at once rather than keeping it across a
    // change of context.
    static NimbrookSDKCore& mCore();
    // Turns true at the start of Init and not at its end, so it means that initialisation was
    // begun.
    static bool Inited();

    // Once per run: the core's initialisation, then the ad router's.
    static void Init();
    // Passes the player's choice to the SDK; nothing is stored on the C++ side.
    static void SetPersonalizedAdAgree(bool consent);
    static bool IsPersonalizedAdAgree();
    // Asks Java on every call, so keep the answer if it is needed often.
    static bool IsEurope();

    static void LogMainPageShow();
    static void LogClick(const std::string& name);
    // Throws NimbrookSDKError when a value has a type the Bundle cannot take, for instance an
    // unsigned int or an empty std::any.
    static void LogClick(const std::string& name, const Hashtable& eventParams);
    // eventName is one of the TRKEX_ ids and hashTableObj uses that type's keys, for example
    // TRKEX_SHOW with TRKEX_SHOW_NAME_STRING. It throws on an unsupported value type, as LogClick
    // does.
    static void LogEvent(int eventName, const Hashtable& hashTableObj);
    static void LogByFlurry(const std::string& eventName);
    // Values must be made into texts by the caller: a level is passed as "12" and not as 12.
    static void LogByFlurry(const std::string& eventName, const StringMap& dic);
    // Takes texts, int, float, double and bool. Empty values and 64-bit integers are left out
    // without an error, so cast a long to int or write it as a text if it must arrive.
    static void LogByFacebook(const std::string& eventName, const Hashtable& dic);
    // The argument is a token and not a readable event name.
    static void LogByAdjust(const std::string& eventToken);

    static void LogQuestBegin(int questIndex);
    // Adds the quest's kind, id, name, progress and times to the bare index. The three quest
    // events share this parameter list, so one call site's arguments fit the begin, completed and
    // failed forms alike.
    static void LogQuestBegin(int questIndex, QuestType questType, const std::string& questId,
                              const std::string& questName, int progress, int times);
    static void LogQuestCompleted(int questIndex);
    static void LogQuestCompleted(int questIndex, QuestType questType, const std::string& questId,
                                  const std::string& questName, int progress, int times);
    static void LogQuestFailed(int questIndex);
    static void LogQuestFailed(int questIndex, QuestType questType, const std::string& questId,
                               const std::string& questName, int progress, int times);

    // The ad funnel.
    static void OnRewardRequest(const std::string& trigger, bool isReady);
    // In the whole funnel trigger is the caller's own name for the place that asked for the ad.
    // Use the same text from request to close so that the steps can be matched up.
    static void OnInterstitialRequest(const std::string& trigger, bool isReady);
    static void OnBannerRequest(const std::string& trigger, bool isReady);
    static void OnNativeRequest(const std::string& trigger, bool isReady);
    // Open and close exist for rewarded and interstitial ads only.
    static void OnRewardOpen(const std::string& trigger);
    static void OnInterstitialOpen(const std::string& trigger);
    static void OnRewardShow(const std::string& trigger);
    static void OnInterstitialShow(const std::string& trigger);
    static void OnBannerShow(const std::string& trigger);
    static void OnNativeShow(const std::string& trigger);
    static void OnRewardClick(const std::string& trigger);
    static void OnInterstitialClick(const std::string& trigger);
    static void OnBannerClick(const std::string& trigger);
    static void OnNativeClick(const std::string& trigger);
    static void OnRewardClose(const std::string& trigger);
    static void OnInterstitialClose(const std::string& trigger);
    // Separate from OnRewardClose: report it when the reward is earned, whether or not a close is
    // reported too.
    static void OnRewardFinish(const std::string& trigger);

    static void LogGdprPageShow();
    static void LogGdprAgree();
    static void LogGdprDisagree();
    static void LogCoreClick(const std::string& name);
    static void LogCoreShow(const std::string& name);
    // status is sent as a text, which the core takes from VerifyCoreOpeType.
    static void LogCoreOperation(const std::string& name, CoreOpeStatus status);
    static void LogDebug(const std::string& name, const std::string& action, const std::string& text,
                         const std::string& resultCode, const std::string& flag);
    static void LogRegister(const std::string& accountId, const std::string& accountType, int age, Gender gender);
    static void LogLogin();
    static void LogLogin(const std::string& accountId, const std::string& accountLevel);
    // realCoinNum is the amount in currencyType and may have a fraction; virtualCoinNum and iapNum
    // are whole 64-bit counts.
    static void LogPaySuccess(const std::string& transactionId, const std::string& paymentType,
                              const std::string& currencyType, double realCoinNum, long long virtualCoinNum,
                              const std::string& iapName, long long iapNum);
    static void LogBuy(const std::string& itemName);
    // itemTotalPrice covers all itemNum items together and is not the price of one.
    static void LogBuy(const std::string& itemName, long long itemNum, double itemTotalPrice);
    static void LogSell(const std::string& itemName, long long itemNum, double itemTotalPrice);
    static void LogSubscribe(const std::string& subscriptionId, const std::string& paymentType,
                             const std::string& currencyType, double realCoinNum);
    // customParamsJson must already be JSON text; the facade and the core hand it on as it is.
    static void LogCustomEvent(const std::string& name, const std::string& customParamsJson);
    static void ShareText(const std::string& dialogTitle, const std::string& title, const std::string& content);

    // The stored value as text, or the default when the key has none.
    static std::string GetCloudAttributeValue(const std::string& key, const std::string& defaultValue);
    // The stored value as a 32-bit number; the default when it has none or is not one.
    static int GetCloudAttributeValue(const std::string& key, int defaultValue);
    // Returns an empty text when Java gives no string, so an empty file and a missing one look the
    // same to the caller.
    static std::string GetCloudFileContent(const std::string& fileName);
    static std::string GetCID();
    static std::string GetChannelID();
    static std::string GetAdKey(const std::string& name);
    static void EvokeGameCenter(int index);
    // Takes the callback by value, so a caller can pass a temporary or a lambda.
    static void SetStatusCollector(std::function<void(int)> collector);

private:
    // Private because it belongs to Init, which calls it after the core's own start and behind the
    // once-only guard.
    static void InitAD();
};

}  // namespace Game
