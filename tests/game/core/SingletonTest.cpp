/*
 * Runs the singleton base classes and the coroutine host manager against a small test scene and
 * checks what they create, log and destroy. A lookup returns the stored instance, else one found
 * in the scene, else a newly made object, and the log catcher tells these paths apart by their
 * exact lines. A duplicate is normally removed while its component is being added, so tests hold a
 * Ref to ask afterwards whether the object still exists. The coroutine tests count frames through
 * integers that the running routines increment, and check how the hosts and their common parent
 * come back after destruction.
 */
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "game/core/CoroutineManager.h"
#include "game/core/Singleton.h"
#include "game/core/SingletonClass.h"
#include "game/core/SingletonDonDestroy.h"
#include "support/SceneFixture.h"

using namespace Engine;
using namespace Game;

namespace {

class Manager : public Singleton<Manager> {};
class Keeper : public SingletonDonDestroy<Keeper> {};
class Plain : public SingletonClass<Plain> {
public:
    int value = 0;
};

class Singletons : public TestSupport::SceneFixture {};

const std::string kCreated =
    "[Singleton] An instance of Manager is needed in the scene, so '(singleton) Manager' was created and will survive "
    "scene changes.";
const std::string kTwo =
    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the scene might "
    "fix it.";

TEST_F(Singletons, CreatedOnDemandOnceAndThenReturnedSilently) {
    TestSupport::LogCatcher log;
    Manager* first = Manager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->Name(), "(singleton) Manager");
    EXPECT_TRUE(first->gameObject()->SurvivesSceneChange());
    // Comparing the whole list, not searching it, also proves that creation logs nothing besides
    // this one line.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kCreated}));
    log.Clear();
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(scene.FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(Singletons, FoundInTheSceneAndSearchedAgainAfterDestruction) {
    GameObject* placed = GameObject::Create("UIRoot");
    Manager* m = placed->AddComponent<Manager>();
    // Adding the component has already stored it as the instance. Clearing the stored pointer
    // forces the next lookup down the scene-search path, which logs the name of the object it
    // found.
    Manager::SetInstance(nullptr);  // as if never looked up
    TestSupport::LogCatcher log;
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"[Singleton] Using instance already created: UIRoot"}));

    // The immediate form removes the object before the next statement, so the lookup below has to
    // notice that its stored instance is gone and, with none left in the scene, create one.
    DestroyImmediate(placed);
    log.Clear();
    Manager* again = Manager::Instance();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(again->gameObject()->Name(), "(singleton) Manager");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kCreated}));
}

TEST_F(Singletons, SecondComponentDestroysItsOwnObject) {
    Manager* first = GameObject::Create("one")->AddComponent<Manager>();
    GameObject* two = GameObject::Create("two");
    // The Ref is taken before the component is added, because that call destroys the object and
    // leaves the raw pointer unusable. The Ref then tests false.
    Ref<GameObject> twoRef(two);
    two->AddComponent<Manager>();
    EXPECT_FALSE(twoRef);
    EXPECT_EQ(Manager::Instance(), first);
}

TEST_F(Singletons, DuplicateLookupLogsTheWarning) {
    // Two active components whose creation steps ran while the other was not yet stored.
    struct Twin : Singleton<Twin> {
        void Awake() override {}  // skip the creation step to leave two in the scene
    };
    GameObject::Create("t1")->AddComponent<Twin>();
    GameObject::Create("t2")->AddComponent<Twin>();
    TestSupport::LogCatcher log;
    Twin* found = Twin::Instance();
    ASSERT_NE(found, nullptr);
    // With two candidates in the scene the one created first is returned, after the warning.
    EXPECT_EQ(found->gameObject()->Name(), "t1");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{kTwo}));
}

TEST_F(Singletons, PersistentAndPlainKinds) {
    Keeper* k = Keeper::Instance();
    EXPECT_EQ(k->gameObject()->Name(), "Keeper");
    EXPECT_TRUE(k->gameObject()->SurvivesSceneChange());
    GameObject* other = GameObject::Create("other");
    Ref<GameObject> otherRef(other);
    other->AddComponent<Keeper>();
    EXPECT_FALSE(otherRef) << "a second persistent singleton removes its object";
    // Unloading the scene must leave the persistent object alone, so the same address comes back
    // afterwards.
    scene.UnloadAll();
    EXPECT_EQ(Keeper::Instance(), k);

    // This kind is a plain object reached by reference, with no GameObject behind it; the value
    // set here must be seen by later calls.
    Plain::Instance().value = 4;
    EXPECT_EQ(&Plain::Instance(), &Plain::Instance());
    EXPECT_EQ(Plain::Instance().value, 4);
}

// Counts before it suspends, so the counter goes up once at the start and once for each frame
// stepped. It has no end of its own, and the integer must outlive the routine.
Coroutine Forever(int* steps) {
    for (;;) {
        ++*steps;
        co_await NextFrame();
    }
}

class RoutineHosts : public TestSupport::SceneFixture {};

TEST_F(RoutineHosts, OneHostPerKeyRecreatedAfterDestroy) {
    int a = 0, b = 0;
    CoroutineManager::CreateCoroutine(CoroutineManagerType::ResourcesLoad, Forever(&a));
    GameObject* host = CoroutineManager::HostOf(CoroutineManagerType::ResourcesLoad);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->Name(), "Time Script");
    EXPECT_EQ(host->transform()->Parent()->gameObject()->Name(), "Time Parent");
    CoroutineManager::CreateCoroutine(CoroutineManagerType::ResourcesLoad, Forever(&b));
    EXPECT_EQ(CoroutineManager::HostOf(CoroutineManagerType::ResourcesLoad), host) << "same key, same host";
    // Each routine ran once when it was created and once in each of the two frames: 1 + 2 = 3.
    StepFrames(2);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);

    CoroutineManager::DestroyCoroutine(CoroutineManagerType::ResourcesLoad);
    StepFrames(2);
    EXPECT_EQ(a, 3) << "the host's routines ended";
    EXPECT_EQ(CoroutineManager::HostOf(CoroutineManagerType::ResourcesLoad), nullptr);

    CoroutineManager::CreateCoroutine(CoroutineManagerType::ResourcesLoad, Forever(&a));
    GameObject* fresh = CoroutineManager::HostOf(CoroutineManagerType::ResourcesLoad);
    ASSERT_NE(fresh, nullptr);
    // Destroying the key removed its host but kept the parent, so the new host hangs under the
    // same target.
    EXPECT_EQ(fresh->transform()->Parent()->gameObject(), CoroutineManager::Target());
    EXPECT_EQ(scene.FindObjectsOfType<CoroutineScript>().size(), 1u);
}

TEST_F(RoutineHosts, DestroyingAnUnusedKeyDoesNothingAndParentIsRemadeWhenGone) {
    CoroutineManager::DestroyCoroutine(CoroutineManagerType::ResourcesLoad);
    CoroutineManager::DestroyCoroutine(std::vector<CoroutineManagerType>{CoroutineManagerType::ResourcesLoad});
    // Neither overload may build the parent or a host just to find that there is nothing to
    // destroy.
    EXPECT_EQ(scene.ObjectCount(), 0u);

    int n = 0;
    CoroutineManager::CreateCoroutine(CoroutineManagerType::ResourcesLoad, Forever(&n));
    // Destroying the parent takes the child host with it, behind the manager's back. The next call
    // must not reuse either of them.
    DestroyImmediate(CoroutineManager::Target());  // the scene lost the parent and host
    CoroutineManager::CreateCoroutine(CoroutineManagerType::ResourcesLoad, Forever(&n));
    GameObject* host = CoroutineManager::HostOf(CoroutineManagerType::ResourcesLoad);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->transform()->Parent(), nullptr);
    EXPECT_EQ(host->transform()->Parent()->gameObject()->Name(), "Time Parent");
}

}  // namespace
