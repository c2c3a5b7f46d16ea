/*
 * Checks each frame whether an opaque picture hides the world, and sets the camera's culling mask
 * to match. LateUpdate asks ScreenCovered, which tries the fade, the loading background and the
 * shop page in turn through CoversScreen. The mask is saved on the change to covered and given
 * back by Show, so savedMask counts only while covered is true.
 */
#include "game/ui/WorldCover.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/IronsourceSDK.h"
#include "game/data/AssetsMgr.h"
#include "game/ui/LoadMask.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/UIMediator.h"

namespace Game {

bool WorldCover::CoversScreen(const Engine::Image* image, const Engine::Rect& below) {
    if (!image || !image->IsActiveAndEnabled() || image->color.a < 1.0f) return false;
    if (image->type == Engine::Image::Type::Filled && image->fillAmount < 1.0f) return false;
    if (image->preserveAspect) return false;  // may leave bands beside the picture
    // The walk starts at the picture's own object, as a group there fades it too.
    for (const Engine::Transform* t = image->transform(); t; t = t->Parent()) {
        const auto* group = t->gameObject()->GetComponent<Engine::CanvasGroup>();
        if (group && group->alpha < 1.0f) return false;  // faded: the world shows through
    }
    // Without a sprite there is no texture to test, and the colour's alpha checked above decides
    // alone.
    if (image->sprite) {
        const auto& texture = image->sprite->GetTexture();
        if (!texture || !texture->IsOpaque()) return false;
    }
    const auto* rect = dynamic_cast<const Engine::RectTransform*>(image->transform());
    if (!rect) return false;
    // A screen-space canvas places its pictures in screen pixels.
    const Engine::Rect b = rect->WorldBounds();
    const float width = static_cast<float>(Engine::Display::Width()), height = static_cast<float>(Engine::Display::Height());
    if (b.x > 0 || b.x + b.width < width || b.y + b.height < height) return false;
    // On a screen 1080 wide, a picture starting at y 150 still covers when the banner spans x 0 to
    // 1080 and y 0 to 150.
    if (b.y <= 0) return true;
    // A view kept above the banner: covered only if the banner fills the band below it.
    return below.width > 0 && below.x <= 0 && below.x + below.width >= width && below.y <= 0 && below.y + below.height >= b.y;
}

bool WorldCover::ScreenCovered() const {
    if (const LoadMask* fade = LoadMask::Instance(); fade && fade->isPlay && CoversScreen(fade->picMask.Get())) return true;
    if (const Engine::GameObject* loading = loadingView.Get(); loading && loading->ActiveInHierarchy()) {
        if (const Engine::Transform* background = loading->transform()->Find("picBg")) {
            if (CoversScreen(background->GetComponent<Engine::Image>())) return true;
        }
    }
    // A closed view can still be registered, hence the IsOpened test.
    if (const UIMediator* shop = MediatorMgr::Instance().GetMediator(AssetsMgr::ShopView); shop && shop->IsOpened) {
        if (const Engine::GameObject* page = shop->ViewComponent()) {
            const IronsourceSDK* ads = IronsourceSDK::Instance();
            const Engine::Rect banner =
                ads ? ads->BannerScreenRect(Engine::Display::Width(), Engine::Display::Height()) : Engine::Rect{};
            if (CoversScreen(page->GetComponent<Engine::Image>(), banner)) return true;
        }
    }
    return false;
}

void WorldCover::Show(Engine::Camera& view) {
    // The test keeps the initial savedMask of 0 from reaching a camera that was never hidden.
    if (covered) view.cullingMask = savedMask;
    covered = false;
}

void WorldCover::LateUpdate() {
    if (!camera) camera = GetComponent<Engine::Camera>();
    Engine::Camera* view = camera.Get();
    if (!view) return;
    const bool hide = ScreenCovered();
    // Saving again while hidden would store the 0, and the world would stay undrawn for good.
    if (hide && !covered) {
        savedMask = view->cullingMask;
        view->cullingMask = 0;
        covered = true;
    } else if (!hide) {
        Show(*view);
    }
}

// A disabled component gets no LateUpdate, so the mask has to be given back here.
void WorldCover::OnDisable() {
    if (Engine::Camera* view = camera.Get()) Show(*view);
}

}  // namespace Game
