// The start menu's pour: the burst schedule up to spawnNum, emptying and pouring again,
// the water colour from the shop's event (on the menu's water and the game's liquid
// plane), and returning to the menu through the flow controller.
#include "game/liquid/MainCoffeeAni.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiquidFixture.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/render/Material.h"
#include "engine/render/MeshQuadRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UITween.h"
#include "game/core/GameControl.h"
#include "game/liquid/FlowObject.h"

namespace {
using namespace Game;

// Every test starts from a fresh instance of the menu prefab. The base constructor runs first, so
// the resource root, the screen size and the random seed are already set when the template is
// instantiated.
class MainCoffeeAniTest : public LiquidTests::LiquidFixture {
protected:
    MainCoffeeAniTest() {
        pour = Engine::Template::Instantiate("Prefabs/Menu/MainCoffeeAni");
        // A template that fails to load, or lacks the component, leaves this null instead of
        // crashing the constructor, which is why each test asserts on it before doing anything
        // else.
        ani = pour ? pour->GetComponent<MainCoffeeAni>() : nullptr;
        // The colour tests read "_Color" back from this material.
        if (ani) ani->waterMaterial = Engine::Material::Create("menuWater");
    }

    // Frames until the pour stops (or a guard runs out), noting how many particles each
    // frame added and when.
    struct Burst {
        int count;
        float time;
    };
    // Burst sizes are the growth of SpawnedNum() across one frame, so a burst poured before the
    // call is not in the result. The bursts.empty() part keeps stepping until something has been
    // poured. On a pour that has already finished, it therefore runs to the guard: 5000 frames,
    // about 83 seconds of game time.
    std::vector<Burst> PourAll() {
        std::vector<Burst> bursts;
        for (int guard = 0; guard < 5000 && (ani->isCanGeneratoring || bursts.empty()); ++guard) {
            const int before = ani->emission.SpawnedNum();
            Frame();
            const int added = ani->emission.SpawnedNum() - before;
            if (added > 0) bursts.push_back({added, Engine::Time::time});
        }
        return bursts;
    }
    // Entries whose object reference has gone empty are skipped, so the result counts objects that
    // still exist rather than entries in allFlows.
    std::vector<Engine::GameObject*> LiveParticles() const {
        std::vector<Engine::GameObject*> live;
        for (const auto& [flow, object] : ani->allFlows) {
            if (object) live.push_back(object.Get());
        }
        return live;
    }

    // Plain pointers that do not notice destruction: after DestroyImmediate(pour) neither this nor
    // ani may be used.
    Engine::GameObject* pour = nullptr;
    MainCoffeeAni* ani = nullptr;
};

TEST_F(MainCoffeeAniTest, TheTemplateCarriesTheCupTheFlowerAndThePoint) {
    ASSERT_NE(ani, nullptr);
    // The main camera shows 5 * 720 / 1280 = 2.8 units either side of the origin, so x = 50 is far
    // outside its view.
    EXPECT_GE(pour->transform()->Position().x, 50.0f) << "the menu cup must sit away from the level area";
    ASSERT_TRUE(ani->emission.emissPoint);
    // Particles are placed under the point's parent, so this is what makes them children of the
    // cup.
    EXPECT_EQ(ani->emission.emissPoint->Parent(), pour->transform());
    ASSERT_TRUE(ani->picFlowerIcon);
    EXPECT_EQ(ani->picFlowerIcon->gameObject()->Name(), "icon");
    EXPECT_GT(ani->emission.spawnNum, 0);
    EXPECT_LE(ani->emission.minNumPer, ani->emission.maxNumPer);
}

TEST_F(MainCoffeeAniTest, ThePourComesInBurstsUpToSpawnNumAndThenStops) {
    ASSERT_NE(ani, nullptr);
    struct Case {
        int spawnNum, minNumPer, maxNumPer;
        float interval;
    };
    // With 7 particles in bursts of 3 the pour must come as 3, 3, 1. The last case has no
    // interval, so frames alone separate its bursts. All cases share one cup, so the particle
    // counts also show that StartGenerator removed the previous case's particles.
    for (const Case c : {Case{30, 2, 4, 0.05f}, Case{7, 3, 3, 0.1f}, Case{12, 1, 1, 0.0f}}) {
        SCOPED_TRACE("spawnNum " + std::to_string(c.spawnNum) + " bursts " + std::to_string(c.minNumPer) + ".." +
                     std::to_string(c.maxNumPer));
        ani->emission.spawnNum = c.spawnNum;
        ani->emission.minNumPer = c.minNumPer;
        ani->emission.maxNumPer = c.maxNumPer;
        ani->emission.spawn_interval = c.interval;
        ani->StartGenerator();
        EXPECT_TRUE(ani->isCanGeneratoring);
        EXPECT_EQ(ani->emission.SpawnedNum(), 0);
        const auto bursts = PourAll();
        ASSERT_FALSE(bursts.empty());
        EXPECT_FALSE(ani->isCanGeneratoring);
        EXPECT_EQ(ani->emission.SpawnedNum(), c.spawnNum);
        EXPECT_EQ(static_cast<int>(LiveParticles().size()), c.spawnNum);
        for (std::size_t i = 0; i < bursts.size(); ++i) {
            // Bursts are measured per frame, so two of them falling into the same frame would also
            // break this limit.
            EXPECT_LE(bursts[i].count, c.maxNumPer);
            // Only the last burst may be cut short by spawnNum.
            if (i + 1 < bursts.size()) {
                EXPECT_GE(bursts[i].count, c.minNumPer);
            }
            if (i > 0) {
                // The small allowance covers float rounding in the summed frame times.
                EXPECT_GT(bursts[i].time, bursts[i - 1].time + c.interval - 1e-5f);
            }
        }
        EXPECT_FLOAT_EQ(ani->emission.lastSpawnTime, bursts.back().time);
        // Nothing more comes, and the particles stay.
        Frames(30);
        // Thirty frames are half a second, five times the longest interval in the cases, so a
        // further burst would have had time to appear.
        EXPECT_EQ(ani->emission.SpawnedNum(), c.spawnNum);
        EXPECT_EQ(static_cast<int>(LiveParticles().size()), c.spawnNum);
    }
}

TEST_F(MainCoffeeAniTest, ParticlesAreWaterUnderThePointsParentAndStartAtThePoint) {
    ASSERT_NE(ani, nullptr);
    // With the total and both burst limits at 3, the whole pour has to arrive in the single frame
    // stepped below.
    ani->emission.spawnNum = 3;
    ani->emission.minNumPer = 3;
    ani->emission.maxNumPer = 3;
    ani->StartGenerator();
    Frame();
    const auto live = LiveParticles();
    ASSERT_EQ(live.size(), 3u);
    for (Engine::GameObject* go : live) {
        EXPECT_EQ(go->transform()->Parent(), ani->emission.emissPoint->Parent());
        const FlowObject* flow = go->GetComponent<FlowObject>();
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->currentState, FlowObjectState::WATER);
        // Poured this frame: still next to the point.
        const Engine::Vector3 at = go->transform()->Position();
        const Engine::Vector3 point = ani->emission.emissPoint->Position();
        // An allowance of 0.1 units within one frame of 1/60 second leaves room for speeds up to
        // about 6 units per second.
        EXPECT_NEAR(at.x, point.x, 0.1f);
        EXPECT_NEAR(at.y, point.y, 0.1f);
    }
}

TEST_F(MainCoffeeAniTest, StartGeneratorEmptiesTheCupAndPoursAgain) {
    ASSERT_NE(ani, nullptr);
    ani->emission.spawnNum = 10;
    ani->emission.maxNumPer = 2;
    Frame();  // the first frame starts the pour by itself
    EXPECT_TRUE(ani->isCanGeneratoring);
    // At most 2 of the 10 particles came in the first frame, so the pour is still running here and
    // PourAll ends when it does.
    PourAll();
    ASSERT_EQ(ani->emission.SpawnedNum(), 10);
    // Engine::Ref turns false once its object is destroyed, which a plain pointer could not show.
    std::vector<Engine::Ref<Engine::GameObject>> first;
    for (Engine::GameObject* go : LiveParticles()) first.emplace_back(go);

    ani->StartGenerator();
    // The counter and the map must be reset within the call itself, while the old objects are
    // checked a frame later, which leaves room for deferred destruction.
    EXPECT_EQ(ani->emission.SpawnedNum(), 0);
    EXPECT_TRUE(ani->allFlows.empty());
    EXPECT_TRUE(ani->isCanGeneratoring);
    Frame();
    for (const auto& old : first) EXPECT_FALSE(old) << "the last pour's particles are gone";
    PourAll();
    EXPECT_EQ(ani->emission.SpawnedNum(), 10);
    EXPECT_EQ(LiveParticles().size(), 10u);
}

TEST_F(MainCoffeeAniTest, TheFlowerTweensPlayFromTheStartOnEveryShowing) {
    ASSERT_NE(ani, nullptr);
    Frame();
    // An empty list would let both loops below pass without checking anything.
    ASSERT_FALSE(ani->tws.empty());
    Seconds(1.0f);
    for (const auto& tween : ani->tws) EXPECT_FLOAT_EQ(tween->Factor(), 1.0f);
    // No frame runs between hiding, showing and the check, so the rewind has to happen in the
    // switch itself and not in a later update.
    pour->SetActive(false);
    pour->SetActive(true);
    for (const auto& tween : ani->tws) EXPECT_FLOAT_EQ(tween->Factor(), 0.0f);
}

TEST_F(MainCoffeeAniTest, TheColourEventRecoloursTheMenuWaterAndIgnoresOtherValues) {
    ASSERT_NE(ani, nullptr);
    Frame();  // listens from the first frame
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectWaterColorChange, std::string("FF8000FF"));
    // Green is byte 0x80, so 128 / 255 = 0.502. The allowance of 0.001 is smaller than one byte
    // step (0.0039), so a value off by one would fail.
    const Engine::Color colour = ani->waterMaterial->GetColor("_Color");
    EXPECT_NEAR(colour.r, 1.0f, 1e-3f);
    EXPECT_NEAR(colour.g, 128 / 255.0f, 1e-3f);
    EXPECT_NEAR(colour.b, 0.0f, 1e-3f);
    // The payload is an int where the event normally carries a string, and the colour set above
    // must survive it.
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectWaterColorChange, 42);
    EXPECT_NEAR(ani->waterMaterial->GetColor("_Color").g, 128 / 255.0f, 1e-3f);

    // Gone: it no longer listens.
    Engine::DestroyImmediate(pour);
    // The dispatcher is shared by the whole process, so a handler left behind would be called for
    // a destroyed object. Nothing else in this test listens to the event, hence exactly zero.
    EXPECT_EQ(EventDispatcher::Instance().ListenerCount(RSEventType::eTriggerEvent, EventNameList::Event_SelectWaterColorChange), 0u);
}

// With the flow controller: the shop's colour reaches both liquids, and returning to the
// menu empties the menu cup and pours again.
class MainCoffeeAniWithControlTest : public MainCoffeeAniTest {
protected:
    MainCoffeeAniWithControlTest() {
        Engine::GameObject* plane = scene.CreateGameObject("metaballPlane");
        gamePlane = plane->AddComponent<Engine::MeshQuadRenderer>();
        gamePlane->material = Engine::Material::Create("metaballPlane");
        control = scene.CreateGameObject("GameControl")->AddComponent<GameControl>();
        control->metaballPlane = gamePlane;
        control->mainCoffeeAni = pour;
        // The callback holds a reference instead of the plain pointer, so calling it after the
        // menu cup is destroyed does nothing.
        const Engine::Ref<MainCoffeeAni> menu(ani);
        control->restartMainCoffeeAni = [menu] {
            if (menu) menu->StartGenerator();
        };
    }
    Engine::MeshQuadRenderer* gamePlane = nullptr;
    GameControl* control = nullptr;
};

TEST_F(MainCoffeeAniWithControlTest, AColourChoiceRecoloursBothLiquidsAtOnce) {
    ASSERT_NE(ani, nullptr);
    Frame();
    EventDispatcher::Instance().InvokeTrigger(EventNameList::Event_SelectWaterColorChange, std::string("20C060FF"));
    const Engine::Color menu = ani->waterMaterial->GetColor("_Color");
    const Engine::Color game = gamePlane->material->GetColor("_Color");
    // Green is 0xC0, so 192 / 255 = 0.753 on both materials. Red and blue are only compared with
    // each other.
    EXPECT_NEAR(menu.g, 0xC0 / 255.0f, 1e-3f);
    EXPECT_NEAR(game.g, 0xC0 / 255.0f, 1e-3f);
    EXPECT_NEAR(menu.r, game.r, 1e-5f);
    EXPECT_NEAR(menu.b, game.b, 1e-5f);
}

TEST_F(MainCoffeeAniWithControlTest, ReturningToTheMenuEmptiesTheCupAndPoursAgain) {
    ASSERT_NE(ani, nullptr);
    ani->emission.spawnNum = 8;
    Frame();
    PourAll();
    ASSERT_EQ(LiveParticles().size(), 8u);
    control->ShowMainCoffeeAni(false);
    EXPECT_FALSE(pour->ActiveSelf());
    Frames(5);
    // Hiding keeps the count at 8, so the drop to 0 checked below comes from showing the menu
    // again.
    EXPECT_EQ(ani->emission.SpawnedNum(), 8) << "nothing pours while the menu is away";

    control->ShowMainCoffeeAni(true);
    EXPECT_TRUE(pour->ActiveSelf());
    // No frame has run since the call, so showing the menu must empty the cup and restart the pour
    // before it returns.
    EXPECT_EQ(ani->emission.SpawnedNum(), 0);
    EXPECT_TRUE(ani->allFlows.empty());
    EXPECT_TRUE(ani->isCanGeneratoring);
    PourAll();
    EXPECT_EQ(LiveParticles().size(), 8u);
}

}  // namespace
