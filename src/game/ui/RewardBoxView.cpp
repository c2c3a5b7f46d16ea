/*
 * Shows a single reward popup that is created once and reused. Show checks the kind, makes the box
 * if there is none, stores the action and hands over to Present, which hides the four pictures and
 * pops in the one asked for. Start ties the OK button to OnOk, which hides the box and runs the
 * stored action. The static instance links these steps; Show or Awake sets it and OnDestroy clears
 * it.
 */
#include "game/ui/RewardBoxView.h"

#include <utility>

#include "engine/ComponentRegistry.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "game/data/CommonTools.h"
#include "game/data/ResourceManager.h"
#include "game/ui/RewardViewTools.h"

namespace Game {
namespace {

// The returned setter writes through a reference to the field, so it must not outlive the
// component that owns the field.
template <class T>
std::function<void(Engine::GameObject*)> Into(Engine::Ref<T>& field) {
    return [&field](Engine::GameObject* go) { field = go ? go->GetComponent<T>() : nullptr; };
}

// Keeps the object itself instead of one of its components; as a non-template it is preferred for
// GameObject references.
std::function<void(Engine::GameObject*)> Into(Engine::Ref<Engine::GameObject>& field) {
    return [&field](Engine::GameObject* go) { field = go; };
}

}  // namespace

INKBLOOM_REGISTER_COMPONENT(RewardBoxView, [](RewardBoxView& c, Engine::FieldReader& f) {
    f.ObjectReference("btnOk", Into(c.btnOk));
    f.ObjectReference("objRewardFlower", Into(c.objRewardFlower));
    f.ObjectReference("objRewardWater", Into(c.objRewardWater));
    f.ObjectReference("objRewardPen", Into(c.objRewardPen));
    f.ObjectReference("objRewardGold", Into(c.objRewardGold));
    f.ObjectReference("picRewardFlower", Into(c.picRewardFlower));
    f.ObjectReference("picRewardWater", Into(c.picRewardWater));
    f.ObjectReference("picRewardPen", Into(c.picRewardPen));
    f.ObjectReference("lblGoldValue", Into(c.lblGoldValue));
});

bool RewardBoxView::Show(const std::string& iconName, int rewardType, int goldValue, std::function<void()> action) {
    // Refused before anything else, because Present uses the kind as an array index; a box already
    // on screen keeps its content and action.
    if (rewardType < Flower || rewardType > Gold) {
        Engine::Log::Warning("RewardBoxView: reward kind " + std::to_string(rewardType) + " is not one the box shows");
        return false;
    }
    if (!instance) {
        const auto tpl = ResourceManager::Load<Engine::Template>(TemplatePath);
        Engine::Transform* canvas = RewardViewTools::RootCanvas("RewardBoxView");
        // If the template or the canvas is missing, nothing is made and the given action is
        // dropped without running.
        Engine::GameObject* go = tpl && canvas ? tpl->Instantiate(canvas) : nullptr;
        if (!go) {
            Engine::Log::Warning(std::string("RewardBoxView: no ") + TemplatePath + "; the reward is not shown");
            return false;
        }
        go->transform()->SetLocalScale({1, 1, 1});
        go->transform()->SetLocalPosition({0, 0, 0});
        RewardBoxView* box = go->GetComponent<RewardBoxView>();
        if (!box) box = go->AddComponent<RewardBoxView>();
        instance = box;
    }
    RewardBoxView* box = instance.Get();
    // There is one box and one action, so showing it again while it is open discards the earlier
    // action.
    box->callBack = std::move(action);
    box->gameObject()->SetActive(true);
    box->transform()->SetAsLastSibling();
    box->Present(iconName, rewardType, goldValue);
    return true;
}

void RewardBoxView::Present(const std::string& iconName, int rewardType, int goldValue) {
    // The order follows Kind, so groups[rewardType] is the matching element: Pen is 2 and picks
    // objRewardPen.
    const Engine::Ref<Engine::GameObject> groups[] = {objRewardFlower, objRewardWater, objRewardPen, objRewardGold};
    // Every picture hidden, and its pop-in stopped: a tween left enabled from an earlier
    // showing would otherwise grow that picture back over this one.
    for (const auto& group : groups) {
        Engine::GameObject* go = group.Get();
        if (!go) continue;
        if (auto* tween = go->GetComponent<Engine::UITween>()) tween->SetEnabled(false);
        go->transform()->SetLocalScale({0, 0, 0});
    }
    switch (rewardType) {
        case Flower:
            RewardViewTools::ShowIcon(picRewardFlower.Get(), iconName);
            break;
        case Water:
            if (Engine::Image* pic = picRewardWater.Get()) pic->color = CommonTools::HexToColor(iconName);
            break;
        case Pen:
            RewardViewTools::ShowIcon(picRewardPen.Get(), iconName);
            break;
        // Only Gold gets here, as Show has refused values outside 0 to 3.
        default:
            if (Engine::Text* label = lblGoldValue.Get()) label->SetText(std::to_string(goldValue));
            break;
    }
    Engine::GameObject* group = groups[rewardType].Get();
    if (!group) return;
    if (auto* tween = group->GetComponent<Engine::UITween>()) {
        tween->ResetToBeginning();
        tween->PlayForward();
    } else {
        group->transform()->SetLocalScale({1, 1, 1});  // no pop-in on the template: show it plainly
    }
}

void RewardBoxView::OnOk() {
    CommonTools::PlayButtonSound();
    // Hidden before the action runs, so a box that the action shows again stays visible.
    gameObject()->SetActive(false);
    if (callBack) {
        // Show overwrites callBack, which would destroy the function while it is still executing;
        // the copy keeps it alive.
        const std::function<void()> action = callBack;  // the action may show the box again
        action();
    }
}

void RewardBoxView::Awake() {
    // A box that Show did not make becomes the shared one too, unless another already holds the
    // place.
    if (!instance) instance = this;
}

void RewardBoxView::Start() {
    if (Engine::Button* ok = btnOk.Get()) {
        // Drops listeners the button already had, so a press runs OnOk and nothing else.
        ok->onClick.RemoveAllListeners();
        ok->onClick.AddListener([this] { OnOk(); });
    } else {
        Engine::Log::Warning("RewardBoxView: the box has no OK button");
    }
}

void RewardBoxView::OnDestroy() {
    // A second box being destroyed must not clear the reference to the shared one.
    if (instance.Get() == this) instance.Reset();
}

}  // namespace Game
