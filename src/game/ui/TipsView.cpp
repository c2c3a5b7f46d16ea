/*
 * Shows short messages in one shared bubble under the root canvas. ShowTips builds the bubble when
 * none exists, then activates it, sets the text and starts a timed hide; LateUpdate keeps it the
 * last sibling, so it is drawn over its neighbours. The static instance ties these steps together
 * until OnDestroy clears it.
 */
#include "game/ui/TipsView.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "game/data/ResourceManager.h"
#include "game/ui/UIManager.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(TipsView, [](TipsView& c, Engine::FieldReader& f) {
    f.ObjectReference("lblText", [&c](Engine::GameObject* go) { c.lblText = go ? go->GetComponent<Engine::Text>() : nullptr; });
});

void TipsView::ShowTips(const std::string& text) {
    if (!instance) {
        const auto tpl = ResourceManager::Load<Engine::Template>(TemplatePath);
        Engine::GameObject* canvas = UIManager::Instance()->root();
        Engine::GameObject* go = tpl && canvas ? tpl->Instantiate(canvas->transform()) : nullptr;
        if (!go) {
            Engine::Log::Warning("TipsView: cannot show \"" + text + "\" (no " + TemplatePath + " or no root canvas)");
            return;
        }
        go->transform()->SetLocalPosition({0, 0, 0});
        go->transform()->SetLocalScale({1, 1, 1});
        TipsView* tips = go->GetComponent<TipsView>();
        // A template without the component still works as a bubble, but lblText stays empty and
        // the warning below is logged.
        if (!tips) tips = go->AddComponent<TipsView>();
        instance = tips;
    }
    TipsView* tips = instance.Get();
    // Activated before the routine starts, because the previous hide left the object inactive.
    tips->gameObject()->SetActive(true);
    tips->transform()->SetAsLastSibling();
    if (tips->lblText) {
        tips->lblText->SetText(text);
    } else {
        Engine::Log::Warning("TipsView: the bubble has no text element");
    }
    // An earlier call's hide stays pending: the bubble goes when the first one is due.
    tips->StartCoroutine(tips->HideLater());
}

Engine::Coroutine TipsView::HideLater() {
    co_await Engine::WaitForSeconds(ShowSeconds);
    // Deactivating ends every routine of the bubble, the later calls' hides as well.
    gameObject()->SetActive(false);
}

void TipsView::LateUpdate() {
    Engine::Transform* t = transform();
    const Engine::Transform* parent = t->Parent();
    // The last of five children has index 4; the bubble is moved just when something else has
    // taken that place.
    if (parent && t->GetSiblingIndex() != parent->ChildCount() - 1) t->SetAsLastSibling();
}

void TipsView::OnDestroy() {
    // Cleared just by the instance it refers to, so the next ShowTips builds a new bubble.
    if (instance.Get() == this) instance.Reset();
}

}  // namespace Game
