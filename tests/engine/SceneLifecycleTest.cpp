/*
 * Checks when a scene calls its components' hooks, and what remains when objects are switched off,
 * moved or destroyed, sometimes from inside a running Update. Recorder components append one line
 * per hook to a shared journal, scene.Step advances a frame, and Take drains the journal so that a
 * comparison covers just the calls since the last drain. Tests therefore often call Take before
 * the part they check, to drop the lines of their own setup. Meddler runs a callback in its Update
 * to alter the scene mid-frame. The last two tests build scenes of their own to check scene ids
 * and transform arithmetic.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "support/ErrorLines.h"
#include "support/SceneFixture.h"

using namespace Engine;

namespace {

// Shared by every Recorder in whatever scene, so the order of lines is the order of calls across
// objects. It outlives a single test, which is why the fixture empties it.
std::vector<std::string> journal;

// Writes every hook it receives to the journal as "<tag>.<Hook>".
class Recorder : public Component {
public:
    // AddComponent passes its arguments on to this constructor, so a test with several recorders
    // gives each its own tag to tell their lines apart.
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { journal.push_back(tag + ".Awake"); }
    void OnEnable() override { journal.push_back(tag + ".OnEnable"); }
    void Start() override { journal.push_back(tag + ".Start"); }
    void Update() override { journal.push_back(tag + ".Update"); }
    void LateUpdate() override { journal.push_back(tag + ".LateUpdate"); }
    void FixedUpdate() override { journal.push_back(tag + ".FixedUpdate"); }
    void OnDisable() override { journal.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(tag + ".OnDestroy"); }
};

class SceneLifecycle : public TestSupport::SceneFixture {
protected:
    // Runs after the base fixture is built and before the test body, so lines left by an earlier
    // test, or written while its fixture was torn down, don't reach the first Take.
    SceneLifecycle() { journal.clear(); }
};

// Returns the lines so far and leaves the journal empty in one move. Comparing Take() with a full
// list therefore also proves that no other hook ran since the previous call.
std::vector<std::string> Take() { return std::exchange(journal, {}); }

TEST_F(SceneLifecycle, HooksRunInOrderOverAnObjectsLife) {
    GameObject* go = GameObject::Create("thing");
    go->AddComponent<Recorder>();
    // On an active object Awake and OnEnable run inside AddComponent itself; Start waits for the
    // first Step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));

    scene.Step(0.02f);  // exactly one fixed step is due
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));

    // No Step lies between these calls and the check, so SetActive must run its hooks before it
    // returns.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));  // no second Awake or Start

    Destroy(go);
    EXPECT_TRUE(go->IsAlive()) << "Destroy waits for the end of the frame";
    // The object still gets its Update and LateUpdate in this frame and is torn down after them.
    // At 0.001 s no fixed step is due, so FixedUpdate is missing from the list.
    scene.Step(0.001f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(SceneLifecycle, FixedStepCatchesUpOnLongFramesWithinTheLimit) {
    GameObject::Create("a")->AddComponent<Recorder>();
    Take();
    // Counts without draining the journal, so a Take is needed after each check or the next count
    // would include the earlier steps.
    auto fixedCount = [] {
        return std::count(journal.begin(), journal.end(), std::string("r.FixedUpdate"));
    };
    scene.Step(0.05f);  // 2.5 steps: two now, the half carries over
    EXPECT_EQ(fixedCount(), 2);
    Take();
    scene.Step(0.01f);  // 0.5 + 0.5 = one more
    EXPECT_EQ(fixedCount(), 1);
    Take();
    scene.Step(5.0f);  // a stall: clamped to maximumDeltaTime (1/3 s) -> 16 steps, not 250
    EXPECT_EQ(fixedCount(), 16);
    Take();
    // Of the clamped 0.3333 s, 16 steps of 0.02 s use 0.32 s. Even with the 0.0133 s left over,
    // this frame reaches just 0.0143 s, below one step. A count above 0 would mean that the time
    // cut off by the clamp was being caught up later.
    scene.Step(0.001f);
    EXPECT_EQ(fixedCount(), 0);
}

TEST_F(SceneLifecycle, InactiveObjectDefersAwakeUntilFirstActivation) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    // The child's own flag stays on; it is inactive only through its parent. That alone is enough
    // to hold back Awake when the component is added.
    GameObject* child = GameObject::Create("child", parent->transform());
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());

    scene.Step(0.001f);
    EXPECT_TRUE(Take().empty()) << "nothing runs on an inactive hierarchy";

    // The held-back Awake runs inside this call, ahead of OnEnable, without waiting for a Step.
    parent->SetActive(true);
    EXPECT_TRUE(child->ActiveInHierarchy());
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(SceneLifecycle, ActivationPropagatesButRespectsChildOwnFlag) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform());
    GameObject* b = GameObject::Create("b", a->transform());
    a->AddComponent<Recorder>("a");
    b->AddComponent<Recorder>("b");
    Take();

    b->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnDisable"}));
    root->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));  // b was already off
    // Only a comes back. b's own flag is still off from its own SetActive(false), and switching an
    // ancestor on doesn't override it.
    root->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable"}));
    EXPECT_FALSE(b->ActiveInHierarchy());

    // Moving an object under an inactive parent switches it off.
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    // The move itself must re-evaluate the active state, since SetActive isn't called on a. b
    // moves along but was off already, so it adds no line.
    a->transform()->SetParent(off->transform());
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
}

TEST_F(SceneLifecycle, DisabledComponentGetsNoUpdatesButKeepsObjectActive) {
    GameObject* go = GameObject::Create("x");
    auto* r = go->AddComponent<Recorder>();
    // Uses up the first frame's Start, so that the checks below see only what SetEnabled causes.
    scene.Step(0.001f);
    Take();
    r->SetEnabled(false);
    scene.Step(0.001f);
    // Covers both the SetEnabled call and the frame after it: OnDisable runs once, and no Update
    // or LateUpdate follows.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable"}));
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable"}));
}

// Changes the scene from inside its own Update.
class Meddler : public Component {
public:
    std::function<void(Meddler&)> onUpdate;
    int updates = 0;
    void Update() override {
        // Counted before the callback runs, so a callback sees 1 in the component's first frame
        // and can use that to act only once.
        ++updates;
        if (onUpdate) onUpdate(*this);
    }
};

TEST_F(SceneLifecycle, DestroyingOthersDuringUpdateSkipsThemSafely) {
    GameObject* first = GameObject::Create("first");
    GameObject* second = GameObject::Create("second");
    auto* killer = first->AddComponent<Meddler>();
    auto* victim = second->AddComponent<Meddler>();
    // The raw victim pointer must not be read once the step has destroyed its object; the Ref can
    // still be asked and then reads empty.
    Ref<Meddler> victimRef(victim);
    // The callback runs again in the second step, when its target is already gone. Capturing a Ref
    // instead of the raw pointer keeps it from passing on a stale address.
    killer->onUpdate = [target = Ref<GameObject>(second)](Meddler&) { DestroyImmediate(target.Get()); };
    scene.Step(0.001f);
    EXPECT_FALSE(victimRef) << "a destroyed component reads empty";
    EXPECT_FALSE(scene.Find("second"));
    scene.Step(0.001f);
    EXPECT_EQ(killer->updates, 2);
}

TEST_F(SceneLifecycle, ObjectsCreatedDuringUpdateStartNextFrame) {
    GameObject* spawner = GameObject::Create("spawner");
    auto* m = spawner->AddComponent<Meddler>();
    m->onUpdate = [](Meddler& self) {
        // Without the check for the first update, the second step would spawn another recorder and
        // its Awake and OnEnable would spoil the last comparison.
        if (self.updates == 1) GameObject::Create("spawned")->AddComponent<Recorder>("s");
    };
    scene.Step(0.001f);
    // Meddler writes nothing to the journal, so these lines are the spawned object's alone. It
    // wakes during the frame that creates it, but its Start and first Update come with the next
    // step.
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
    scene.Step(0.001f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.Start", "s.Update", "s.LateUpdate"}));
}

TEST_F(SceneLifecycle, SelfDestructionAndDeactivationInsideUpdate) {
    GameObject* a = GameObject::Create("a");
    auto* m = a->AddComponent<Meddler>();
    m->onUpdate = [](Meddler& self) { DestroyImmediate(self.gameObject()); };
    GameObject* b = GameObject::Create("b");
    auto* m2 = b->AddComponent<Meddler>();
    m2->onUpdate = [](Meddler& self) { self.gameObject()->SetActive(false); };
    // A bystander: it must get its complete frame although one object destroys itself and another
    // switches itself off during the same update pass.
    GameObject::Create("c")->AddComponent<Recorder>("c");
    Take();
    scene.Step(0.001f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Start", "c.Update", "c.LateUpdate"}));
    // b and c remain. An inactive object still counts; only the destroyed a is gone.
    EXPECT_EQ(scene.ObjectCount(), 2u);
    EXPECT_FALSE(b->ActiveSelf());
}

TEST_F(SceneLifecycle, DestroyTakesChildrenAndReportsEachOnce) {
    GameObject* root = GameObject::Create("root");
    root->AddComponent<Recorder>("p");
    GameObject* child = GameObject::Create("child", root->transform());
    child->AddComponent<Recorder>("c");
    Ref<GameObject> childRef(child);
    Take();
    Destroy(root);
    Destroy(root);  // twice is harmless
    scene.Step(0.001f);
    auto lines = Take();
    // Counts single lines instead of comparing the whole list, so the test doesn't fix whether
    // parent or child is reported first.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("p.OnDestroy")), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("c.OnDestroy")), 1);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneLifecycle, DelayedDestroyWaitsForGameTime) {
    GameObject* go = GameObject::Create("fx");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    StepFrames(29);  // 0.483 s
    EXPECT_TRUE(ref);
    // Frames last 1/60 s, so 31 of them make 0.517 s. Frame 30 lands right on 0.5 s, where
    // rounding could decide either way, so the test checks one frame past it.
    StepFrames(2);
    EXPECT_FALSE(ref);
}

TEST_F(SceneLifecycle, SceneChangeKeepsOnlySurvivors) {
    GameObject* keep = GameObject::Create("keep");
    keep->SetSurvivesSceneChange(true);
    // The child has no survival flag of its own; it is kept because its parent is.
    GameObject* keptChild = GameObject::Create("keptChild", keep->transform());
    GameObject* gone = GameObject::Create("gone");
    Ref<GameObject> keptChildRef(keptChild), goneRef(gone);
    scene.UnloadAll();
    EXPECT_TRUE(keptChildRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(scene.Find("keep"), keep);
}

TEST_F(SceneLifecycle, QueriesByNameTagTypeAndChildPath) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    GameObject* button = GameObject::Create("btnStart", panel->transform());
    button->SetTag("PromptLine");
    auto* rec = button->AddComponent<Recorder>();
    // Same name as the button, but inactive and at the root. The plain lookups below must pass it
    // over, and only the type query called with true counts it.
    GameObject* hidden = GameObject::Create("btnStart");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>();

    EXPECT_EQ(scene.Find("btnStart"), button);
    EXPECT_EQ(scene.Find("Canvas/Panel/btnStart"), button);
    // A path must name every level: Panel is left out here, so nothing matches. FindDeep, by
    // contrast, takes a bare name and searches below the direct children.
    EXPECT_EQ(scene.Find("Canvas/btnStart"), nullptr);
    EXPECT_EQ(canvas->transform()->Find("Panel/btnStart"), button->transform());
    EXPECT_EQ(canvas->transform()->FindDeep("btnStart"), button->transform());
    EXPECT_EQ(scene.FindWithTag("PromptLine"), button);
    EXPECT_EQ(scene.FindGameObjectsWithTag("PromptLine").size(), 1u);
    EXPECT_EQ(scene.FindObjectOfType<Recorder>(), rec);
    EXPECT_EQ(scene.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(scene.FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(), rec);
    // The search upwards begins at the object itself, so the button's own transform is found
    // before Panel's.
    EXPECT_EQ(button->GetComponentInParent<Transform>(), button->transform());
}

TEST_F(SceneLifecycle, ThrowingHookIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Update on 'bad' failed: boom", 1);
    GameObject::Create("bad")->AddComponent<Thrower>();
    GameObject::Create("good")->AddComponent<Recorder>("g");
    Take();
    // The exception must not leave Step. It becomes a log line with the hook, the object's name
    // and the exception's text, and the other object still gets its whole frame.
    scene.Step(0.001f);
    EXPECT_TRUE(log.Contains("Update on 'bad' failed: boom"));
    EXPECT_EQ(Take(), (std::vector<std::string>{"g.Start", "g.Update", "g.LateUpdate"}));
}

// Ids name scenes, not places: a slot freed by a destroyed scene is reused with the next
// generation, and the old id then names nothing.
TEST(SceneId, ADestroyedScenesIdNamesNoLaterScene) {
    auto a = std::make_unique<Scene>();
    auto b = std::make_unique<Scene>();
    const SceneId idA = a->Id();
    EXPECT_NE(idA.generation, 0u);
    EXPECT_NE(idA, b->Id());
    EXPECT_EQ(Scene::FromId(idA), a.get());
    EXPECT_EQ(Scene::FromId(b->Id()), b.get());
    // A default-made id names no scene, so it can stand for "none".
    EXPECT_EQ(Scene::FromId(SceneId{}), nullptr);

    a.reset();
    EXPECT_EQ(Scene::FromId(idA), nullptr);
    // b still holds its slot, so the one a gave up is free for c. Only the generation now
    // separates the two ids: with idA as slot s, generation g, c gets slot s, generation g + 1.
    auto c = std::make_unique<Scene>();
    EXPECT_EQ(c->Id().slot, idA.slot) << "the free slot is reused";
    EXPECT_EQ(c->Id().generation, idA.generation + 1);
    EXPECT_EQ(Scene::FromId(idA), nullptr);
    EXPECT_EQ(Scene::FromId(c->Id()), c.get());
}

TEST(Transform, WorldAndLocalRoundTripThroughParents) {
    Scene scene;
    GameObject* parent = scene.CreateGameObject("p");
    parent->transform()->SetLocalPosition({2, 1, 0});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    parent->transform()->SetLocalScale({2, 2, 1});
    GameObject* child = scene.CreateGameObject("c", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // Scale first, then turn, then shift: (1,0,0) doubles to (2,0,0), turns by 90 degrees to
    // (0,2,0), and the parent's (2,1,0) makes it (2,3,0).
    const Vector3 p = child->transform()->Position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    EXPECT_NEAR(child->transform()->Rotation2D(), 90, 1e-5);

    // A world position has to be taken back through the parent: the offset (-2,-1) turned by -90
    // degrees is (-1,2), and halved it is the local (-0.5,1).
    child->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(child->transform()->Position().x, 0, 1e-5);
    EXPECT_NEAR(child->transform()->Position().y, 0, 1e-5);

    // Re-parenting to the root keeps the world place.
    child->transform()->SetPosition({5, 6, 0});
    child->transform()->SetParent(nullptr);
    EXPECT_NEAR(child->transform()->LocalPosition().x, 5, 1e-4);
    EXPECT_NEAR(child->transform()->LocalPosition().y, 6, 1e-4);
    EXPECT_NEAR(child->transform()->LocalEulerAngles().z, 90, 1e-4);

    // A turn of 180 about y mirrors x.
    GameObject* mirrored = scene.CreateGameObject("m");
    mirrored->transform()->SetLocalEulerAngles({0, 180, 0});
    EXPECT_NEAR(mirrored->transform()->TransformPoint({1, 1, 0}).x, -1, 1e-5);
    EXPECT_NEAR(mirrored->transform()->TransformPoint({1, 1, 0}).y, 1, 1e-5);

    // Sibling order and loops refused.
    GameObject* s2 = scene.CreateGameObject("s2", parent->transform());
    s2->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), s2->transform());
    // s2 is a child of parent, so this would close a loop. The call is refused and parent stays a
    // root.
    parent->transform()->SetParent(s2->transform());
    EXPECT_EQ(parent->transform()->Parent(), nullptr);
}

}  // namespace
