// The ironSource ad plug-in as the game sees it: the agent's operations
// (IronSource::Agent()), the configuration switch, and the event hub IronSourceEvents
// through which the plug-in reports what happened. Events are delivered on the main
// thread. On Android an agent over the Java plug-in sits behind IronSourceAgent; on the
// desktop the default agent is the local test ad network (DesktopAdNetwork.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace Engine {

// What the plug-in reports when something fails.
class IronSourceError {
public:
    IronSourceError() = default;
    IronSourceError(int code, std::string description) : code(code), description(std::move(description)) {}
    int getCode() const { return code; }
    const std::string& getDescription() const { return description; }
    // "code: 509, description: No fill"
    std::string ToString() const;

private:
    int code = 0;
    std::string description;
};

// The placement a rewarded video was shown for.
class IronSourcePlacement {
public:
    IronSourcePlacement() = default;
    IronSourcePlacement(std::string placementName, std::string rewardName, int rewardAmount)
        : placementName(std::move(placementName)), rewardName(std::move(rewardName)), rewardAmount(rewardAmount) {}
    const std::string& getPlacementName() const { return placementName; }
    const std::string& getRewardName() const { return rewardName; }
    int getRewardAmount() const { return rewardAmount; }
    std::string ToString() const;

private:
    std::string placementName = "DefaultRewardedVideo";
    std::string rewardName = "Virtual Item";
    int rewardAmount = 1;
};

enum class IronSourceBannerSize { BANNER, LARGE, RECTANGLE, SMART };
enum class IronSourceBannerPosition { TOP, BOTTOM };

// One plug-in event: handlers are called in the order they were added. Handlers added
// or removed while the event is delivered take effect from the next delivery.
template <class... Args>
class IronSourceEvent {
public:
    using Handler = std::function<void(Args...)>;
    int Add(Handler handler) {
        handlers.emplace_back(++lastId, std::move(handler));
        return lastId;
    }
    void Remove(int id) {
        std::erase_if(handlers, [id](const auto& h) { return h.first == id; });
    }
    void Clear() { handlers.clear(); }
    std::size_t Count() const { return handlers.size(); }
    void Invoke(Args... args) const {
        const auto snapshot = handlers;
        for (const auto& [id, handler] : snapshot) handler(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int lastId = 0;
};

struct IronSourceEvents {
    static inline IronSourceEvent<> onBannerAdLoadedEvent;
    static inline IronSourceEvent<IronSourceError> onBannerAdLoadFailedEvent;
    static inline IronSourceEvent<> onBannerAdClickedEvent;
    static inline IronSourceEvent<> onBannerAdScreenPresentedEvent;
    static inline IronSourceEvent<> onBannerAdScreenDismissedEvent;
    static inline IronSourceEvent<> onBannerAdLeftApplicationEvent;

    static inline IronSourceEvent<> onInterstitialAdReadyEvent;
    static inline IronSourceEvent<IronSourceError> onInterstitialAdLoadFailedEvent;
    static inline IronSourceEvent<> onInterstitialAdShowSucceededEvent;
    static inline IronSourceEvent<IronSourceError> onInterstitialAdShowFailedEvent;
    static inline IronSourceEvent<> onInterstitialAdClickedEvent;
    static inline IronSourceEvent<> onInterstitialAdOpenedEvent;
    static inline IronSourceEvent<> onInterstitialAdClosedEvent;

    static inline IronSourceEvent<> onRewardedVideoAdOpenedEvent;
    static inline IronSourceEvent<> onRewardedVideoAdClosedEvent;
    static inline IronSourceEvent<bool> onRewardedVideoAvailabilityChangedEvent;
    static inline IronSourceEvent<> onRewardedVideoAdStartedEvent;
    static inline IronSourceEvent<> onRewardedVideoAdEndedEvent;
    static inline IronSourceEvent<IronSourcePlacement> onRewardedVideoAdRewardedEvent;
    static inline IronSourceEvent<IronSourceError> onRewardedVideoAdShowFailedEvent;
    static inline IronSourceEvent<IronSourcePlacement> onRewardedVideoAdClickedEvent;

    // Every handler of every event (a new run, tests).
    static void ClearAll();
};

class IronSourceConfig {
public:
    static IronSourceConfig& Instance();
    // Rewarded-video rewards are reported to the app (not only to a server).
    void setClientSideCallbacks(bool value) { clientSideCallbacks = value; }
    bool ClientSideCallbacks() const { return clientSideCallbacks; }

private:
    bool clientSideCallbacks = false;
};

// The plug-in's operations.
class IronSourceAgent {
public:
    virtual ~IronSourceAgent() = default;

    virtual std::string getAdvertiserId() = 0;
    virtual void validateIntegration() = 0;
    // The plug-in's version for the engine it runs in.
    virtual std::string pluginVersion() = 0;
    virtual void init(const std::string& appKey) = 0;
    virtual void onApplicationPause(bool isPaused) = 0;

    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() = 0;
    virtual void showInterstitial() = 0;

    virtual bool isRewardedVideoAvailable() = 0;
    virtual void showRewardedVideo() = 0;

    virtual void loadBanner(IronSourceBannerSize size, IronSourceBannerPosition position) = 0;
    virtual void displayBanner() = 0;
    virtual void hideBanner() = 0;
    // Where the banner is on a width x height screen (pixels, origin bottom-left, y up)
    // while it is on screen; an empty rectangle when none shows. The game keeps its
    // buttons out of it. An agent that cannot tell reports none.
    virtual Rect bannerScreenRect(int screenWidth, int screenHeight) {
        (void)screenWidth;
        (void)screenHeight;
        return {};
    }
};

class IronSource {
public:
    // The agent in use: the desktop test network unless another was installed.
    static IronSourceAgent& Agent();
    // Installs an agent (nullptr: a fresh default agent on next use).
    static void SetAgent(std::shared_ptr<IronSourceAgent> agent);
    static std::shared_ptr<IronSourceAgent> CurrentAgent();
};

}  // namespace Engine
