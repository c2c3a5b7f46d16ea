// The one entry for ads and analytics. Ad operations go to the ad router
// (Zelko::Library::NimbrookAdManager), analytics to the publisher SDK (NimbrookSDK).
// A rewarded video that pays publishes "OnViewVideo" with VideoCallBack::Reward on the
// trigger channel; nothing else is ever published.
//
// Lives on a persistent scene object; a second copy destroys its object at creation.
// Three narrow hooks reach parts of the game that are not its own: the toast overlay
// ("No video at this time"), the flow manager's reset of the interstitial play counter,
// and the level module's selected level. Without a hook the call is logged instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "game/ads/NimbrookSDK.h"
#include "game/ads/TRKPoints.h"

namespace Game {

// Quest begin or complete; the value name is also the "category_s" text of the
// ad-operation record.
enum class QuestStatus : int { START = 0, FINISH = 1 };
std::string_view QuestStatusName(QuestStatus status);

class SDKManager : public Engine::Component {
public:
    using StringMap = NimbrookSDK::StringMap;

    SDKManager();

    // The live facade, or nullptr.
    static SDKManager* Instance() { return instance.Get(); }

    // False: a show request hides the banner instead.
    bool isCanShowBanner;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- ads ---
    void LoadInterstitialAd();
    void LoadRewardAd();
    bool IsInterstitialAdReady();
    bool IsRewardAdReady();
    void ShowInterstitialAd();
    // True when a video was started. The trigger and tipsEnd do not change the flow.
    bool ShowRewardAd(TRKPoints::ADTrigger trigger, bool tipsEnd);
    void LoadBannerAd();
    void ShowBannerAD();
    void OnHideBannerAd();
    bool IsBannerAdRready() const { return isBannerReady; }
    // Where the banner is on a screen of that size while it shows (pixels, y up), else
    // an empty rectangle: the views keep their buttons out of it.
    static Engine::Rect BannerScreenRect(int screenWidth, int screenHeight);
    void OnLoadBannerSuccessCallBack();
    void OnLoadBannerFailCallBack(const std::string& info);
    void OnShowBannerCallBack() {}
    void OnClickBannerCallBack() {}
    // Native ads are not used.
    void LoadNative() {}
    void ShowNative() {}
    void HideNative() {}
    bool IsReadyNative() const { return false; }

    // --- analytics ---
    static void LogByFlurry(const std::string& eventName);
    static void LogByFlurry(const std::string& eventName, const StringMap& dic);
    // The second channel is switched off; callers still call it after LogByFlurry.
    static void LogByBranch(const std::string& eventName);
    static void LogByBranch(const std::string& eventName, const StringMap& dic);
    static void LogClickTRK(const std::string& eventName);
    static void LogQuest(int questIndex, QuestType questType, QuestStatus questStatus, const std::string& questName);
    static void LogQuest(int questIndex, QuestType questType, QuestStatus questStatus, const std::string& questName,
                         TRKPoints::QuestID questID);
    void logDebugAdOperation(const std::string& trigger, const std::string& status, int isReady,
                             const std::string& adType, int gameIndex);
    void LogGdprPageShow();
    void LogGdprAgree();
    void ShowSDKLog(const std::string& eventKey, const std::string& eventValue);

    // --- hooks to the rest of the game (held by the game context) ---
    struct Hooks {
        // Shows a toast ("No video at this time").
        std::function<void(const std::string&)> toast;
        // Resets the flow manager's interstitial play counter.
        std::function<void()> interstitialClosed;
        // The level module's selected level, for the ad-operation record.
        std::function<int()> selectedLevel;
    };
    static void SetToastHook(std::function<void(const std::string&)> hook);
    static void SetInterstitialClosedHook(std::function<void()> hook);
    static void SetSelectedLevelHook(std::function<int()> hook);

    std::string TypeName() const override { return "SDKManager"; }

private:
    Engine::Coroutine YieldLoadVideo();
    void RecordAdOperation(bool ready, ADVType kind);
    static int SelectedLevel();

    bool isBannerReady = false;
    static inline Engine::Ref<SDKManager> instance;
};

}  // namespace Game
