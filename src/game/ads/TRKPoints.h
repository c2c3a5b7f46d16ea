// The two enumerations of the analytics points: what triggered a rewarded video, and the
// quest ids sent by name.
#pragma once

#include <string_view>

namespace Game {

struct TRKPoints {
    // First argument of SDKManager::ShowRewardAd; it does not change the flow.
    enum class ADTrigger : int {
        Defalut = 0,
        OffLine = 1,
        ShopMerge = 2,
        LevelUp = 3,
        DoubleSpeed = 4,
        TreasureBox = 5,
        Turntable = 6,
        IsInterstitialTime = 7,
    };

    // Optional quest id of SDKManager::LogQuest, sent as its value name.
    enum class QuestID : int {
        Diamon = 0,
        Gold = 1,
        Video = 2,
    };

    // "Gold" for QuestID::Gold; "" for a value outside the enumeration.
    static std::string_view Name(QuestID id);
    static std::string_view Name(ADTrigger trigger);
};

}  // namespace Game
