/*
 * Turns the bridge's open message into a visible panel and gives the game the focus changes a real
 * activity would cause. OnJavaMessage reads the tab and passes it to Open, which builds the panel
 * when needed, shows it and takes the focus; the panel's close callback leads to Close, which
 * hides it and returns the focus. The open flag pairs the two broadcasts.
 */
#include "game/promotion/GameCenterActivity.h"

#include <charconv>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/platform/DesktopGameCenter.h"
#include "engine/ui/RectTransform.h"
#include "game/data/ResourceManager.h"
#include "game/ui/UIManager.h"

namespace Game {

bool GameCenterActivity::OnJavaMessage(std::string_view method, const std::string& argument) {
    if (method != Engine::DesktopGameCenter::OpenMessage) return false;
    // "<tab>;<prompt>"; a tab that is not 0, 1 or 2 opens the first one, as the screen does.
    int tab = 0;
    // Without a ';' the whole argument is taken, so "2" and "2;logo_prompt" both ask for tab 2.
    const auto end = argument.find(';');
    const std::string_view number = std::string_view(argument).substr(0, end);
    const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), tab);
    // from_chars stops at the first non-digit: "1x;" has already written 1 into tab, so the reset
    // is needed.
    if (error != std::errc() || rest != number.data() + number.size() || tab < 0 || tab >= GameCenterPanel::TabCount) {
        tab = 0;
    }
    Open(tab);
    return true;
}

bool GameCenterActivity::EnsurePanel() {
    if (panel) return true;
    const auto tpl = ResourceManager::Load<Engine::Template>(GameCenterPanel::TemplatePath);
    Engine::GameObject* canvas = UIManager::Instance()->root();
    Engine::GameObject* go = tpl && canvas ? tpl->Instantiate(canvas->transform()) : nullptr;
    GameCenterPanel* made = go ? go->GetComponent<GameCenterPanel>() : nullptr;
    if (!made) {
        Engine::Log::Warning(std::string("GameCenterActivity: no ") + GameCenterPanel::TemplatePath + " or no root canvas");
        // An instance without the panel component would otherwise stay under the canvas.
        if (go) Engine::Destroy(go);
        return false;
    }
    go->transform()->SetLocalScale({1, 1, 1});
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(go->transform())) rect->SetAnchoredPosition({0, 0});
    // The callback is stored in the panel, so it holds a Ref and checks that the activity still
    // exists.
    const Engine::Ref<GameCenterActivity> self(this);
    made->onClose = [self] {
        if (GameCenterActivity* activity = self.Get()) activity->Close();
    };
    panel = made;
    return true;
}

void GameCenterActivity::Open(int tab) {
    if (!EnsurePanel()) return;
    GameCenterPanel* screen = panel.Get();
    screen->gameObject()->SetActive(true);
    screen->transform()->SetAsLastSibling();
    screen->ShowTab(tab);
    // Asking again while the panel is open only switches the tab; a second focus loss is not sent.
    if (open) return;
    open = true;
    // The screen comes to the front: the game loses its focus until it closes.
    Engine::Scene::Active().BroadcastApplicationFocus(false);
}

void GameCenterActivity::Close() {
    if (!open) return;
    // Cleared before the broadcast, so a listener that calls Close again returns at once.
    open = false;
    if (GameCenterPanel* screen = panel.Get()) screen->gameObject()->SetActive(false);
    Engine::Scene::Active().BroadcastApplicationFocus(true);
}

}  // namespace Game
