// One tile of the promotion bar: a promoted game's icon and title. A tap opens its store
// page and reports the click; being shown reports a view once until the bar is hidden.
#pragma once

#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "game/promotion/PromotionAd.h"

namespace Engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace Engine

namespace Game {

class PromotionIcons;

class AdItemController : public Engine::Component {
public:
    static constexpr float RotateSpeed = 720.0f;  // degrees per second while flipping
    // Tiles are 1.26 times as tall as they are wide.
    static constexpr float HeightToWidth = 1.26f;
    static constexpr const char* ReportName = "nimbrook_game_over_recommend";

    // --- set on the template ---
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Text> title;
    Engine::Ref<Engine::Button> itemButton;

    // Shows `item`'s first picture block and starts loading its icon; `iconLoaded` runs
    // once the icon is on the tile (never when it cannot be had).
    void Init(ResultItem item, PromotionIcons& icons, std::function<void(AdItemController&)> iconLoaded);
    // The same entry as `other`, with its icon already on.
    void InitCopy(const AdItemController& other);
    // Once per tile: the width becomes the height / 1.26.
    void AdjustSize();

    // The view report: once until re-armed (the first viewTrack address, answer unread).
    void UploadViewTrack();
    // Open the store page, report the click, request the first clickTrack address.
    void OnClick();

    void OnEnable() override;

    const ResultItem& ItemInfo() const { return _itemInfo; }
    bool IsShowing() const { return _isShowing; }
    void SetShowing(bool showing) { _isShowing = showing; }
    bool HasIcon() const { return iconReady; }

    bool haveUploadedViewTrackEvent = false;
    bool isSizeChanged = false;

private:
    void BindClick();
    void SetIcon(std::shared_ptr<Engine::Sprite> sprite);

    ResultItem _itemInfo;
    bool _isShowing = false;
    bool iconReady = false;
    int clickListener = -1;
};

// A fire-and-forget GET of a tracking address (only http and https; the answer is not read).
void SendTrackingRequest(const std::string& url);

}  // namespace Game
