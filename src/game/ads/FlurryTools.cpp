#include "game/ads/FlurryTools.h"

#include "engine/ComponentRegistry.h"
#include "game/ads/SDKManager.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(FlurryTools, nullptr);

void FlurryTools::Awake() { instance = this; }

void FlurryTools::Start() {
    if (!activity) activity = Engine::JavaBridge::Get().CurrentActivity();
}

void FlurryTools::OnDestroy() {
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
