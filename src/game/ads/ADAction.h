// One ad kind's callback holder: the facade fills it before a show, the ad adapter
// fires it when the network reports an event. Each Func... calls its callback if one
// is set and does nothing otherwise.
#pragma once

#include <functional>
#include <string>

namespace Game {

// Where the banner is asked for (the adapter always loads it at the bottom).
enum class BannerAdPosition : int { TOP = 0, BOTTOM = 1 };

class ADAction {
public:
    std::function<void()> onLoad;
    std::function<void(const std::string&)> onLoadFail;
    std::function<void()> onShow;
    std::function<void()> onClick;
    std::function<void()> onReward;
    std::function<void()> onClose;

    void FuncOnLoad();
    void FuncOnLoadFail(const std::string& reason);
    void FuncOnShow();
    void FuncOnClick();
    void FuncOnReward();
    void FuncOnClose();
};

}  // namespace Game
