/*
 * Covers a screen change with a black fade and runs the caller's action while the screen is fully
 * dark. Load finds or creates the single mask, activates it and hands the action to Play, which
 * resets the state. Update then raises alpha to 1, runs the action, lowers alpha to 0 and switches
 * the object off until the next Load.
 */
#include "game/ui/LoadMask.h"

#include <utility>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/ads/SDKManager.h"
#include "game/data/ResourceManager.h"
#include "game/ui/UIManager.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(LoadMask, [](LoadMask& c, Engine::FieldReader& f) {
    c.addTime = f.Float("addTime", c.addTime);
    c.reduceTime = f.Float("reduceTime", c.reduceTime);
    f.ObjectReference("picMask", [&c](Engine::GameObject* go) { c.picMask = go ? go->GetComponent<Engine::Image>() : nullptr; });
});

void LoadMask::Load(std::function<void()> action) {
    if (!instance) {
        const auto tpl = ResourceManager::Load<Engine::Template>(TemplatePath);
        Engine::GameObject* canvas = UIManager::Instance()->root();
        Engine::GameObject* go = tpl && canvas ? tpl->Instantiate(canvas->transform()) : nullptr;
        if (!go) {
            // The change itself matters more than the fade that hides it.
            Engine::Log::Warning(std::string("LoadMask: no ") + TemplatePath + (canvas ? "" : " or no root canvas") +
                                 "; the screen changes without a fade");
            if (action) action();
            return;
        }
        go->transform()->SetLocalPosition({0, 0, 0});
        go->transform()->SetLocalScale({1, 1, 1});
        LoadMask* mask = go->GetComponent<LoadMask>();
        if (!mask) mask = go->AddComponent<LoadMask>();
        instance = mask;
    }
    instance->gameObject()->SetActive(true);
    instance->Play(std::move(action));
    // Each fade asks for a banner; the path without a mask returns earlier and does not.
    if (SDKManager* sdk = SDKManager::Instance()) sdk->LoadBannerAd();
}

void LoadMask::Awake() {
    // The first mask to wake takes the slot; a later one does not replace it.
    if (!instance) instance = this;
}

void LoadMask::OnDestroy() {
    // Only the mask that holds the slot clears it, so destroying another one leaves the current
    // mask in use.
    if (instance.Get() == this) instance.Reset();
}

void LoadMask::Play(std::function<void()> action) {
    if (!picMask) picMask = gameObject()->GetComponentInChildren<Engine::Image>(true);
    transform()->SetAsLastSibling();
    callBack = std::move(action);
    alpha = 0;
    isAdd = true;
    isPlay = true;
    Paint();
}

void LoadMask::Update() {
    if (!isPlay) return;
    const float dt = Engine::Time::deltaTime;
    if (isAdd) {
        // With addTime 0.5 and a frame of 0.25 s, alpha grows by 0.5 and black is reached in two
        // frames. A time of zero or less finishes in one frame instead of dividing by zero.
        alpha += addTime > 0 ? dt / addTime : 1.0f;
        if (alpha >= 1) {
            alpha = 1;
            isAdd = false;
            if (callBack) {
                // Taken first: the action may start another fade with its own action.
                const std::function<void()> action = std::move(callBack);
                // A moved-from std::function has an unspecified value, so it is emptied
                // explicitly. This must come before the call, or it would wipe an action set by a
                // nested Load.
                callBack = nullptr;
                action();
            }
            // Views opened by the action went on top; the fade-out stays above them.
            if (IsAlive()) transform()->SetAsLastSibling();
        }
    } else {
        alpha -= reduceTime > 0 ? dt / reduceTime : 1.0f;
        if (alpha <= 0) {
            alpha = 0;
            isPlay = false;
            Paint();
            gameObject()->SetActive(false);
            return;
        }
    }
    // If the action started a new fade, alpha is back at 0 and this paints the mask clear.
    Paint();
}

void LoadMask::Paint() {
    if (Engine::Image* image = picMask.Get()) image->color = Engine::Color(0, 0, 0, alpha);
}

}  // namespace Game
