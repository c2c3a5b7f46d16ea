// The view registry and opener. Views are opened by name with the folder of their
// template ("Prefabs/UI/"); the first opening clones the template under the root canvas
// (the scene object named "Canvas") and attaches the registered view class, later
// openings reuse the live view. Templates are loaded once per path, and a missing one is
// remembered as missing.
//
//     UIManager::Instance()->OpenUI("ScoreView", GameConfigs::ResourcesPath_UI);
//     UIManager::Instance()->CloseUI("ScoreView");
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Object.h"
#include "game/core/Singleton.h"

namespace Engine {
class GameObject;
class Scene;
class Template;
}  // namespace Engine

namespace Game {

class UIMediator;

class UIManager : public Singleton<UIManager> {
public:
    // The root canvas's object; looked up (and the registry filled) when not yet known.
    Engine::GameObject* root();

    // Fills the view registry once. On finding the root canvas it sets the canvas
    // scaler's reference resolution to GameApp's.
    void RegisterType();
    // An extra row (the demo's and tests' own views); the nine game rows come first.
    void AddType(const std::string& viewName, const std::string& className);

    // The class registered for a view name, or nullptr (with an error) for a name that
    // is not registered.
    const std::string* GetUIType(std::string_view type) const;
    // The opened view, or nullptr: "not exist ! : <name>" for an unregistered name,
    // "Not exist obj : <path>" for a missing template. A view other than the start menu
    // whose template is missing or broken shows the player a tip, and a screen left with
    // no open view goes back to the start menu.
    UIMediator* OpenUI(std::string_view UIName, std::string_view path, std::any tag = {},
                       std::function<void()> onClose = {});
    void CloseUI(std::string_view UIName);
    void CloseAll();

    // The root canvas object "Canvas" (screen-space, scaled from GameApp's reference
    // resolution, height deciding) for scenes that do not bring their own.
    static Engine::GameObject* CreateRootCanvas(Engine::Scene& scene);

    static void ShowLoading();
    static void HideLoading();
    // Tips are shown by the tips bubble.
    void ShowTips(const std::string&) {}

    const std::vector<std::pair<std::string, std::string>>& RegisteredTypes() const { return uiTypesDic; }
    // Templates asked for so far, by path (empty for a path with no template).
    const std::map<std::string, std::shared_ptr<const Engine::Template>, std::less<>>& LoadedTemplates() const {
        return uiObjsDic;
    }
    static Engine::GameObject* LoadingOverlay() { return loadingObj.Get(); }

    void Awake() override;

private:
    void FindRoot();
    UIMediator* NotOpened(std::string_view UIName);

    Engine::Ref<Engine::GameObject> _root;
    std::vector<std::pair<std::string, std::string>> uiTypesDic;  // view name, class name
    std::map<std::string, std::shared_ptr<const Engine::Template>, std::less<>> uiObjsDic;
    bool isStarted = false;
    static inline Engine::Ref<Engine::GameObject> loadingObj;
};

}  // namespace Game
