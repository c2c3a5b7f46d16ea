/*
 * Forwards analytics events to SDKManager's two logging channels and keeps the app's activity in
 * the game context.
 */
#include "game/ads/FlurryTools.h"

#include "engine/ComponentRegistry.h"
#include "game/ads/SDKManager.h"
#include "game/core/GameContext.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(FlurryTools, nullptr);

void FlurryTools::Awake() { instance = this; }

const Engine::JavaObjectPtr& FlurryTools::mActivity() { return GameContext::Current().flurryActivity; }

void FlurryTools::Start() {
    // A reference into the context, so the assignment below is seen by later instances, which then
    // skip the lookup.
    Engine::JavaObjectPtr& activity = GameContext::Current().flurryActivity;
    if (!activity) activity = Engine::JavaBridge::Get().CurrentActivity();
}

void FlurryTools::OnDestroy() {
    // A newer instance may have taken the slot in Awake, so only the current holder clears it.
    if (instance.Get() == this) instance.Reset();
}

void FlurryTools::FlurryLogEvent(const std::string& mEventID) {
    SDKManager::LogByFlurry(mEventID);
    SDKManager::LogByBranch(mEventID);
}

void FlurryTools::FlurryLogEvent(const std::string& mEventID, const std::string& mEventValue, bool isBranch) {
    SDKManager::LogByFlurry(mEventID, {{mEventID, mEventValue}});
    if (isBranch) SDKManager::LogByBranch(mEventID, {{mEventID, mEventValue}});
}

}  // namespace Game
