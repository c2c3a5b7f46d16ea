// The obstacles: the cup's body and its face sequence, falling drops, the sponge, the
// out-of-bounds trigger, registration with the dispatcher, model names and layout
// records, the pieces that switch themselves off, and the object-name helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UITween.h"
#include "game/core/EventDispatcher.h"
#include "game/core/EventNameList.h"
#include "game/data/CommonTools.h"
#include "game/level/FlowerInfo.h"
#include "game/level/LevelFixture.h"
#include "game/level/LevelHooks.h"
#include "game/level/ObjTween.h"
#include "game/level/ObsBoundRestartGame.h"
#include "game/level/ObsCup.h"
#include "game/level/ObsDrop.h"
#include "game/level/ObsMarkers.h"
#include "game/level/ObsSponge.h"
#include "game/level/TriggerMoment.h"

namespace {

using namespace Engine;
using namespace Game;
using LevelTests::LevelTest;

// Builds cups, drops, sponges and particles by hand, then drives them with dispatcher events,
// physics frames or direct calls and looks at their bodies, sprites and flags. The trigger event
// named here is the turning point: a registered cup or drop holds its body still until the event
// arrives and lets it fall afterwards. Registration happens as soon as a component is on an active
// object, so objects whose fields matter at that moment are put together inactive and switched on
// last. Listener counts are compared with a number taken beforehand, because the dispatcher is
// shared.
constexpr std::string_view kStart = EventNameList::Event_StartGeneratorFlowObj;

// A particle as the emitter makes them: tagged, a small dynamic circle, and an
// obstacle whose end of life destroys it.
class TestParticle : public ObsRigidbody {
public:
    // The base part runs first, so the obstacle's own ending is done while its object is still
    // whole; only then is the object given up for destruction.
    void EndLife() override {
        ObsRigidbody::EndLife();
        Destroy(gameObject());
    }
};

// The builders return objects that are already registered. The scene owns them, and the fixture's
// destructor unloads it, so the tests destroy only what they want to see gone.
class ObstaclesTest : public LevelTest {
protected:
    // A cup named "Cup" with a face, walls on children (as in the maps) and a counting zone.
    ObsCup* MakeCup(Vector2 at, bool withBody = true, bool onStartBody = false) {
        GameObject* go = GameObject::Create("Cup");
        go->transform()->SetPosition(at);
        // On an active object ObsCup would register the moment it is added, before onStartBody,
        // the body and the face are in place. Staying inactive delays that until the
        // SetActive(true) below.
        go->SetActive(false);
        auto* cup = go->AddComponent<ObsCup>();
        cup->onStartBody = onStartBody;
        if (withBody) go->AddComponent<Rigidbody2D>()->SetMass(3);
        GameObject* face = GameObject::Create("expression", go->transform());
        cup->expression = face->AddComponent<SpriteRenderer>();
        // The wall sits on a child on purpose: the out-of-bounds check looks for the cup's name on
        // the parent of the collider's object, so a collider on the cup itself would not count.
        GameObject* bottom = GameObject::Create("bottom", go->transform());
        bottom->transform()->SetLocalPosition({0, -0.6f, 0});
        bottom->AddComponent<BoxCollider2D>()->SetSize({0.7f, 0.06f});
        go->SetActive(true);
        return cup;
    }
    GameObject* MakeParticle(Vector2 at, Vector2 velocity = {}) {
        GameObject* go = GameObject::Create("FlowObj(Clone)");
        go->SetActive(false);
        go->SetTag("DynamicParticle");
        go->transform()->SetPosition(at);
        go->AddComponent<CircleCollider2D>()->SetRadius(0.07f);
        go->AddComponent<TestParticle>()->onStartBody = true;
        go->SetActive(true);  // registers: a dynamic body is added
        // No body is added by hand here. With onStartBody set, registration adds it, so there is
        // nothing to give a velocity to before the object has been switched on.
        go->GetComponent<Rigidbody2D>()->SetVelocity(velocity);
        return go;
    }
    // Goes through the cup's own path function, and the tests compare the resulting pointers, so a
    // face matches only if it is the same loaded sprite.
    static std::shared_ptr<Sprite> Face(int n) { return Sprite::Load(ObsCup::ExpressionPath(n)); }
};

TEST_F(ObstaclesTest, CupFaceFollowsTheCountAndTheFlowerBloomsOnce) {
    ObsCup* cup = MakeCup({0, 0});
    auto flower = std::make_shared<FlowerInfo>();
    GameObject* bud = GameObject::Create("hua (2)", cup->transform());
    auto* bloom = bud->AddComponent<UITween>();
    bloom->from = {0.3f, 0.3f, 1};
    bloom->to = {0.5f, 0.5f, 1};
    // Off from the start, so that a tween found switched on later can only have been started by
    // the cup.
    bloom->SetEnabled(false);
    flower->tws[0].emplace_back(bloom);
    cup->SetFlower(flower);

    struct Step {
        int count;
        int face;
        bool succeeded;
    };
    // The cup keeps its default target of 20. Count 0 shows face 2, counts 1 to 19 show face 1,
    // and 20 brings face 3 and success. Success then stays: falling back to 3 or 1 changes neither
    // the face nor the flag.
    const Step steps[] = {{0, 2, false}, {1, 1, false}, {5, 1, false},  {19, 1, false},
                          {20, 3, true}, {21, 3, true}, {3, 3, true},   {1, 1, true}};
    int blooms = 0;
    for (const Step& s : steps) {
        // Because the tween is switched off before each count, finding it on afterwards means this
        // very call started it. The counts 21, 3 and 1 come after the success and must leave it
        // off, so the total stays at one.
        bloom->SetEnabled(false);  // watch for the next switch-on
        cup->SetEnterNum(s.count);
        if (bloom->Enabled()) ++blooms;
        EXPECT_EQ(cup->EnterNum(), s.count);
        EXPECT_EQ(cup->expression->sprite, Face(s.face)) << "count " << s.count;
        EXPECT_EQ(cup->isSucceed, s.succeeded) << "count " << s.count;
    }
    EXPECT_EQ(blooms, 1) << "the flower blooms when the cup first reaches its target, and only then";
    for (int face = 1; face <= 3; ++face) EXPECT_FALSE(Face(face)->GetTexture()->IsPlaceholder()) << face;
}

TEST_F(ObstaclesTest, CupFaceFormatNamesTheShippedSprites) {
    EXPECT_EQ(ObsCup::ExpressionPath(1), "Texture/UI_expression_1");
    EXPECT_EQ(ObsCup::ExpressionPath(3), "Texture/UI_expression_3");
}

TEST_F(ObstaclesTest, CupHangsStillUntilThePouringStarts) {
    const std::size_t before = Listeners(kStart);
    ObsCup* cup = MakeCup({0, 0});
    EXPECT_EQ(Listeners(kStart), before + 1);
    auto* body = cup->GetComponent<Rigidbody2D>();
    // The cup takes over the body that its object already has instead of adding a second one.
    EXPECT_EQ(cup->mbody2D.Get(), body);
    EXPECT_TRUE(body->IsKinematic());
    StepFrames(30);
    EXPECT_NEAR(cup->transform()->Position().y, 0, 1e-4) << "held in place while the player draws";

    EventDispatcher::Instance().InvokeTrigger(kStart, true);
    // The event is delivered within InvokeTrigger, so the body is dynamic before any frame has
    // run.
    EXPECT_EQ(body->BodyType(), RigidbodyType2D::Dynamic);
    StepFrames(30);
    EXPECT_LT(cup->transform()->Position().y, -0.5f) << "it falls once the liquid starts";

    // Destroyed at once and not at the end of a frame, so the listener count can be read on the
    // next line.
    DestroyImmediate(cup->gameObject());
    EXPECT_EQ(Listeners(kStart), before) << "a destroyed cup stops listening";
}

TEST_F(ObstaclesTest, CupWithoutBodyGetsOneWhenThePouringStarts) {
    ObsCup* cup = MakeCup({0, 0}, /*withBody=*/false);
    EXPECT_EQ(cup->GetComponent<Rigidbody2D>(), nullptr) << "held means no body at all when the template gives none";
    // The event handler adds the missing body. A body pointer fetched before this moment would be
    // null, so it has to be looked up again afterwards.
    EventDispatcher::Instance().InvokeTrigger(kStart, true);
    auto* body = cup->GetComponent<Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->BodyType(), RigidbodyType2D::Dynamic);
    EXPECT_TRUE(body->Simulated());
}

TEST_F(ObstaclesTest, CupSimulatedFromTheStartWhenTheTemplateSaysSo) {
    ObsCup* cup = MakeCup({0, 0}, true, /*onStartBody=*/true);
    // With onStartBody set, registration alone makes the body dynamic; no event is sent in this
    // test.
    EXPECT_EQ(cup->GetComponent<Rigidbody2D>()->BodyType(), RigidbodyType2D::Dynamic);
}

TEST_F(ObstaclesTest, SwitchingACupOffHoldsItAndStopsListening) {
    const std::size_t before = Listeners(kStart);
    ObsCup* cup = MakeCup({0, 0});
    // Sent first so that the body is dynamic when the cup is switched off. Otherwise the kinematic
    // check would pass on the state the cup began in.
    EventDispatcher::Instance().InvokeTrigger(kStart, true);
    cup->SetEnabled(false);
    EXPECT_TRUE(cup->GetComponent<Rigidbody2D>()->IsKinematic());
    EXPECT_EQ(Listeners(kStart), before);
    cup->SetEnabled(true);
    EXPECT_EQ(Listeners(kStart), before + 1) << "registered again, once";
}

TEST_F(ObstaclesTest, DropFallsWhenThePouringStartsAndIsHeldWhenSwitchedOff) {
    const std::size_t before = Listeners(kStart);
    GameObject* go = GameObject::Create("Crate");
    go->AddComponent<BoxCollider2D>();
    go->AddComponent<Rigidbody2D>();
    // Added last because the object is already active: the drop registers during this call and has
    // to find the collider and the body in place.
    auto* drop = go->AddComponent<ObsDrop>();
    EXPECT_EQ(Listeners(kStart), before + 1);
    EXPECT_TRUE(go->GetComponent<Rigidbody2D>()->IsKinematic());
    EventDispatcher::Instance().InvokeTrigger(kStart, true);
    StepFrames(20);
    EXPECT_LT(go->transform()->Position().y, -0.2f);
    // Unlike TestParticle, a drop keeps its object when its life ends. It is marked as died,
    // switched off and held, so the object and its body can still be examined.
    drop->EndLife();
    EXPECT_TRUE(drop->IsDiedObj);
    EXPECT_FALSE(drop->Enabled());
    EXPECT_TRUE(go->GetComponent<Rigidbody2D>()->IsKinematic()) << "ending its life unregisters it";
    EXPECT_EQ(Listeners(kStart), before);
}

TEST_F(ObstaclesTest, SpongeSoaksEveryParticleAndChangesColourOnce) {
    GameObject* go = GameObject::Create("Sponge");
    // Registration copies the picture's colour into the tween and sets its target, so the picture,
    // its colour and listChange all have to be ready before the object is switched on.
    go->SetActive(false);
    go->transform()->SetPosition({0, -1});
    go->AddComponent<BoxCollider2D>()->SetSize({3, 0.4f});
    auto* sponge = go->AddComponent<ObsSponge>();
    GameObject* pic = GameObject::Create("pic", go->transform());
    pic->AddComponent<SpriteRenderer>()->color = Color(1, 0.9f, 0.5f, 1);
    auto* tween = pic->AddComponent<ObjTweenColor>();
    tween->duration = 0.5f;
    tween->SetEnabled(false);
    sponge->listChange.emplace_back(tween);
    go->SetActive(true);

    const Color water = CommonTools::HexToColor("3DA5F5FF");  // the default water colour
    EXPECT_EQ(ObsSponge::SelectedWaterColor(), water);
    EXPECT_EQ(tween->from, Color(1, 0.9f, 0.5f, 1)) << "starts from the picture's colour at registration";
    EXPECT_EQ(tween->to, water);
    EXPECT_FALSE(sponge->isChange);

    std::vector<Ref<GameObject>> particles;
    // Particles stand 0.1 apart from x = -1.4 to 1.5, in three heights: -0.4, -0.65 and -0.9. The
    // sponge reaches from y = -1.2 to -0.8, so the lowest row touches it at once and the others
    // arrive later, which gives a repeated colour change the chance to show.
    for (int i = 0; i < 30; ++i) particles.emplace_back(MakeParticle({-1.4f + 0.1f * i, -0.4f - 0.25f * (i % 3)}));
    int restarts = 0;
    float lastFactor = 0;
    for (int frame = 0; frame < 90; ++frame) {
        StepFrames(1);
        // The factor only grows while the tween plays forward, so a value below that of the frame
        // before means it was started again.
        if (tween->Factor() < lastFactor) ++restarts;  // a restart would throw it back to the start
        lastFactor = tween->Factor();
    }
    for (const auto& p : particles) EXPECT_FALSE(p) << "every particle that touched the sponge is gone";
    EXPECT_TRUE(sponge->isChange);
    EXPECT_EQ(restarts, 0);
    EXPECT_FLOAT_EQ(tween->Factor(), 1.0f) << "played forward once to the end";
    const Color shown = pic->GetComponent<SpriteRenderer>()->color;
    // The colour comes out of a float interpolation, so a small tolerance is allowed instead of
    // exact equality.
    EXPECT_NEAR(shown.r, water.r, 1e-5);
    EXPECT_NEAR(shown.g, water.g, 1e-5);
    EXPECT_NEAR(shown.b, water.b, 1e-5);
}

TEST_F(ObstaclesTest, SpongeAlsoSoaksParticlesThatArriveAsTriggers) {
    GameObject* go = GameObject::Create("Sponge");
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize({2, 0.4f});
    // A trigger reports an overlap and not a collision, which reaches the sponge by another
    // callback than in the test above. It also blocks nothing, so the stone falls straight
    // through.
    box->SetIsTrigger(true);
    // listChange stays empty here: with no picture to recolour, the sponge must still soak up the
    // particle and set isChange.
    auto* sponge = go->AddComponent<ObsSponge>();
    Ref<GameObject> particle = MakeParticle({0, 0.5f});
    // The counterpart to the particle: the same radius and start height, and at x = 0.5 still
    // above the sponge, which reaches to x = 1. It has neither the particle's tag nor an obstacle
    // component, and must survive the contact.
    Ref<GameObject> stone = GameObject::Create("Stone");
    stone->transform()->SetPosition({0.5f, 0.5f});
    stone->AddComponent<CircleCollider2D>()->SetRadius(0.07f);
    stone->AddComponent<Rigidbody2D>();
    StepFrames(40);
    EXPECT_FALSE(particle);
    EXPECT_TRUE(stone) << "only liquid is soaked up";
    EXPECT_TRUE(sponge->isChange);
}

TEST_F(ObstaclesTest, OutOfBoundsRestartsOnlyForCupsAndOnlyWhileDrawingIsOn) {
    int restarts = 0;
    bool drawing = true;
    // Both hooks capture local variables by reference, so they may be called only while this test
    // body is running. Changing drawing later takes effect without setting the hook again.
    LevelHooks::Instance().restartGame = [&] { ++restarts; };
    LevelHooks::Instance().isDrawLineEnable = [&] { return drawing; };

    GameObject* bound = GameObject::Create("Bound");
    bound->transform()->SetPosition({0, -3});
    auto* area = bound->AddComponent<BoxCollider2D>();
    // Centred at y = -3 and 1 high, the zone begins at -2.5. The particle starts at -2.0, and the
    // cup's bottom wall, 0.6 below its origin at -1.5, starts at about -2.1, so both soon fall
    // into it.
    area->SetSize({20, 1});
    area->SetIsTrigger(true);
    bound->AddComponent<ObsBoundRestartGame>();

    MakeParticle({0.5f, -2.0f});
    StepFrames(40);
    EXPECT_EQ(restarts, 0) << "liquid falling out is no reason to restart";

    ObsCup* cup = MakeCup({-1, -1.5f});
    EventDispatcher::Instance().InvokeTrigger(kStart, true);
    StepFrames(40);
    EXPECT_EQ(restarts, 1) << "a cup that slides off the playfield restarts the level";

    drawing = false;  // the level is won
    ObsCup* second = MakeCup({2, -1.5f});
    // Called on this cup alone. Sending the event again would also reach the first cup, which is
    // still listening.
    second->OnGeneratorFlowObj();
    StepFrames(40);
    EXPECT_EQ(restarts, 1) << "after the win a falling cup changes nothing";
    (void)cup;
}

TEST_F(ObstaclesTest, OutOfBoundsWithoutAFlowControllerOnlyLogs) {
    TestSupport::LogCatcher log;
    LevelHooks::Instance().isDrawLineEnable = [] { return true; };
    // No restart hook has been set, so the call ends in a log line instead of invoking an empty
    // function.
    LevelHooks::RestartGame();
    EXPECT_TRUE(log.Contains("no flow controller"));
    // Assigning nullptr empties the hook again, and the query then answers false. Since a restart
    // needs drawing to be on, an out-of-bounds cup is ignored in that state.
    LevelHooks::Instance().isDrawLineEnable = nullptr;
    EXPECT_FALSE(LevelHooks::IsDrawLineEnable()) << "without a line drawer nobody draws";
}

// The check goes one step up from the collider's object and looks for "Cup" in that name, so
// "Cup2" with its child "left" qualifies. A collider on the cup itself fails because its object
// has no such parent, and a null collider is answered with false.
TEST_F(ObstaclesTest, CupCollidersAreThoseUnderAnObjectNamedCup) {
    GameObject* cup = GameObject::Create("Cup2");
    GameObject* wall = GameObject::Create("left", cup->transform());
    auto* wallBox = wall->AddComponent<BoxCollider2D>();
    auto* ownBox = cup->AddComponent<BoxCollider2D>();
    GameObject* other = GameObject::Create("Crate");
    auto* otherBox = GameObject::Create("side", other->transform())->AddComponent<BoxCollider2D>();
    EXPECT_TRUE(ObsBoundRestartGame::IsCupCollider(wallBox));
    EXPECT_FALSE(ObsBoundRestartGame::IsCupCollider(ownBox)) << "the cup's name is on the parent of its colliders";
    EXPECT_FALSE(ObsBoundRestartGame::IsCupCollider(otherBox));
    EXPECT_FALSE(ObsBoundRestartGame::IsCupCollider(nullptr));
}

// A name is not inherited. ObsBase itself answers "base", but a class derived from it that has no
// name of its own, such as ObsDrop or the local TestParticle, answers with an empty string.
TEST_F(ObstaclesTest, ModelNamesGoByTheExactClass) {
    struct Case {
        ObsBase* obstacle;
        std::string name;
    };
    GameObject* go = GameObject::Create("pieces");
    go->SetActive(false);  // keep ObsBule from switching itself off: the name does not depend on it
    const Case cases[] = {
        {go->AddComponent<ObsBase>(), "base"},        {go->AddComponent<ObsPoint>(), "Point"},
        {go->AddComponent<ObsCup>(), "Cup"},          {go->AddComponent<ObsYellow>(), "Obs_yellow"},
        {go->AddComponent<ObsBule>(), "Obs_bule"},    {go->AddComponent<ObsRigidbody>(), ""},
        {go->AddComponent<ObsSponge>(), ""},          {go->AddComponent<ObsDrop>(), ""},
        {go->AddComponent<ObsFlower>(), ""},          {go->AddComponent<ObsGroup>(), ""},
        {go->AddComponent<ObsBoundRestartGame>(), ""}, {go->AddComponent<TestParticle>(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.obstacle->GetModelName(), c.name) << c.obstacle->TypeName();
}

TEST_F(ObstaclesTest, LayoutRecordCarriesPlacementAndTheParentObstacleIndex) {
    GameObject* parent = GameObject::Create("Group");
    // The child's record picks this index up as parentIndex by searching the objects above it; the
    // child's own index of 7 goes into a separate field.
    parent->AddComponent<ObsPoint>()->index = 3;
    GameObject* child = GameObject::Create("Block", parent->transform());
    auto* block = child->AddComponent<ObsYellow>();
    block->index = 7;
    child->transform()->SetLocalPosition({1.25f, -0.5f, 0});
    child->transform()->SetLocalEulerAngles({0, 0, 45});
    child->transform()->SetLocalScale({2, 1, 1});
    const JsonMapElement record = block->GetJson();
    EXPECT_EQ(record.name, "Obs_yellow");
    EXPECT_EQ(record.index, 7);
    EXPECT_EQ(record.parentIndex, 3);
    // The text is compared character for character: no spaces, and whole numbers without a decimal
    // point. The fractions 1.25 and -0.5 are exact in binary, so no rounding digits can appear.
    EXPECT_EQ(record.pos, R"({"x":1.25,"y":-0.5,"z":0})");
    EXPECT_EQ(record.euler, R"({"x":0,"y":0,"z":45})");
    EXPECT_EQ(record.scale, R"({"x":2,"y":1,"z":1})");
    EXPECT_EQ(parent->GetComponent<ObsPoint>()->GetJson().parentIndex, 0) << "no obstacle above it";
    EXPECT_EQ(block->GetJsonData(), record.GetJsonData());
}

TEST_F(ObstaclesTest, BlueAndGroupPiecesSwitchThemselvesOffWhenRegistered) {
    GameObject* go = GameObject::Create("pieces");
    auto* blue = go->AddComponent<ObsBule>();
    auto* group = go->AddComponent<ObsGroup>();
    auto* point = go->AddComponent<ObsPoint>();
    // Checked without stepping a frame, since both pieces switch off while AddComponent registers
    // them. ObsPoint, added to the same object, stays on, so the switch affects the component and
    // not its object.
    EXPECT_FALSE(blue->Enabled());
    EXPECT_FALSE(group->Enabled());
    EXPECT_TRUE(point->Enabled());
    EXPECT_FALSE(blue->IsDiedObj) << "switched off, not ended";
}

TEST_F(ObstaclesTest, GetParentObjFindsTheNearestAbove) {
    GameObject* root = GameObject::Create("map");
    // On an active object an ObsGroup switches itself off when it registers. The search from the
    // leaf still finds it two levels up, so disabled components count as well.
    auto* outer = root->AddComponent<ObsGroup>();
    GameObject* mid = GameObject::Create("mid", root->transform());
    auto* cupObj = mid->AddComponent<ObsPoint>();
    GameObject* leaf = GameObject::Create("leaf", mid->transform());
    auto* model = leaf->AddComponent<ObjModel>();
    EXPECT_EQ(model->GetParentObj<ObsPoint>(), cupObj);
    EXPECT_EQ(model->GetParentObj<ObsGroup>(), outer);
    EXPECT_EQ(model->GetParentObj<ObjModel>(), model) << "its own object comes first";
    EXPECT_EQ(model->GetParentObj<ObsCup>(), nullptr);
}

TEST_F(ObstaclesTest, TriggerMomentNamesItsObjectAndTellsPlayersFromEnemies) {
    GameObject* named = GameObject::Create("thing");
    // The object takes its name from objName when it is switched on, so the field has to be set
    // while it is still inactive.
    named->SetActive(false);
    named->AddComponent<TriggerMoment>()->objName = ObjName::Player;
    named->SetActive(true);
    EXPECT_EQ(named->Name(), "Player");
    GameObject* plain = GameObject::Create("keeps its name");
    plain->AddComponent<TriggerMoment>();
    EXPECT_EQ(plain->Name(), "keeps its name");

    // This object has no TriggerMoment at all, so the test for enemies must go by the object's
    // name, and it accepts the added "_3".
    GameObject* enemy = GameObject::Create("Enemy_3");
    EXPECT_TRUE(TriggerMoment::IsPlayer(named));
    EXPECT_FALSE(TriggerMoment::IsEnemy(named));
    EXPECT_TRUE(TriggerMoment::IsEnemy(enemy));
    EXPECT_FALSE(TriggerMoment::IsPlayer(nullptr));

    TestSupport::LogCatcher log;
    auto* moment = plain->GetComponent<TriggerMoment>();
    // The handlers are called directly, without physics. The enemy triggers nothing visible until
    // isEnableLog is set; after that the log line contains its name.
    moment->OnTriggerEnter(enemy);
    EXPECT_TRUE(log.Lines().empty()) << "quiet unless isEnableLog";
    moment->isEnableLog = true;
    moment->OnTriggerExit(enemy);
    EXPECT_TRUE(log.Contains("Enemy_3"));
}

TEST(ObjNames, TextAndValueMatch) {
    // The numbers are pinned as well as the names, so inserting a value ahead of these three is
    // noticed.
    EXPECT_EQ(static_cast<int>(ObjName::None), 0);
    EXPECT_EQ(static_cast<int>(ObjName::Player), 1);
    EXPECT_EQ(static_cast<int>(ObjName::Enemy), 2);
    // Walks the values as consecutive integers with Emitter as the last. A name added after
    // Emitter is covered only once this bound is moved.
    for (int i = 0; i <= static_cast<int>(ObjName::Emitter); ++i) {
        const auto name = static_cast<ObjName>(i);
        EXPECT_EQ(ObjNameFromText(ObjNameText(name)), name);
    }
    // Reading a name is case-sensitive: "Player" is known, "player" gives an empty optional. In
    // the other direction a value outside the list, such as 99, gives an empty text.
    EXPECT_FALSE(ObjNameFromText("player").has_value());
    EXPECT_EQ(ObjNameText(static_cast<ObjName>(99)), "");
}

}  // namespace
