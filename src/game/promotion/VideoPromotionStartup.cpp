/*
 * Fills the start view's two promotion hooks, which are kept in the game context, and builds the
 * promotion objects the first time the start hook runs. That hook gets the start view from the
 * mediators, puts the frame into it, makes the full-screen video and then starts playback; the
 * stop hook only ends playback. Both look the controller up again at every call, so without an
 * instance they do nothing.
 */
#include "game/promotion/VideoPromotionStartup.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "game/core/GameContext.h"
#include "game/data/AssetsMgr.h"
#include "game/data/ResourceManager.h"
#include "game/promotion/InterstitialVideoController.h"
#include "game/promotion/VideoPromotionController.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/StartView.h"
#include "game/ui/UIManager.h"

namespace Game {
namespace {

constexpr const char* VideoFrameTemplate = "Prefabs/Promotion/VideoFrame";
constexpr const char* VideoFrameName = "VideoFrame";

Engine::GameObject* Instantiate(const char* path, Engine::Transform* parent) {
    const auto tpl = ResourceManager::Load<Engine::Template>(path);
    return tpl && parent ? tpl->Instantiate(parent) : nullptr;
}

}  // namespace

Engine::GameObject* AddVideoFrame(StartView& view) {
    Engine::GameObject* root = view.ViewComponent();
    if (!root) return nullptr;
    // The lookup goes by the name that SetName gives below; changing only one of the two would add
    // a second frame on the next call.
    if (Engine::Transform* existing = root->transform()->Find(VideoFrameName)) return existing->gameObject();
    Engine::GameObject* frame = Instantiate(VideoFrameTemplate, root->transform());
    if (!frame) {
        Engine::Log::Warning(std::string("Video promotion: no ") + VideoFrameTemplate + "; the start menu shows no video");
        return nullptr;
    }
    frame->SetName(VideoFrameName);
    return frame;
}

Engine::GameObject* CreateInterstitialVideo() {
    UIManager* ui = UIManager::Instance();
    Engine::GameObject* canvas = ui ? ui->root() : nullptr;
    Engine::GameObject* go = canvas ? Instantiate(InterstitialVideoController::TemplatePath, canvas->transform()) : nullptr;
    if (!go) return nullptr;
    go->transform()->SetAsLastSibling();
    return go;
}

void InstallVideoPromotionStartup() {
    StartView::PromotionHooks& hooks = GameContext::Current().startViewPromotion;
    // Once per run: the frame reads its remote switch when it is made, and the
    // full-screen video counts its creations.
    auto made = std::make_shared<bool>(false);
    // Copies of this closure share one flag through the pointer; a bool captured by value would be
    // separate in each copy.
    hooks.startVideo = [made] {
        if (!*made) {
            *made = true;
            // The flag is already set at this point, so a missing view or template is not tried
            // again at later openings.
            StartView* view = MediatorMgr::Instance().GetMediator<StartView>(AssetsMgr::StartView);
            if (view) AddVideoFrame(*view);
            CreateInterstitialVideo();
        }
        if (VideoPromotionController::HasInstance()) VideoPromotionController::Instance()->Play();
    };
    hooks.stopVideo = [] {
        if (VideoPromotionController::HasInstance()) VideoPromotionController::Instance()->StopPlay();
    };
}

}  // namespace Game
