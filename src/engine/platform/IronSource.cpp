/*
 * Supplies the text forms, the reset of the event hub and the two process-wide objects: the
 * configuration and the agent slot. The slot is filled on demand, so calls work without an
 * installed agent.
 */
#include "engine/platform/IronSource.h"

#include "engine/platform/DesktopAdNetwork.h"

namespace Engine {

std::string IronSourceError::ToString() const {
    return "code: " + std::to_string(code) + ", description: " + description;
}

std::string IronSourcePlacement::ToString() const {
    return placementName + " : " + rewardName + " : " + std::to_string(rewardAmount);
}

// The events are separate statics, so each is cleared by name, and one added to the hub must be
// added here or its handlers survive. Handler ids keep counting, so an old id cannot remove a
// later handler.
void IronSourceEvents::ClearAll() {
    onBannerAdLoadedEvent.Clear();
    onBannerAdLoadFailedEvent.Clear();
    onBannerAdClickedEvent.Clear();
    onBannerAdScreenPresentedEvent.Clear();
    onBannerAdScreenDismissedEvent.Clear();
    onBannerAdLeftApplicationEvent.Clear();
    onInterstitialAdReadyEvent.Clear();
    onInterstitialAdLoadFailedEvent.Clear();
    onInterstitialAdShowSucceededEvent.Clear();
    onInterstitialAdShowFailedEvent.Clear();
    onInterstitialAdClickedEvent.Clear();
    onInterstitialAdOpenedEvent.Clear();
    onInterstitialAdClosedEvent.Clear();
    onRewardedVideoAdOpenedEvent.Clear();
    onRewardedVideoAdClosedEvent.Clear();
    onRewardedVideoAvailabilityChangedEvent.Clear();
    onRewardedVideoAdStartedEvent.Clear();
    onRewardedVideoAdEndedEvent.Clear();
    onRewardedVideoAdRewardedEvent.Clear();
    onRewardedVideoAdShowFailedEvent.Clear();
    onRewardedVideoAdClickedEvent.Clear();
}

IronSourceConfig& IronSourceConfig::Instance() {
    static IronSourceConfig config;
    return config;
}

namespace {
std::shared_ptr<IronSourceAgent>& AgentSlot() {
    static std::shared_ptr<IronSourceAgent> agent;
    return agent;
}
}  // namespace

// The slot keeps the agent alive after the temporary pointer is gone. The reference lasts only
// until SetAgent replaces the agent, so hold CurrentAgent() to keep it longer.
IronSourceAgent& IronSource::Agent() { return *CurrentAgent(); }

void IronSource::SetAgent(std::shared_ptr<IronSourceAgent> agent) { AgentSlot() = std::move(agent); }

std::shared_ptr<IronSourceAgent> IronSource::CurrentAgent() {
    auto& slot = AgentSlot();
    if (!slot) slot = std::make_shared<DesktopAdNetwork>();
    return slot;
}

}  // namespace Engine
