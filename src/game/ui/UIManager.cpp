/*
 * Opens views by name under one root canvas and keeps the tables this needs: view names to class
 * names, and template paths to loaded templates. OpenUI resolves the class, asks MediatorMgr for a
 * live view of it, and otherwise clones the template and has UIMediator attach the class. Either
 * way the view ends up last among its siblings and is then told to open. Failures after the name
 * check go through NotOpened, which decides what the player sees. The loading overlay is separate
 * from the views and is shared through a static reference.
 */
#include "game/ui/UIManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/core/GameControl.h"
#include "game/data/AssetsMgr.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/TipsView.h"
#include "game/ui/UIMediator.h"
#include "game/ui/UIViewArea.h"

namespace Game {

void UIManager::Awake() {
    Singleton<UIManager>::Awake();
    if (!IsAlive()) return;  // a second manager removes itself
    RegisterType();
}

void UIManager::FindRoot() {
    if (_root) return;
    Engine::GameObject* canvas = Engine::Scene::Active().Find("Canvas");
    if (!canvas) return;
    _root = canvas;
    if (auto* scaler = canvas->GetComponent<Engine::CanvasScaler>()) scaler->referenceResolution = GameApp::referenceResolution();
}

Engine::GameObject* UIManager::root() {
    if (!_root) {
        RegisterType();
        // The registry is filled once, but a canvas made after that is still found.
        FindRoot();
    }
    return _root.Get();
}

void UIManager::RegisterType() {
    if (isStarted) return;
    isStarted = true;
    FindRoot();
    static const std::pair<const char*, const char*> rows[] = {
        {"Panel_StartMenu", "GameMenuMediator"}, {"LevelView", "LevelView"},       {"PlayView", "PlayView"},
        {"StartView", "StartView"},             {"ScoreView", "ScoreView"},       {"StarUpView", "StarUpView"},
        {"ShopView", "ShopView"},               {"GetGoldView", "GetGoldView"},   {"TurntableView", "TurntableView"},
    };
    for (const auto& [view, cls] : rows) AddType(view, cls);
}

// A name that is already registered gets the new class in its existing row, so there is one row
// per view name.
void UIManager::AddType(const std::string& viewName, const std::string& className) {
    for (auto& row : uiTypesDic) {
        if (row.first == viewName) {
            row.second = className;
            return;
        }
    }
    uiTypesDic.emplace_back(viewName, className);
}

// The result points into uiTypesDic, so it must not be kept across an AddType call: a growing
// vector may move its rows.
const std::string* UIManager::GetUIType(std::string_view type) const {
    for (const auto& [view, cls] : uiTypesDic) {
        if (view == type) return &cls;
    }
    Engine::Log::Error("UIManager: no view is registered as " + std::string(type));
    return nullptr;
}

UIMediator* UIManager::OpenUI(std::string_view UIName, std::string_view path, std::any tag, std::function<void()> onClose) {
    // GetUIType is not used for this lookup, since it would log an error where an unknown name is
    // only an information line here.
    const std::string* cls = nullptr;
    for (const auto& [view, c] : uiTypesDic) {
        if (view == UIName) cls = &c;
    }
    if (!cls) {
        Engine::Log::Info("not exist ! : " + std::string(UIName));
        return nullptr;
    }
    // Live views are found by class, not by view name, so two names registered with the same class
    // share one view. A reused view takes the new tag and close action, and path plays no part.
    UIMediator* view = MediatorMgr::Instance().GetMediator(*cls);
    if (view) {
        view->Tag = std::move(tag);
        view->onCloseEvent = std::move(onClose);
    } else {
        const std::string templatePath = std::string(path) + std::string(UIName);
        auto it = uiObjsDic.find(templatePath);
        if (it == uiObjsDic.end()) it = uiObjsDic.emplace(templatePath, Engine::Template::Load(templatePath)).first;
        if (!it->second) {
            Engine::Log::Warning("Not exist obj : " + templatePath);
            return NotOpened(UIName);
        }
        Engine::GameObject* canvas = root();
        if (!canvas) Engine::Log::Warning("UIManager: no root canvas named Canvas; " + templatePath + " is not shown");
        // Without a canvas the clone is still made, with no parent, and the opening goes on after
        // the warning above.
        Engine::GameObject* go = it->second->Instantiate(canvas ? canvas->transform() : nullptr);
        if (!go) return NotOpened(UIName);  // the template's own error has been logged
        go->transform()->SetLocalScale({1, 1, 1});
        go->transform()->SetLocalPosition({0, 0, 0});
        // "Prefabs/UI/ScoreView" gives the object name "ScoreView". This has to precede Attach,
        // which takes the view's UIName and the key of its top element from the object's name.
        const auto slash = templatePath.rfind('/');
        go->SetName(slash == std::string::npos ? templatePath : templatePath.substr(slash + 1));
        view = UIMediator::Attach(go, *cls, std::move(tag), std::move(onClose), templatePath);
        if (!view) {
            // The clone has no view class to drive it, so it is removed at once instead of staying
            // under the canvas.
            Engine::DestroyImmediate(go);
            return NotOpened(UIName);
        }
    }
    if (Engine::GameObject* go = view->ViewComponent()) go->transform()->SetAsLastSibling();
    Engine::Log::Info("UIManager: open " + std::string(UIName));
    view->ToOpenMenu();
    return view;
}

UIMediator* UIManager::NotOpened(std::string_view UIName) {
    // The start menu's own failure is told by whoever opened it (the loading screen stays
    // with its apology; the flow controller ends a run that has nothing left to show).
    if (UIName == AssetsMgr::StartView) return nullptr;
    // The player is told; a screen left with no view at all goes back to the start menu
    // rather than stay blank.
    if (!MediatorMgr::Instance().AnyOpen() && GameControl::HasInstance()) {
        GameControl::Instance()->BackToStartMenu(GameConfigs::Tips_ViewNotOpened);
    } else {
        // Also reached with no view open when there is no GameControl to lead back to the start
        // menu.
        TipsView::ShowTips(GameConfigs::Tips_ViewNotOpened);
    }
    return nullptr;
}

// An unregistered name logs an error through GetUIType, while a registered view that has no live
// mediator is passed over silently.
void UIManager::CloseUI(std::string_view UIName) {
    const std::string* cls = GetUIType(UIName);
    if (!cls) return;
    if (UIMediator* view = MediatorMgr::Instance().GetMediator(*cls)) view->ToCloseMenu();
}

void UIManager::CloseAll() { MediatorMgr::Instance().CloseAll(); }

Engine::GameObject* UIManager::CreateRootCanvas(Engine::Scene& scene) {
    Engine::GameObject* canvas = scene.CreateGameObject("Canvas", nullptr, std::make_unique<Engine::RectTransform>());
    auto* scaler = canvas->AddComponent<Engine::CanvasScaler>();
    scaler->referenceResolution = GameApp::referenceResolution();
    // At 1 the height alone sets the scale: a screen half as high as the reference is scaled by
    // 0.5 at any width.
    scaler->matchWidthOrHeight = 1;
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<UIViewArea>();  // keeps the views clear of the banner
    return canvas;
}

void UIManager::ShowLoading() {
    // The overlay is made on the first call and survives scene changes, so later calls only switch
    // it on. If the template cannot be cloned, nothing is stored and the next call tries again.
    if (!loadingObj) {
        Engine::GameObject* overlay = Engine::Template::Instantiate("Prefabs/UI/Canvas_Loading");
        if (!overlay) return;
        overlay->SetSurvivesSceneChange(true);
        loadingObj = overlay;
    }
    loadingObj->SetActive(true);
}

void UIManager::HideLoading() {
    if (loadingObj) loadingObj->SetActive(false);
}

}  // namespace Game
