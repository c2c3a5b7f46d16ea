// The usual entry to the Flurry analytics channel: each event goes to
// SDKManager::LogByFlurry and then to the (switched-off) second channel.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/platform/JavaBridge.h"

namespace Game {

class FlurryTools : public Engine::Component {
public:
    // The last one created (there is no duplicate check).
    static FlurryTools* m_instance() { return instance.Get(); }
    // The app's activity, fetched once when the first FlurryTools of the game context starts.
    static const Engine::JavaObjectPtr& mActivity();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // They use no state of the component, so callers need no instance to reach them.
    static void FlurryLogEvent(const std::string& mEventID);
    // Sends { mEventID -> mEventValue } as the parameters; to the second channel too when isBranch.
    static void FlurryLogEvent(const std::string& mEventID, const std::string& mEventValue, bool isBranch);

    std::string TypeName() const override { return "FlurryTools"; }

private:
    static inline Engine::Ref<FlurryTools> instance;
};

}  // namespace Game
