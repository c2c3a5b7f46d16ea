/*
 * Turns a press of Back into one action on whatever is on top. Update polls the key and calls
 * Press, which checks in a fixed order: a full-screen ad, the screen fade, the rate panel, then
 * the root canvas children from last to first. The first that applies decides, and nothing below
 * it sees the press. The ad check relies on a counter kept by event listeners that are attached
 * only while the component is enabled.
 */
#include "game/ui/BackKey.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/IronSource.h"
#include "engine/ui/Button.h"
#include "game/services/RatePanelController.h"
#include "game/ui/LoadMask.h"
#include "game/ui/RewardBoxView.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMediator.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(BackKey, nullptr);

void BackKey::OnEnable() { Listen(true); }
void BackKey::OnDisable() { Listen(false); }

// Repeated calls with the same value do nothing, so no listener is added twice. The callbacks
// capture this and so must be removed when the component is disabled.
void BackKey::Listen(bool on) {
    using Events = Engine::IronSourceEvents;
    if (on == listening) return;
    listening = on;
    if (on) {
        auto opened = [this] { ++fullScreenAds; };
        // A close event whose opening was not heard leaves the counter at 0 rather than below it.
        auto closed = [this] { fullScreenAds = std::max(0, fullScreenAds - 1); };
        ids[0] = Events::onRewardedVideoAdOpenedEvent.Add(opened);
        ids[1] = Events::onRewardedVideoAdClosedEvent.Add(closed);
        ids[2] = Events::onInterstitialAdOpenedEvent.Add(opened);
        ids[3] = Events::onInterstitialAdClosedEvent.Add(closed);
        return;
    }
    Events::onRewardedVideoAdOpenedEvent.Remove(ids[0]);
    Events::onRewardedVideoAdClosedEvent.Remove(ids[1]);
    Events::onInterstitialAdOpenedEvent.Remove(ids[2]);
    Events::onInterstitialAdClosedEvent.Remove(ids[3]);
    // Close events are no longer heard from here on, so a count left above 0 would block Back
    // after the next enable.
    fullScreenAds = 0;
}

void BackKey::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) Press();
}

// Unlike Press, this looks only for opened views and passes over a reward box.
UIMediator* BackKey::TopView() {
    if (!UIManager::HasInstance()) return nullptr;
    Engine::GameObject* root = UIManager::Instance()->root();
    if (!root) return nullptr;
    const Engine::Transform* canvas = root->transform();
    for (int i = canvas->ChildCount() - 1; i >= 0; --i) {
        Engine::GameObject* child = canvas->GetChild(i)->gameObject();
        if (!child->ActiveSelf()) continue;
        if (auto* view = child->GetComponent<UIMediator>(); view && view->IsOpened) return view;
    }
    return nullptr;
}

bool BackKey::Press() {
    if (FullScreenAdShowing()) return false;
    if (const LoadMask* fade = LoadMask::Instance(); fade && fade->isPlay && fade->gameObject()->ActiveSelf()) return false;
    // The panel stays current until it is destroyed, so even while it slides out the press ends
    // here and does not reach the views below.
    if (RateSystem::RatePanelController* rate = RateSystem::RatePanelController::Current()) {
        Engine::Button* close = rate->CloseButton.Get();
        if (!close || !close->gameObject()->ActiveInHierarchy() || !close->IsInteractable()) return false;
        Engine::Log::Info("BackKey: Back on the rate panel");
        close->Click();
        return true;
    }
    if (!UIManager::HasInstance()) return false;
    Engine::GameObject* root = UIManager::Instance()->root();
    if (!root) return false;
    // The topmost thing that takes Back: the reward box or an opened view; tips and
    // other passing overlays are looked through.
    const Engine::Transform* canvas = root->transform();
    // Later siblings lie on top, hence the backward walk. With a menu, an opened play view and a
    // tip as children, the tip is passed over and the play view gets Back.
    for (int i = canvas->ChildCount() - 1; i >= 0; --i) {
        Engine::GameObject* child = canvas->GetChild(i)->gameObject();
        if (!child->ActiveSelf()) continue;
        if (auto* box = child->GetComponent<RewardBoxView>()) {
            Engine::Button* ok = box->btnOk.Get();
            // A box whose OK button is not showing yet still takes the press, so the view under it
            // does not react.
            if (!ok || !ok->gameObject()->ActiveInHierarchy()) return false;
            ok->Click();
            return true;
        }
        if (auto* view = child->GetComponent<UIMediator>(); view && view->IsOpened) {
            Engine::Log::Info("BackKey: Back on " + view->MediatorName());
            return view->OnBack();
        }
    }
    return false;
}

}  // namespace Game
