/*
 * Turns the banner's pixel rectangle into strips in canvas units at the foot or head, then has
 * each direct child that follows the view area fit itself between them.
 */
#include "game/ui/UIViewArea.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/SDKManager.h"
#include "game/ui/UIAdaptivePoivt.h"

namespace Game {

UIViewArea::Reserve UIViewArea::ReserveFor(const Engine::Rect& banner, float screenHeight, float scale) {
    Reserve r;
    if (banner.width <= 0 || banner.height <= 0 || screenHeight <= 0 || scale <= 0) return r;
    // Parts of the banner beyond the screen edges are cut off before measuring.
    const float low = std::max(0.0f, banner.y), high = std::min(screenHeight, banner.y + banner.height);
    if (high <= low) return r;  // off the screen
    // The sum compares the banner's middle with the screen's. With height 2000 and scale 2, a
    // banner from 0 to 150 gives 150 <= 2000, so bottom is 75; one from 1850 to 2000 gives top 75.
    if (low + high <= screenHeight) {
        r.bottom = high / scale;
    } else {
        r.top = (screenHeight - low) / scale;
    }
    return r;
}

void UIViewArea::Refresh() {
    auto* canvas = GetComponent<Engine::Canvas>();
    auto* rect = dynamic_cast<Engine::RectTransform*>(transform());
    if (!canvas || !rect) return;
    const float scale = canvas->ScaleFactor();  // lays the canvas out for the screen first
    reserve = ReserveFor(SDKManager::BannerScreenRect(Engine::Screen::width, Engine::Screen::height),
                         static_cast<float>(Engine::Screen::height), scale);
    for (Engine::Transform* child : transform()->Children()) {
        auto* view = child->gameObject()->GetComponent<UIAdaptivePoivt>();
        if (view && view->followsViewArea) {
            view->FitToArea(*rect, reserve.bottom, reserve.top);
        }
    }
}

}  // namespace Game
