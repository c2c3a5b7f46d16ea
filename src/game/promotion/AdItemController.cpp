/*
 * Fills a tile from a promotion entry, either through Init, which requests the icon and is called
 * back later, or through InitCopy, which takes over what another tile already shows. Both store
 * the entry before binding the button, because OnClick reads its addresses and package name from
 * there. View reports depend on the showing flag and a sent flag, both of which are changed from
 * outside as well.
 */
#include "game/promotion/AdItemController.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/Hashtable.h"
#include "game/ads/NimbrookSDK.h"
#include "game/promotion/GameCenterAndroidUtil.h"
#include "game/promotion/PromotionIcons.h"
#include "game/ui/UrlOpener.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(AdItemController, [](AdItemController& c, Engine::FieldReader& f) {
    f.ObjectReference("icon", [&c](Engine::GameObject* go) { c.icon = go ? go->GetComponent<Engine::Image>() : nullptr; });
    f.ObjectReference("title", [&c](Engine::GameObject* go) { c.title = go ? go->GetComponent<Engine::Text>() : nullptr; });
    f.ObjectReference("itemButton",
                      [&c](Engine::GameObject* go) { c.itemButton = go ? go->GetComponent<Engine::Button>() : nullptr; });
});

void SendTrackingRequest(const std::string& url) {
    // The address is the service's: a refused one is skipped quietly rather than logged.
    if (!UrlOpener::IsWebAddress(url)) return;
    auto request = Engine::WebRequest::Get(url);
    request->SetTimeout(10);
    request->Send();
}

void AdItemController::BindClick() {
    // A listener id of zero or more means the tap is already bound, so filling a tile again does
    // not make one tap count twice.
    if (!itemButton || clickListener >= 0) return;
    // The listener holds a Ref instead of the bare pointer, so a tap after the tile is gone does
    // nothing.
    const Engine::Ref<AdItemController> self(this);
    clickListener = itemButton->onClick.AddListener([self] {
        if (AdItemController* tile = self.Get()) tile->OnClick();
    });
}

void AdItemController::Init(ResultItem item, PromotionIcons& icons, std::function<void(AdItemController&)> iconLoaded) {
    _itemInfo = std::move(item);
    if (title && !_itemInfo.res.empty()) title->SetText(_itemInfo.res.front().label);
    BindClick();
    if (_itemInfo.res.empty()) return;
    const Engine::Ref<AdItemController> self(this);
    icons.Request(_itemInfo.res.front(), [self, loaded = std::move(iconLoaded)](std::shared_ptr<Engine::Sprite> sprite) {
        AdItemController* tile = self.Get();
        if (!tile || !sprite) return;  // a tile whose icon cannot be had is never shown
        tile->SetIcon(std::move(sprite));
        if (loaded) loaded(*tile);
    });
}

void AdItemController::InitCopy(const AdItemController& other) {
    _itemInfo = other._itemInfo;
    if (title && other.title) title->SetText(other.title->text());
    BindClick();
    // SetIcon marks the icon as ready even for a null sprite, so the other tile's own state has to
    // be copied after it.
    SetIcon(other.icon ? other.icon->sprite : nullptr);
    iconReady = other.iconReady;
}

void AdItemController::SetIcon(std::shared_ptr<Engine::Sprite> sprite) {
    if (icon) icon->sprite = std::move(sprite);
    iconReady = true;
}

void AdItemController::AdjustSize() {
    if (isSizeChanged) return;
    // Set before the cast, so a tile without a RectTransform is not tried again either.
    isSizeChanged = true;
    auto* rect = dynamic_cast<Engine::RectTransform*>(transform());
    if (!rect) return;
    const Engine::Vector2 size = rect->Size();
    // The height is kept and the width follows from it: 252 high gives 252 / 1.26 = 200 wide.
    rect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, size.y / HeightToWidth);
}

void AdItemController::OnEnable() {
    if (_isShowing && !haveUploadedViewTrackEvent) UploadViewTrack();
}

void AdItemController::UploadViewTrack() {
    if (haveUploadedViewTrackEvent) return;
    // Counts as reported even when the entry has no view address; clearing the flag arms the next
    // report.
    haveUploadedViewTrackEvent = true;
    if (!_itemInfo.viewTrack.empty()) SendTrackingRequest(_itemInfo.viewTrack.front());
}

// Unlike the view report this has no guard, so each tap is reported.
void AdItemController::OnClick() {
    GameCenterAndroidUtil::OpenUrl(_itemInfo.clickUrl);
    Hashtable parameters;
    parameters.Set(NimbrookSDK::TRKEX_CLICK_NAME_STRING, std::string(ReportName));
    parameters.Set(NimbrookSDK::TRKEX_CLICK_PACKAGE_STRING, _itemInfo.pkgname);
    NimbrookSDK::LogEvent(NimbrookSDK::TRKEX_CLICK, parameters);
    if (!_itemInfo.clickTrack.empty()) SendTrackingRequest(_itemInfo.clickTrack.front());
}

}  // namespace Game
