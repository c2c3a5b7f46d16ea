// Base of every view (start menu, play, score, shop, ...). A view is the object tree
// made from its template "Prefabs/UI/<name>" under the root canvas, driven by one
// component derived from UIMediator. The fixed lifecycle:
//
//   first open:  Setup (element table, BindElement), registered in MediatorMgr under its
//                class name, brought to the front, activated, OnOpen (OnRegister first)
//   reopen:      brought to the front, activated, OnOpen (OnRegister only if it had closed)
//   close:       deactivated, OnClose (OnUnRegister only if it was open)
//   destroyed:   OnClose and unregistered, unless the application is quitting
//
// A concrete view extends BindElement (find elements with FindComponet, wire buttons
// with SetBtnFunc; subscriptions made here last the view's life), OnRegister and
// OnUnRegister (subscriptions while open), OnOpen (call the base first, then refresh)
// and OnClose (call the base, then undo side effects). It registers its class with
// INKBLOOM_REGISTER_VIEW(ClassName) so that UIManager can create it by name.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/TypeName.h"
#include "game/core/EventData.h"
#include "game/ui/IMediator.h"

namespace Engine {
class Button;
}

namespace Game {

class UIMediator : public Engine::Component, public IMediator {
public:
    // Opaque value and close action handed in by the opener.
    std::any Tag;
    std::function<void()> onCloseEvent;
    // Name of the view's root object.
    std::string UIName;
    bool IsOpened = false;
    bool quitApplication = false;

    // --- IMediator, then the view's own hooks, in this order ---
    std::string MediatorName() const override { return m_mediatorName; }
    virtual void SetMediatorName(std::string value) { m_mediatorName = std::move(value); }
    Engine::GameObject* ViewComponent() const final { return m_viewComponent.Get(); }
    void SetViewComponent(Engine::GameObject* value) final { m_viewComponent = value; }
    virtual void BindElement() {}
    void OnRegister() override {}
    void OnUnRegister() override {}
    void OnOpen() override;
    void OnClose() override;
    virtual void ToOpenMenu();
    virtual void ToCloseMenu();
    // The destruction hook.
    void OnDestroy() override;
    virtual void OpenAgain();
    virtual void PlayOnCloseAction();
    virtual void Setup(Engine::GameObject* go);
    // What the Back key does while this view is on top (BackKey): presses BackButton()
    // when it is shown and can be pressed, so Back acts exactly as that button does.
    // False when Back does nothing here.
    virtual bool OnBack();
    // The button Back presses: the view's close, home or skip button; none by default.
    virtual Engine::Button* BackButton() const { return nullptr; }

    void OnApplicationQuit() override { quitApplication = true; }

    // Turns a cloned view template into a live view of the registered class: adds the
    // pivot adapter sized to the root canvas (unless the object has one), adds the view
    // component, hands it tag and close action, runs Setup and registers it in
    // MediatorMgr under the class name. nullptr (logged) for a class not in the build.
    // templatePath names the template the object was cloned from, for the lookups' errors.
    static UIMediator* Attach(Engine::GameObject* go, const std::string& className, std::any tag,
                              std::function<void()> onCloseEvent, std::string templatePath = {});

    // Whether the view can do without an element. The elements a view looks up are the
    // template's contract: a required one that is missing is logged as an error naming
    // the view, the element and the template, so a renamed element cannot go unnoticed.
    enum class Need { Required, Optional };

    // The component T on the element named key; nullptr when no element has that name
    // or the element has no T (a required one is logged).
    template <class T>
    T* FindComponet(std::string_view key, Need need = Need::Required) const {
        Engine::GameObject* element = FindElement(key, need);
        if (!element) return nullptr;
        T* component = element->GetComponent<T>();
        if (!component && need == Need::Required) ReportMissingComponent(key, Engine::TypeNameOf<T>());
        return component;
    }
    // The element object itself.
    Engine::GameObject* FindElement(std::string_view key, Need need = Need::Required) const;
    // The template the view was made from ("Prefabs/UI/PlayView"), empty for a view
    // attached to an object of its own.
    const std::string& TemplatePath() const { return templatePath; }
    const std::map<std::string, Engine::Ref<Engine::GameObject>, std::less<>>& Elements() const { return allEleDic; }

    // Makes ac the button's click action (after removing the others when isClear); nothing
    // without a button.
    static void SetBtnFunc(Engine::Button* btn, std::function<void()> ac, bool isClear = true);
    // The same with an action that receives obj.
    static void SetBtnFunc(Engine::Button* btn, std::function<void(const std::any&)> ac, std::any obj, bool isClear = true);
    // Publishes on the dispatcher's trigger channel.
    static void SendEvent(std::string_view eName, const EventData& data = {});

    // View classes by name, for UIManager.
    using Factory = UIMediator* (*)(Engine::GameObject&);
    static void RegisterViewClass(const std::string& className, Factory factory);
    static Factory FindViewClass(std::string_view className);

protected:
    std::string m_mediatorName;
    Engine::Ref<Engine::GameObject> m_viewComponent;
    // Element name to element; of several with one name the last in the walk wins.
    std::map<std::string, Engine::Ref<Engine::GameObject>, std::less<>> allEleDic;

private:
    void CollectElements(Engine::GameObject* element);
    // "the view's template Prefabs/UI/PlayView" (or its object, without a template).
    std::string WhereElementsAre() const;
    void ReportMissingComponent(std::string_view key, const std::string& typeName) const;

    std::string templatePath;
};

}  // namespace Game

#define INKBLOOM_VIEW_CAT2(a, b) a##b
#define INKBLOOM_VIEW_CAT(a, b) INKBLOOM_VIEW_CAT2(a, b)
#define INKBLOOM_REGISTER_VIEW(Type)                                                                          \
    static const bool INKBLOOM_VIEW_CAT(viewClassRegistered_, __LINE__) = [] {                               \
        ::Game::UIMediator::RegisterViewClass(#Type, [](::Engine::GameObject& go) -> ::Game::UIMediator* { \
            return go.AddComponent<Type>();                                                                \
        });                                                                                                \
        return true;                                                                                       \
    }()
