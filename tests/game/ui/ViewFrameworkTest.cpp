// The view framework: opening, reopening and closing views through UIManager, the order
// of the lifecycle hooks, the element table, the view registry and MediatorMgr, and the
// fixed log lines for unknown names and missing templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameApp.h"
#include "game/core/GameConfigs.h"
#include "game/ui/GameMenuMediator.h"
#include "game/ui/MediatorMgr.h"
#include "game/ui/UIAdaptivePoivt.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMediator.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"
#include "support/TempDir.h"

using namespace Engine;
using namespace Game;

namespace {

// One list shared by all ProbeViews. It outlives a test, so the fixture empties it, and tests
// empty it again just before the step whose hooks they compare.
std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A view that writes down every hook it goes through.
class ProbeView : public UIMediator {
public:
    // The entry is written before the base call, so hooks that the base runs from inside it come
    // later in the journal.
    void Setup(GameObject* go) override {
        Journal().push_back("Setup");
        UIMediator::Setup(go);
    }
    void BindElement() override {
        UIMediator::BindElement();
        // The suffix appears if MediatorMgr already knows the view at this moment. The first-open
        // test expects a plain "BindElement", which pins down that elements are bound before the
        // view is registered.
        Journal().push_back(std::string("BindElement") + (MediatorMgr::Instance().GetMediator("ProbeView") ? " registered" : ""));
        label = FindComponet<Text>("lblName");
    }
    void OnRegister() override {
        Journal().push_back("OnRegister");
        UIMediator::OnRegister();
    }
    void OnUnRegister() override {
        Journal().push_back("OnUnRegister");
        UIMediator::OnUnRegister();
    }
    void OnOpen() override {
        UIMediator::OnOpen();
        // The suffix records that the object is already active when the hook runs, so an OnOpen
        // that came too early would change the journal text and fail the comparison.
        Journal().push_back(std::string("OnOpen") + (ViewComponent()->ActiveSelf() ? " active" : ""));
    }
    void OnClose() override {
        UIMediator::OnClose();
        Journal().push_back("OnClose");
    }
    // Written before the base call, like Setup: the base is what goes on to OnRegister and OnOpen,
    // so their entries follow this one.
    void ToOpenMenu() override {
        Journal().push_back("ToOpenMenu");
        UIMediator::ToOpenMenu();
    }
    // Written before the base call, so the entry shows up even when the base finds no object to
    // close and runs no further hook.
    void ToCloseMenu() override {
        Journal().push_back("ToCloseMenu");
        UIMediator::ToCloseMenu();
    }
    // Filled in BindElement and left alone afterwards, so a test can tell whether a closed and
    // reopened view still has its elements.
    Ref<Text> label;
};
INKBLOOM_REGISTER_VIEW(ProbeView);

// A view without hooks of its own, for tests where a second view or a plain mediator component is
// enough.
class OtherView : public UIMediator {};
INKBLOOM_REGISTER_VIEW(OtherView);

// The oddities are what the tests need: lblName occurs twice, the second time under an inactive
// object; picEmpty has no Text; and 640x480 differs from the canvas, so a resize can be seen.
const char* ProbeTemplate = R"({
  "name": "ProbeView",
  "transform": {"type": "RectTransform", "sizeDelta": [640, 480]},
  "children": [
    {"name": "Panel", "transform": {"type": "RectTransform"}, "children": [
      {"name": "lblName", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "first"}]},
      {"name": "btnOk", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}
    ]},
    {"name": "Hidden", "active": false, "transform": {"type": "RectTransform"}, "children": [
      {"name": "lblName", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "second"}]}
    ]},
    {"name": "picEmpty", "transform": {"type": "RectTransform"}}
  ]
})";

// Brings its own UIAdaptivePoivt and an unusual size, so any resizing by the framework would show
// as a change from 123x45.
const char* AdaptedTemplate = R"({
  "name": "OtherView",
  "transform": {"type": "RectTransform", "sizeDelta": [123, 45]},
  "components": [{"type": "UIAdaptivePoivt"}]
})";

const char* MenuTemplate = R"({"name": "Panel_StartMenu", "transform": {"type": "RectTransform"}})";

const char* LoadingTemplate = R"({
  "name": "Canvas_Loading", "transform": {"type": "RectTransform"},
  "components": [{"type": "Canvas", "sortingOrder": 100}, {"type": "CanvasScaler"}]
})";

// Runs each test against a temporary resource root holding five small templates, with a fixed
// screen, a root canvas and a manager. LevelView and TipsView have no file here on purpose: the
// tests about missing templates rely on it.
class ViewFramework : public TestSupport::SceneFixture {
protected:
    ViewFramework() : savedRoot(Resources::Root()), savedWidth(Screen::width), savedHeight(Screen::height) {
        Write("Prefabs/UI/ProbeView.json", ProbeTemplate);
        Write("Prefabs/UI/OtherView.json", AdaptedTemplate);
        Write("Prefabs/UI/Panel_StartMenu.json", MenuTemplate);
        Write("Prefabs/UI/Canvas_Loading.json", LoadingTemplate);
        // The template exists but no row names it yet; the test that needs the row adds it.
        Write("Prefabs/UI/GhostView.json", R"({"name": "GhostView", "transform": {"type": "RectTransform"}})");
        Resources::SetRoot(dir.path());
        // Paths such as Prefabs/UI/Panel_StartMenu also exist in the shipped assets, so a cached
        // copy from another root must not be used here.
        Template::ClearCache();
        Screen::width = 720;
        Screen::height = 1280;
        Journal().clear();
        canvas = UIManager::CreateRootCanvas(scene);
        manager = UIManager::Instance();
        // These two rows come on top of the nine that the manager registers itself, which is why
        // the registry test expects 9 + 2 = 11.
        manager->AddType("ProbeView", "ProbeView");
        manager->AddType("OtherView", "OtherView");
    }
    ~ViewFramework() override {
        Template::ClearCache();
        Resources::SetRoot(savedRoot);
        Screen::width = savedWidth;
        Screen::height = savedHeight;
    }
    // The folders are made first because an ofstream does not create them. The stream is a
    // temporary, so the file is flushed and closed when the statement ends and can be read right
    // after the call.
    void Write(const std::string& path, const std::string& text) {
        const auto file = dir.path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Gives null both when nothing was opened and when the view is of another class, so callers
    // check the result before using it.
    ProbeView* OpenProbe() { return dynamic_cast<ProbeView*>(manager->OpenUI("ProbeView", "Prefabs/UI/")); }

    // Members are destroyed after the destructor's body, so the folder still exists while the
    // cache is emptied and the root is put back.
    TempDir dir{"inkbloom-views"};
    std::filesystem::path savedRoot;
    int savedWidth, savedHeight;
    GameObject* canvas = nullptr;
    UIManager* manager = nullptr;
};

TEST_F(ViewFramework, TheRegistryHoldsTheNineViewsInOrder) {
    // Pairs of view name and class name. They differ in the first row alone, where Panel_StartMenu
    // is served by GameMenuMediator.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Panel_StartMenu", "GameMenuMediator"}, {"LevelView", "LevelView"},     {"PlayView", "PlayView"},
        {"StartView", "StartView"},             {"ScoreView", "ScoreView"},     {"StarUpView", "StarUpView"},
        {"ShopView", "ShopView"},               {"GetGoldView", "GetGoldView"}, {"TurntableView", "TurntableView"},
    };
    const auto& rows = manager->RegisteredTypes();
    // std::equal reads nine rows from rows.begin() without knowing where they end, so the size
    // must be checked first and must stop the test.
    ASSERT_GE(rows.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rows.begin()));
    EXPECT_EQ(*manager->GetUIType("ScoreView"), "ScoreView");
    manager->RegisterType();  // runs once: nothing is added again
    EXPECT_EQ(manager->RegisteredTypes().size(), expected.size() + 2);
    TestSupport::LogCatcher log;
    // Declared before the call that provokes it: a line is compared with the declarations at the
    // moment it is logged, and one that matches none fails the test.
    TestSupport::ExpectErrorLines("UIManager: no view is registered as Nope", 1);
    EXPECT_EQ(manager->GetUIType("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("no view is registered as Nope"));
}

TEST_F(ViewFramework, TheRootIsTheCanvasWithGameAppsReferenceResolution) {
    EXPECT_EQ(manager->root(), canvas);
    EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->referenceResolution, GameApp::referenceResolution());
}

TEST_F(ViewFramework, ACanvasMadeAfterTheRegistryIsStillFound) {
    // A second scene, made active, keeps the fixture's canvas out of the search, so the new
    // manager really starts without one.
    Scene other;
    Scene::SetActive(&other);
    UIManager::SetInstance(nullptr);
    UIManager* early = UIManager::Instance();
    // Finding no canvas must not be remembered as the answer, since the same manager is asked
    // again below.
    EXPECT_EQ(early->root(), nullptr);
    GameApp::AdaptScreen(1080, 2400);
    GameObject* late = UIManager::CreateRootCanvas(other);
    // Spoils the value after the canvas was made. If the comparison below holds, it was the call
    // to root() that set the resolution, not CreateRootCanvas.
    late->GetComponent<CanvasScaler>()->referenceResolution = {1, 1};
    EXPECT_EQ(early->root(), late);
    EXPECT_EQ(late->GetComponent<CanvasScaler>()->referenceResolution, GameApp::referenceResolution());
    // The manager has found a canvas in the local scene, which ends with this test, so the manager
    // is dropped and the fixture's scene made active again before that.
    UIManager::SetInstance(nullptr);
    Scene::SetActive(&scene);
}

TEST_F(ViewFramework, FirstOpenRunsEveryStepInOrder) {
    ProbeView* view = OpenProbe();
    ASSERT_NE(view, nullptr);
    // Elements are bound before the menu opens, and the view is registered and its object active
    // by the time OnOpen runs.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Setup", "BindElement", "ToOpenMenu", "OnRegister", "OnOpen active"}));
    GameObject* go = view->ViewComponent();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go, view->gameObject());
    EXPECT_EQ(go->Name(), "ProbeView");
    EXPECT_EQ(view->UIName, "ProbeView");
    EXPECT_EQ(view->MediatorName(), "ProbeView");
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("ProbeView"), view);
    EXPECT_EQ(go->transform()->Parent(), canvas->transform());
    EXPECT_EQ(go->transform()->LocalScale(), Vector3(1, 1, 1));
    EXPECT_EQ(go->transform()->LocalPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_TRUE(view->IsOpened);
    // The last sibling lies on top of the others, so a view that was just opened covers the rest.
    EXPECT_EQ(go->transform()->GetSiblingIndex(), canvas->transform()->ChildCount() - 1);
}

TEST_F(ViewFramework, ReopeningAnOpenViewReusesItWithoutRegisteringAgain) {
    ProbeView* view = OpenProbe();
    // The canvas now has ProbeView at index 0 and OtherView at index 1, so reopening ProbeView
    // must move it to index 1.
    manager->OpenUI("OtherView", "Prefabs/UI/");  // now on top
    Journal().clear();
    int closes = 0;
    // The tag is passed as std::string because any_cast needs the exact type; a bare literal would
    // be stored as const char* and the cast below would throw.
    UIMediator* again = manager->OpenUI("ProbeView", "Prefabs/UI/", std::string("tag"), [&closes] { ++closes; });
    EXPECT_EQ(again, view);
    // Setup, BindElement and OnRegister are absent because the view exists and is still
    // registered, yet OnOpen runs for each opening.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ToOpenMenu", "OnOpen active"}));
    EXPECT_EQ(scene.FindObjectsOfType<ProbeView>().size(), 1u);
    EXPECT_EQ(view->transform()->GetSiblingIndex(), canvas->transform()->ChildCount() - 1);
    EXPECT_EQ(std::any_cast<std::string>(view->Tag), "tag");
    // The callback given on reopening belongs to the view that was already there and runs once
    // when the close action is played.
    view->PlayOnCloseAction();
    EXPECT_EQ(closes, 1);
}

TEST_F(ViewFramework, ClosingTwiceUnregistersOnceAndReopeningRegistersAgain) {
    ProbeView* view = OpenProbe();
    Journal().clear();
    manager->CloseUI("ProbeView");
    // The view is unregistered before OnClose runs. Its object is then inactive but still exists,
    // which is what makes reopening cheap.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ToCloseMenu", "OnUnRegister", "OnClose"}));
    EXPECT_FALSE(view->ViewComponent()->ActiveSelf());
    EXPECT_FALSE(view->IsOpened);

    Journal().clear();
    // Without this the object would be inactive before the second close, and the check that the
    // close deactivates it would prove nothing.
    view->ViewComponent()->SetActive(true);
    manager->CloseUI("ProbeView");  // already closed: deactivated again, no second OnUnRegister
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ToCloseMenu", "OnClose"}));
    EXPECT_FALSE(view->ViewComponent()->ActiveSelf());

    Journal().clear();
    EXPECT_EQ(OpenProbe(), view);
    // Setup and BindElement do not run again, but OnRegister does, since closing had unregistered
    // the view.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ToOpenMenu", "OnRegister", "OnOpen active"}));
    // The closed view kept its elements.
    ASSERT_TRUE(view->label);
}

TEST_F(ViewFramework, TheElementTableKeepsTheLastOfEachNameInTheDepthFirstWalk) {
    ProbeView* view = OpenProbe();
    ASSERT_TRUE(view->label);
    // The walk meets Panel, its lblName "first", btnOk, Hidden, its lblName "second", then
    // picEmpty. The later entry replaces the earlier one, and being under an inactive object does
    // not keep an element out.
    EXPECT_EQ(view->label->text(), "second");  // the one under "Hidden", visited after "Panel"
    EXPECT_EQ(view->FindComponet<Text>("lblName"), view->label.Get());
    EXPECT_NE(view->FindComponet<Button>("btnOk"), nullptr);
    // The view's own object is part of the table, under its own name.
    EXPECT_EQ(view->FindElement("ProbeView"), view->gameObject());
    EXPECT_NE(view->FindComponet<RectTransform>("Hidden"), nullptr);
}

// A renamed element must not fail in silence: the lookup names the view, the element and
// the template to look at. An element the view can do without is looked up quietly.
TEST_F(ViewFramework, ALookupThatFindsNothingNamesTheViewTheElementAndTheTemplate) {
    ProbeView* view = OpenProbe();
    const std::string noButton =
        "ProbeView: no element \"btnHint\" under the view's template Prefabs/UI/ProbeView; check the template's names";
    const std::string noText =
        "ProbeView: the element \"picEmpty\" under the view's template Prefabs/UI/ProbeView has no Text; check the "
        "template's components";
    {
        TestSupport::LogCatcher log;
        // The guard accepts any number of matching lines from one upwards; the exact number and
        // order are checked through log.Lines(). Both texts must have matched by the time the
        // block ends.
        TestSupport::ExpectedErrors expected{noButton, noText};
        EXPECT_EQ(view->FindComponet<Button>("btnHint"), nullptr);
        EXPECT_EQ(view->FindElement("btnHint"), nullptr);
        EXPECT_EQ(view->FindComponet<Text>("picEmpty"), nullptr);  // the element exists, the component not
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{noButton, noButton, noText}));
    }
    // The guard above is gone, so an error line from here on would also fail the test as
    // undeclared.
    TestSupport::LogCatcher quiet;
    EXPECT_EQ(view->FindComponet<Button>("btnHint", UIMediator::Need::Optional), nullptr);
    EXPECT_EQ(view->FindElement("btnHint", UIMediator::Need::Optional), nullptr);
    EXPECT_EQ(view->FindComponet<Text>("picEmpty", UIMediator::Need::Optional), nullptr);
    UIMediator::SetBtnFunc(nullptr, [] {});  // the lookup has spoken; wiring nothing adds nothing
    // The message is built on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(quiet.Lines().empty()) << quiet.Lines().front();
}

// A view put on an object of its own (no template) says which object it searched.
TEST_F(ViewFramework, ALookupOnAViewWithoutATemplateNamesTheViewsObject) {
    GameObject* go = Template::Instantiate("Prefabs/UI/OtherView", canvas->transform());
    ASSERT_NE(go, nullptr);
    // The new name differs from both the template and the class, so the expected message can have
    // taken it from nowhere but the object.
    go->SetName("LooseView");
    // Attaching directly bypasses UIManager, so the view has no template path to report and falls
    // back to naming its object.
    UIMediator* view = UIMediator::Attach(go, "OtherView", {}, nullptr);
    ASSERT_NE(view, nullptr);
    TestSupport::ExpectErrorLines(
        "OtherView: no element \"lblTitle\" under the view's object LooseView; check the template's names", 1);
    EXPECT_EQ(view->FindComponet<Text>("lblTitle"), nullptr);
}

TEST_F(ViewFramework, ANewViewIsSizedToTheCanvasAnAdaptedOneIsLeftAlone) {
    // The two shapes differ, about 1.78 and 2.22 high for 1 wide, so a size fixed for one of them
    // would fail in the other round.
    for (auto [w, h] : {std::pair{720, 1280}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Screen::width = w;
        Screen::height = h;
        // A view left from the previous round would be reused with its old size. ShutDown removes
        // it and the frame step completes the destruction, so OpenProbe builds a new one.
        MediatorMgr::Instance().ShutDown();
        StepFrames(1);
        ProbeView* view = OpenProbe();
        ASSERT_NE(view, nullptr);
        auto* rt = dynamic_cast<RectTransform*>(view->transform());
        auto* canvasRect = dynamic_cast<RectTransform*>(canvas->transform());
        // The template asks for 640x480, so equality with the canvas shows that opening resized
        // the view.
        EXPECT_EQ(rt->SizeDelta(), canvasRect->SizeDelta());
        EXPECT_EQ(rt->Size(), canvasRect->Size());
        EXPECT_EQ(rt->WorldBounds(), canvasRect->WorldBounds());
        // The template has no such component; opening the view added it.
        ASSERT_NE(view->GetComponent<UIAdaptivePoivt>(), nullptr);
    }
    UIMediator* adapted = manager->OpenUI("OtherView", "Prefabs/UI/");
    ASSERT_NE(adapted, nullptr);
    // A template that brings its own component gets no second one, and its size stays as written.
    EXPECT_EQ(adapted->gameObject()->GetComponents<UIAdaptivePoivt>().size(), 1u);
    EXPECT_EQ(dynamic_cast<RectTransform*>(adapted->transform())->SizeDelta(), Vector2(123, 45));
}

TEST_F(ViewFramework, ASecondRegistrationUnderATakenIdIsIgnored) {
    GameObject* a = GameObject::Create("a", nullptr, std::make_unique<RectTransform>());
    GameObject* b = GameObject::Create("b", nullptr, std::make_unique<RectTransform>());
    // Added straight to an object instead of being opened, so neither mediator has an id until
    // Register gives it one.
    auto* first = a->AddComponent<OtherView>();
    auto* second = b->AddComponent<OtherView>();
    MediatorMgr::Instance().Register("Shared", first);
    MediatorMgr::Instance().Register("Shared", second);
    MediatorMgr::Instance().Register("", second);
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("Shared"), first);
    EXPECT_EQ(first->MediatorName(), "Shared");
    // Both the taken id and the empty id were refused, and a refused call leaves the mediator's
    // name untouched.
    EXPECT_EQ(second->MediatorName(), "");
    EXPECT_EQ(MediatorMgr::Instance().Count(), 1u);
}

TEST_F(ViewFramework, TheStartMenuPanelIsAGameMenuMediatorRegisteredUnderItsClassName) {
    UIMediator* view = manager->OpenUI("Panel_StartMenu", "Prefabs/UI/");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<GameMenuMediator*>(view), nullptr);
    // The id in MediatorMgr is the class name, while UIName keeps the name the view was opened by.
    // Looking the mediator up by its view name therefore finds nothing.
    EXPECT_EQ(view->MediatorName(), "GameMenuMediator");
    EXPECT_EQ(view->UIName, "Panel_StartMenu");
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("GameMenuMediator"), view);
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("Panel_StartMenu"), nullptr);
    EXPECT_EQ(MediatorMgr::Instance().GetMediator<GameMenuMediator>("GameMenuMediator"), view);
}

TEST_F(ViewFramework, UnknownNamesAndMissingTemplatesAreLoggedAndMissingOnesRemembered) {
    TestSupport::LogCatcher log;
    // Exactly one line although LevelView is opened three times below: the failed load is
    // remembered and not repeated.
    TestSupport::ExpectErrorLines("Template not found: Prefabs/UI/LevelView", 1);
    TestSupport::ExpectErrorLine("Template not found: Prefabs/UI/TipsView");  // this root has no tips bubble
    EXPECT_EQ(manager->OpenUI("NoSuchView", "Prefabs/UI/"), nullptr);
    // A name without a row stops before any template is loaded, so it has a log line of its own.
    EXPECT_EQ(log.Count("not exist ! : NoSuchView"), 1);

    EXPECT_EQ(manager->OpenUI("LevelView", "Prefabs/UI/"), nullptr);  // registered, no template here
    EXPECT_EQ(manager->OpenUI("LevelView", "Prefabs/UI/"), nullptr);
    EXPECT_EQ(log.Count("Not exist obj : Prefabs/UI/LevelView"), 2);
    EXPECT_EQ(log.Count("Template not found: Prefabs/UI/LevelView"), 1);  // loaded only once
    // The player is told each time (the bubble's text, logged where it cannot show).
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [](const std::string& line) { return line.find(GameConfigs::Tips_ViewNotOpened) != std::string::npos; }),
              2);
    // A reference to the manager's own table, so the ProbeView check further down sees what is
    // loaded after this point.
    const auto& cache = manager->LoadedTemplates();
    // The key must be present with a null value: that is how a missing template is told from one
    // not yet asked for. The check comes first because at() throws on an absent key.
    ASSERT_EQ(cache.count("Prefabs/UI/LevelView"), 1u);
    EXPECT_EQ(cache.at("Prefabs/UI/LevelView"), nullptr);

    // Written later, it stays missing: the result is remembered.
    Write("Prefabs/UI/LevelView.json", R"({"name": "LevelView", "transform": {"type": "RectTransform"}})");
    EXPECT_EQ(manager->OpenUI("LevelView", "Prefabs/UI/"), nullptr);
    EXPECT_EQ(log.Count("Not exist obj : Prefabs/UI/LevelView"), 3);

    // A template is loaded once for all openings.
    OpenProbe();
    manager->CloseUI("ProbeView");
    OpenProbe();
    EXPECT_EQ(cache.count("Prefabs/UI/ProbeView"), 1u);
    // ProbeView was opened twice but is one object, and the failed openings left nothing under the
    // canvas.
    EXPECT_EQ(canvas->transform()->ChildCount(), 1);
}

TEST_F(ViewFramework, AViewClassOutsideTheBuildOpensNothingAndLeavesNothing) {
    // The template for this row exists, so the opening gets as far as attaching the class and
    // fails there, when the view's object has already been made.
    manager->AddType("GhostView", "GhostViewClass");  // a row whose class nobody wrote
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("UIMediator.Attach: view class GhostViewClass is not part of this build", 1);
    TestSupport::ExpectErrorLine("Template not found: Prefabs/UI/TipsView");  // this root has no tips bubble
    const int before = canvas->transform()->ChildCount();
    EXPECT_EQ(manager->OpenUI("GhostView", "Prefabs/UI/"), nullptr);
    EXPECT_TRUE(log.Contains("view class GhostViewClass is not part of this build"));
    EXPECT_TRUE(log.Contains(GameConfigs::Tips_ViewNotOpened)) << "the player is told";
    // No frame is stepped in between, so the object made for the failed view must be off the
    // canvas as soon as OpenUI returns.
    EXPECT_EQ(canvas->transform()->ChildCount(), before);
}

TEST_F(ViewFramework, CloseAllClosesEveryViewAndShutDownDestroysThem) {
    ProbeView* probe = OpenProbe();
    UIMediator* other = manager->OpenUI("OtherView", "Prefabs/UI/");
    manager->CloseAll();
    EXPECT_FALSE(probe->IsOpened);
    EXPECT_FALSE(other->ViewComponent()->ActiveSelf());
    // The Ref turns false once the object is destroyed, whereas the raw probe pointer would dangle
    // and must not be used after ShutDown.
    Ref<GameObject> probeObject(probe->gameObject());
    MediatorMgr::Instance().ShutDown();
    // The objects are gone after the next frame at the latest, so one is stepped before looking.
    StepFrames(1);
    EXPECT_FALSE(probeObject);
    EXPECT_EQ(MediatorMgr::Instance().Count(), 0u);
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("ProbeView"), nullptr);
}

TEST_F(ViewFramework, ADestroyedViewClosesAndUnregistersUnlessTheGameIsQuitting) {
    ProbeView* view = OpenProbe();
    Journal().clear();
    DestroyImmediate(view->gameObject());
    // ToCloseMenu is missing because nobody asked the view to close; the destruction itself runs
    // the two closing hooks.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"OnUnRegister", "OnClose"}));
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("ProbeView"), nullptr);
    EXPECT_EQ(MediatorMgr::Instance().Count(), 0u);

    ProbeView* again = OpenProbe();
    ASSERT_NE(again, nullptr);
    Journal().clear();
    // Marks the view as quitting, after which its destruction runs no hooks and does not touch the
    // registry.
    scene.BroadcastApplicationQuit();
    EXPECT_TRUE(again->quitApplication);
    DestroyImmediate(again->gameObject());
    EXPECT_TRUE(Journal().empty());
    // The entry is still counted since nothing unregistered it, but a lookup yields null instead
    // of a pointer to the destroyed view.
    EXPECT_EQ(MediatorMgr::Instance().Count(), 1u);  // left as it was
    EXPECT_EQ(MediatorMgr::Instance().GetMediator("ProbeView"), nullptr);
}

TEST_F(ViewFramework, ClosingAViewWhoseObjectIsGoneDoesNothing) {
    ProbeView* view = OpenProbe();
    // Takes the object away from the view without destroying it, so ToCloseMenu has nothing to
    // deactivate and returns before OnUnRegister and OnClose, leaving IsOpened true.
    view->SetViewComponent(nullptr);
    Journal().clear();
    view->ToCloseMenu();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ToCloseMenu"}));
    EXPECT_TRUE(view->IsOpened);
}

TEST_F(ViewFramework, ButtonActionsAndEvents) {
    GameObject* go = GameObject::Create("btn", nullptr, std::make_unique<RectTransform>());
    auto* button = go->AddComponent<Button>();
    int first = 0, second = 0;
    std::string received;
    UIMediator::SetBtnFunc(button, [&] { ++first; });
    UIMediator::SetBtnFunc(button, [&] { ++second; });  // clears the first
    button->Click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // With false the earlier action stays, so the next click runs both: first goes from 0 to 1 and
    // second from 1 to 2.
    UIMediator::SetBtnFunc(button, [&] { ++first; }, false);  // kept beside
    button->Click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // This form hands the given object to the action on each click. It clears by default as well,
    // so the two actions from before are gone and one listener remains.
    UIMediator::SetBtnFunc(button, [&](const std::any& obj) { received = std::any_cast<std::string>(obj); }, std::string("level 7"));
    button->Click();
    EXPECT_EQ(received, "level 7");
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
    UIMediator::SetBtnFunc(nullptr, [] {});  // no button: nothing happens

    int heard = 0;
    // The handler writes to a local variable, so it has to be removed from the shared dispatcher
    // before the test ends.
    EventDispatcher::Instance().AddListenerTrigger("Event_ViewTest", EventHandler(this, "probe", [&](const EventData& d) { heard = d.Get<int>(); }));
    UIMediator::SendEvent("Event_ViewTest", 42);
    // The value is there right after SendEvent, without a frame step: listeners run inside the
    // call.
    EXPECT_EQ(heard, 42);
    EventDispatcher::Instance().RemoveListenerTriggerAll("Event_ViewTest");
}

TEST_F(ViewFramework, TheLoadingOverlayIsMadeOnceAndSurvivesSceneChanges) {
    UIManager::ShowLoading();
    GameObject* overlay = UIManager::LoadingOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->ActiveSelf());
    EXPECT_TRUE(overlay->SurvivesSceneChange());
    UIManager::HideLoading();
    EXPECT_FALSE(overlay->ActiveSelf());
    UIManager::ShowLoading();
    // Hiding deactivates the overlay and keeps it, so showing it again must return the same
    // object.
    EXPECT_EQ(UIManager::LoadingOverlay(), overlay);
    EXPECT_TRUE(overlay->ActiveSelf());
    // Unloads the scene's objects, and the frame step lets the destruction finish. The overlay
    // stays because it is marked to survive a scene change.
    scene.UnloadAll();
    StepFrames(1);
    EXPECT_EQ(UIManager::LoadingOverlay(), overlay);
}

}  // namespace
