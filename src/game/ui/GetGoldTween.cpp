/*
 * Shows a short effect with a caption on the root canvas and removes it by itself. Play creates
 * the object from its template, Awake gathers the tweens, and Run sets the caption, restarts the
 * tweens and starts the timed destruction.
 */
#include "game/ui/GetGoldTween.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITween.h"
#include "game/data/ResourceManager.h"
#include "game/ui/RewardViewTools.h"

namespace Game {

INKBLOOM_REGISTER_COMPONENT(GetGoldTween, nullptr);

// Returns nullptr, with a warning, if the template or the canvas is missing. The returned effect
// destroys itself after LifeSeconds, so callers must not keep the pointer longer.
GetGoldTween* GetGoldTween::Play(const std::string& con) {
    const auto tpl = ResourceManager::Load<Engine::Template>(TemplatePath);
    Engine::Transform* canvas = RewardViewTools::RootCanvas("GetGoldTween");
    Engine::GameObject* go = tpl && canvas ? tpl->Instantiate(canvas) : nullptr;
    if (!go) {
        Engine::Log::Warning(std::string("GetGoldTween: no ") + TemplatePath + "; \"" + con + "\" is not shown");
        return nullptr;
    }
    go->transform()->SetLocalScale({1, 1, 1});
    go->transform()->SetLocalPosition({0, 0, 0});
    GetGoldTween* effect = go->GetComponent<GetGoldTween>();
    // A template without this component gets one here, so Run can be called either way.
    if (!effect) effect = go->AddComponent<GetGoldTween>();
    effect->Run(con);
    return effect;
}

void GetGoldTween::Awake() {
    twns.clear();
    for (Engine::UITween* tween : gameObject()->GetComponentsInChildren<Engine::UITween>()) twns.emplace_back(tween);
}

void GetGoldTween::Run(const std::string& con) {
    Engine::Text* content = nullptr;
    for (Engine::Text* text : gameObject()->GetComponentsInChildren<Engine::Text>(true)) {
        if (text->gameObject()->Name() == "Content") {
            content = text;
            break;
        }
    }
    if (content) {
        content->SetText(con);
        // No caption, no caption plate.
        if (Engine::Transform* plate = content->transform()->Parent(); plate && plate != transform()) {
            plate->gameObject()->SetActive(!con.empty());
        }
    } else {
        Engine::Log::Warning("GetGoldTween: the effect has no text named Content");
    }
    gameObject()->SetActive(true);
    // Moves the effect behind its siblings in order, and so above them on screen.
    transform()->SetAsLastSibling();
    for (const auto& ref : twns) {
        if (Engine::UITween* tween = ref.Get()) {
            // Rewound first, so each tween plays from its start whatever state it was in.
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    }
    StartCoroutine(DestroyLater());
}

Engine::Coroutine GetGoldTween::DestroyLater() {
    co_await Engine::WaitForSeconds(LifeSeconds);
    Engine::Destroy(gameObject());
}

}  // namespace Game
