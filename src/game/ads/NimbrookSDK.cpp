/*
 * Gives game code a static front for the publisher SDK: calls are passed to the NimbrookSDKCore
 * that the current game context holds. The only state is that core and the inited flag beside it,
 * both reached through GameContext::Current(), so a context must exist before the first call. Init
 * runs its work once per context. The ad functions do a little more than forward, since they turn
 * a function name such as OnBannerShow into a core event plus an ADVType.
 */
#include "game/ads/NimbrookSDK.h"

#include "game/ads/NimbrookAdManager.h"
#include "game/core/GameContext.h"

namespace Game {

// Resolved through the context on each call, so the facade itself holds no pointer that could go
// stale.
NimbrookSDKCore& NimbrookSDK::mCore() { return GameContext::Current().nimbrookSdk.core; }
bool NimbrookSDK::Inited() { return GameContext::Current().nimbrookSdk.inited; }

void NimbrookSDK::Init() {
    // Bound as a reference so that the assignment below changes the context's flag and not a local
    // copy.
    bool& inited = GameContext::Current().nimbrookSdk.inited;
    if (inited) return;
    // Set before the work starts, so a call to Init made from inside it returns at the guard
    // instead of running the set-up twice.
    inited = true;
    mCore().Init();
    InitAD();
}

void NimbrookSDK::InitAD() { Zelko::Library::NimbrookAdManager::Init(); }

void NimbrookSDK::SetPersonalizedAdAgree(bool consent) { mCore().SetPersonalizedAdAgree(consent); }
// The core asks Java for this answer each time; the value given to SetPersonalizedAdAgree is not
// remembered on this side.
bool NimbrookSDK::IsPersonalizedAdAgree() { return mCore().IsPersonalizedAdAgree(); }
bool NimbrookSDK::IsEurope() { return mCore().IsEurope(); }

void NimbrookSDK::LogMainPageShow() { mCore().LogMainPageShow(); }
void NimbrookSDK::LogClick(const std::string& name) { mCore().LogClick(name); }
// The table form is strict: a value whose type has no Bundle method makes the core throw
// NimbrookSDKError, and the click is not sent.
void NimbrookSDK::LogClick(const std::string& name, const Hashtable& eventParams) { mCore().LogClick(name, eventParams); }
void NimbrookSDK::LogEvent(int eventName, const Hashtable& hashTableObj) { mCore().LogEvent(eventName, hashTableObj); }
void NimbrookSDK::LogByFlurry(const std::string& eventName) { mCore().LogByFlurry(eventName); }
// Text to text only, so this form has no value types to reject; the core sends it as a Java
// HashMap.
void NimbrookSDK::LogByFlurry(const std::string& eventName, const StringMap& dic) { mCore().LogByFlurry(eventName, dic); }
// Unlike LogClick and LogEvent, an entry whose type cannot be sent is left out here and the event
// still goes.
void NimbrookSDK::LogByFacebook(const std::string& eventName, const Hashtable& dic) { mCore().LogByFacebook(eventName, dic); }
void NimbrookSDK::LogByAdjust(const std::string& eventToken) { mCore().LogByAdjust(eventToken); }

void NimbrookSDK::LogQuestBegin(int questIndex) { mCore().LogQuestBegin(questIndex); }
void NimbrookSDK::LogQuestBegin(int questIndex, QuestType questType, const std::string& questId,
                                const std::string& questName, int progress, int times) {
    // The long form reaches the same Java method name as the short one, with six arguments instead
    // of one. The same holds for the completed and failed pairs below.
    mCore().LogQuestBegin(questIndex, questType, questId, questName, progress, times);
}
void NimbrookSDK::LogQuestCompleted(int questIndex) { mCore().LogQuestCompleted(questIndex); }
void NimbrookSDK::LogQuestCompleted(int questIndex, QuestType questType, const std::string& questId,
                                    const std::string& questName, int progress, int times) {
    mCore().LogQuestCompleted(questIndex, questType, questId, questName, progress, times);
}
void NimbrookSDK::LogQuestFailed(int questIndex) { mCore().LogQuestFailed(questIndex); }
void NimbrookSDK::LogQuestFailed(int questIndex, QuestType questType, const std::string& questId,
                                 const std::string& questName, int progress, int times) {
    mCore().LogQuestFailed(questIndex, questType, questId, questName, progress, times);
}

// A request is reported together with whether an ad was ready, so unfilled requests are counted
// too. The core sends isReady as 1 or 0.
void NimbrookSDK::OnRewardRequest(const std::string& trigger, bool isReady) { mCore().LogAdvReady(trigger, ADVType::REWARD, isReady); }
void NimbrookSDK::OnInterstitialRequest(const std::string& trigger, bool isReady) { mCore().LogAdvReady(trigger, ADVType::INTERSTITIAL, isReady); }
void NimbrookSDK::OnBannerRequest(const std::string& trigger, bool isReady) { mCore().LogAdvReady(trigger, ADVType::BANNER, isReady); }
void NimbrookSDK::OnNativeRequest(const std::string& trigger, bool isReady) { mCore().LogAdvReady(trigger, ADVType::NATIVE, isReady); }
// Only rewarded and interstitial ads have open and close steps. Banners and native ads go from
// request to show and click.
void NimbrookSDK::OnRewardOpen(const std::string& trigger) { mCore().LogAdvOpen(trigger, ADVType::REWARD); }
void NimbrookSDK::OnInterstitialOpen(const std::string& trigger) { mCore().LogAdvOpen(trigger, ADVType::INTERSTITIAL); }
// Open and show are separate events: this one maps to LogAdvContentShow, the one above to
// LogAdvOpen. Swapping them would shift the counts between two steps of the funnel.
void NimbrookSDK::OnRewardShow(const std::string& trigger) { mCore().LogAdvContentShow(trigger, ADVType::REWARD); }
void NimbrookSDK::OnInterstitialShow(const std::string& trigger) { mCore().LogAdvContentShow(trigger, ADVType::INTERSTITIAL); }
void NimbrookSDK::OnBannerShow(const std::string& trigger) { mCore().LogAdvContentShow(trigger, ADVType::BANNER); }
void NimbrookSDK::OnNativeShow(const std::string& trigger) { mCore().LogAdvContentShow(trigger, ADVType::NATIVE); }
void NimbrookSDK::OnRewardClick(const std::string& trigger) { mCore().LogAdvContentClick(trigger, ADVType::REWARD); }
void NimbrookSDK::OnInterstitialClick(const std::string& trigger) { mCore().LogAdvContentClick(trigger, ADVType::INTERSTITIAL); }
void NimbrookSDK::OnBannerClick(const std::string& trigger) { mCore().LogAdvContentClick(trigger, ADVType::BANNER); }
void NimbrookSDK::OnNativeClick(const std::string& trigger) { mCore().LogAdvContentClick(trigger, ADVType::NATIVE); }
void NimbrookSDK::OnRewardClose(const std::string& trigger) { mCore().LogAdvClose(trigger, ADVType::REWARD); }
void NimbrookSDK::OnInterstitialClose(const std::string& trigger) { mCore().LogAdvClose(trigger, ADVType::INTERSTITIAL); }
// No ADVType is passed, as finishing for a reward applies to the rewarded kind alone.
void NimbrookSDK::OnRewardFinish(const std::string& trigger) { mCore().LogAdvRewarded(trigger); }

void NimbrookSDK::LogGdprPageShow() { mCore().LogGdprPageShow(); }
void NimbrookSDK::LogGdprAgree() { mCore().LogGdprAgree(); }
void NimbrookSDK::LogGdprDisagree() { mCore().LogGdprDisagree(); }
void NimbrookSDK::LogCoreClick(const std::string& name) { mCore().LogCoreClick(name); }
void NimbrookSDK::LogCoreShow(const std::string& name) { mCore().LogCoreShow(name); }
// The enum is turned into its text in the core, so callers don't need to know the form sent to
// Java.
void NimbrookSDK::LogCoreOperation(const std::string& name, CoreOpeStatus status) { mCore().LogCoreOperation(name, status); }
void NimbrookSDK::LogDebug(const std::string& name, const std::string& action, const std::string& text,
                           const std::string& resultCode, const std::string& flag) {
    mCore().LogDebug(name, action, text, resultCode, flag);
}
void NimbrookSDK::LogRegister(const std::string& accountId, const std::string& accountType, int age, Gender gender) {
    mCore().LogRegister(accountId, accountType, age, gender);
}
void NimbrookSDK::LogLogin() { mCore().LogLogin(); }
void NimbrookSDK::LogLogin(const std::string& accountId, const std::string& accountLevel) { mCore().LogLogin(accountId, accountLevel); }
void NimbrookSDK::LogPaySuccess(const std::string& transactionId, const std::string& paymentType,
                                const std::string& currencyType, double realCoinNum, long long virtualCoinNum,
                                const std::string& iapName, long long iapNum) {
    // Five of the seven arguments are texts or counts of similar type, so the compiler won't catch
    // a swap of, say, paymentType and currencyType. Keep the order equal to the core's.
    mCore().LogPaySuccess(transactionId, paymentType, currencyType, realCoinNum, virtualCoinNum, iapName, iapNum);
}
void NimbrookSDK::LogBuy(const std::string& itemName) { mCore().LogBuy(itemName); }
void NimbrookSDK::LogBuy(const std::string& itemName, long long itemNum, double itemTotalPrice) {
    // The price is the total for the whole lot: three items at 2.0 each are logged as itemNum 3
    // and itemTotalPrice 6.0.
    mCore().LogBuy(itemName, itemNum, itemTotalPrice);
}
void NimbrookSDK::LogSell(const std::string& itemName, long long itemNum, double itemTotalPrice) {
    mCore().LogSell(itemName, itemNum, itemTotalPrice);
}
void NimbrookSDK::LogSubscribe(const std::string& subscriptionId, const std::string& paymentType,
                               const std::string& currencyType, double realCoinNum) {
    mCore().LogSubscribe(subscriptionId, paymentType, currencyType, realCoinNum);
}
void NimbrookSDK::LogCustomEvent(const std::string& name, const std::string& customParamsJson) {
    // The JSON goes through as plain text; it is neither parsed nor checked on the way.
    mCore().LogCustomEvent(name, customParamsJson);
}
void NimbrookSDK::ShareText(const std::string& dialogTitle, const std::string& title, const std::string& content) {
    mCore().ShareText(dialogTitle, title, content);
}

std::string NimbrookSDK::GetCloudAttributeValue(const std::string& key, const std::string& defaultValue) {
    // The type of the default picks the overload: a text default returns the text, an int default
    // such as 0 returns a parsed number.
    return mCore().GetCloudAttributeValue(key, defaultValue);
}
int NimbrookSDK::GetCloudAttributeValue(const std::string& key, int defaultValue) {
    return mCore().GetCloudAttributeValue(key, defaultValue);
}
std::string NimbrookSDK::GetCloudFileContent(const std::string& fileName) { return mCore().GetCloudFileContent(fileName); }
std::string NimbrookSDK::GetCID() { return mCore().GetCID(); }
std::string NimbrookSDK::GetChannelID() { return mCore().GetChannelID(); }
std::string NimbrookSDK::GetAdKey(const std::string& name) { return mCore().GetAdKey(name); }
void NimbrookSDK::EvokeGameCenter(int index) { mCore().EvokeGameCenter(index); }
// The collector is moved on, since this function owns its by-value parameter and has no further
// use for it.
void NimbrookSDK::SetStatusCollector(std::function<void(int)> collector) { mCore().SetStatusCollector(std::move(collector)); }

}  // namespace Game
