/*
 * Carries a view from its template object to an open, bound screen and back. Attach sizes the
 * object, creates the registered class on it, collects the elements by name, lets the view bind
 * them and enters it in MediatorMgr. Opening and closing then switch the object on and off and
 * pair OnRegister with OnUnRegister through the IsOpened flag. Closing keeps the object and its
 * bindings for the next opening; destruction closes the view, takes it out of MediatorMgr and
 * drops its event listeners.
 */
#include "game/ui/UIMediator.h"

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/EventDispatcher.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/UIAdaptivePoivt.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIViewArea.h"

namespace Game {
namespace {
// The map is built on first use, so a class can be registered even from a static initialiser in
// another source file.
std::map<std::string, UIMediator::Factory, std::less<>>& ViewClasses() {
    static std::map<std::string, UIMediator::Factory, std::less<>> classes;
    return classes;
}
}  // namespace

// Registering a name again replaces its factory.
void UIMediator::RegisterViewClass(const std::string& className, Factory factory) { ViewClasses()[className] = factory; }

UIMediator::Factory UIMediator::FindViewClass(std::string_view className) {
    auto it = ViewClasses().find(className);
    return it == ViewClasses().end() ? nullptr : it->second;
}

// Opening a view that is already open does not run OnRegister again, so its handlers are not added
// twice.
void UIMediator::OnOpen() {
    if (!IsOpened) OnRegister();
    IsOpened = true;
}

void UIMediator::OnClose() {
    if (IsOpened) OnUnRegister();
    IsOpened = false;
}

void UIMediator::ToOpenMenu() {
    // The object is switched on first, so OnRegister already runs on an active view. ToCloseMenu
    // likewise switches it off before OnUnRegister runs.
    if (Engine::GameObject* view = ViewComponent()) view->SetActive(true);
    OnOpen();
}

void UIMediator::ToCloseMenu() {
    Engine::GameObject* view = ViewComponent();
    if (!IsAlive() || !view) return;
    view->SetActive(false);
    OnClose();
}

void UIMediator::OnDestroy() {
    // Even while quitting no handler of this view may outlive it: a later publish would
    // call into a destroyed view.
    struct Unsubscribe {
        // The destructor runs on both ways out of OnDestroy. In a normal destruction that is after
        // OnClose and UnRegister, so listeners that OnUnRegister left behind are removed too.
        const void* self;
        ~Unsubscribe() { EventDispatcher::Instance().RemoveListenersOf(self); }
    } unsubscribe{this};
    if (quitApplication) return;
    OnClose();
    MediatorMgr::Instance().UnRegister(MediatorName());
}

void UIMediator::OpenAgain() {
    if (Engine::GameObject* view = ViewComponent()) view->transform()->SetAsLastSibling();
    ToOpenMenu();
}

// Neither OnClose nor ToCloseMenu above calls this, so the close action runs only where it is
// asked for.
void UIMediator::PlayOnCloseAction() {
    if (onCloseEvent) onCloseEvent();
}

void UIMediator::Setup(Engine::GameObject* go) {
    UIName = go->Name();
    SetViewComponent(go);
    CollectElements(go);
    BindElement();
}

// Elements are keyed by bare name, and a later one replaces an earlier one: of two elements called
// "Icon", only the last in tree order can be found. Names that BindElement looks up must therefore
// be unique within the view.
void UIMediator::CollectElements(Engine::GameObject* element) {
    // Depth first from the view's own object, inactive elements included.
    allEleDic[element->Name()] = element;
    for (Engine::Transform* child : element->transform()->Children()) CollectElements(child->gameObject());
}

Engine::GameObject* UIMediator::FindElement(std::string_view key, Need need) const {
    auto it = allEleDic.find(key);
    Engine::GameObject* element = it == allEleDic.end() ? nullptr : it->second.Get();
    if (!element && need == Need::Required) {
        Engine::Log::Error(TypeName() + ": no element \"" + std::string(key) + "\" under " + WhereElementsAre() +
                           "; check the template's names");
    }
    return element;
}

std::string UIMediator::WhereElementsAre() const {
    if (!templatePath.empty()) return "the view's template " + templatePath;
    return "the view's object " + UIName;
}

void UIMediator::ReportMissingComponent(std::string_view key, const std::string& typeName) const {
    Engine::Log::Error(TypeName() + ": the element \"" + std::string(key) + "\" under " + WhereElementsAre() +
                       " has no " + typeName + "; check the template's components");
}

UIMediator* UIMediator::Attach(Engine::GameObject* go, const std::string& className, std::any tag,
                               std::function<void()> onCloseEvent, std::string templatePath) {
    if (!go) return nullptr;
    const Factory factory = FindViewClass(className);
    if (!factory) {
        Engine::Log::Error("UIMediator.Attach: view class " + className + " is not part of this build");
        return nullptr;
    }
    // A template's own adapter is left as it is. The sizing comes before the factory and Setup, so
    // BindElement already sees the view at its canvas size.
    if (!go->GetComponent<UIAdaptivePoivt>()) {
        auto* adapter = go->AddComponent<UIAdaptivePoivt>();
        adapter->followsViewArea = true;
        Engine::GameObject* root = UIManager::Instance()->root();
        adapter->AdaptiveToObject(root ? dynamic_cast<Engine::RectTransform*>(root->transform()) : nullptr);
        if (auto* area = root ? root->GetComponent<UIViewArea>() : nullptr) area->Refresh();
    }
    UIMediator* view = factory(*go);
    view->Tag = std::move(tag);
    view->onCloseEvent = std::move(onCloseEvent);
    view->templatePath = std::move(templatePath);
    // Setup runs BindElement, so the tag, close action and template path are set before it; a
    // missing element is then reported with its template. Registering comes last, so MediatorMgr
    // receives a view that is already bound.
    view->Setup(go);
    MediatorMgr::Instance().Register(className, view);
    return view;
}

// Returns false when there is no button or it cannot be pressed now. Otherwise Back does what a
// click on the button does.
bool UIMediator::OnBack() {
    Engine::Button* button = BackButton();
    if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
    button->Click();
    return true;
}

void UIMediator::SetBtnFunc(Engine::Button* btn, std::function<void()> ac, bool isClear) {
    if (!btn) return;  // the lookup that came back empty has said which element is missing
    // Without isClear the handlers add up, and one click runs each of them.
    if (isClear) btn->onClick.RemoveAllListeners();
    btn->onClick.AddListener(std::move(ac));
}

void UIMediator::SetBtnFunc(Engine::Button* btn, std::function<void(const std::any&)> ac, std::any obj, bool isClear) {
    // The closure owns obj, so every click passes the value given here.
    SetBtnFunc(btn, [ac = std::move(ac), obj = std::move(obj)] { ac(obj); }, isClear);
}

void UIMediator::SendEvent(std::string_view eName, const EventData& data) {
    EventDispatcher::Instance().InvokeTrigger(eName, data);
}

}  // namespace Game
