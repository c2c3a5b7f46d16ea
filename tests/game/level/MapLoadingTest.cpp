// Map loading and the level root: the shipped maps and their hint files (every template
// validates, every level names a map, cups and emitters are found, the flower is planted
// in each cup, everything sits on screen, every hint stroke can be drawn), and the
// loader's own rules (one map per number, clearing, the selected flower, missing maps).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/data/DataModuleManager.h"
#include "game/data/ItemTempDataModule.h"
#include "game/data/LevelDataModule.h"
#include "game/level/JsonControl.h"
#include "game/level/LevelFixture.h"
#include "game/level/MapControl.h"
#include "game/level/MapElement.h"
#include "game/level/ObjTween.h"
#include "game/level/ObsBoundRestartGame.h"
#include "game/level/ObsCup.h"
#include "support/ErrorLines.h"

namespace {

using namespace Engine;
using namespace Game;
using LevelTests::LevelTest;

// Takes the shipped maps through MapControl one number at a time, steps a frame so that the
// MapElement gathers its cups, and inspects the live objects: emitters, cups, planted flowers,
// colliders and sprites. Loops that build maps end each round with ClearAll and another frame, so
// that one map's objects do not turn up in the next round's searches. The last tests leave the
// shipped files aside and feed short JSON texts to Template::FromText, which pins the cup order,
// the emission defaults and the validation messages.
constexpr int kMaps = 12;

class MapLoadingTest : public LevelTest {
protected:
    // LoadMap's result is passed on as it is. The pointer is plain: loading the same number again
    // or clearing the maps destroys the object behind it, so a test that asks about a map after
    // that holds a Ref.
    MapElement* Load(int mapID) {
        MapElement* map = MapControl::Instance()->LoadMap(mapID);
        StepFrames(1);  // the map's first frame collects its cups
        return map;
    }
    // The rows belong to the module that the manager hands out, so a selection changed through
    // them is the one MapElement::SelectedFlowerIcon reads afterwards.
    static std::shared_ptr<ItemTempDataModule> Items() {
        return DataModuleManager::Instance().GetDataModule<ItemTempDataModule>();
    }
    // Makes the flower with that icon the selected one, in memory as the shop does.
    static void SelectFlower(const std::string& icon) {
        // Writing the result of the comparison into every flower row selects the match and
        // deselects the rest in one pass. An icon that no row has would leave no flower selected.
        for (const auto& item : Items()->GetDataListByType(ItemTempType::Flower)) item->SetIsSelect(item->Data().Icon() == icon);
    }
};

TEST_F(MapLoadingTest, EveryShippedTemplateValidates) {
    for (int n = 1; n <= kMaps; ++n) {
        // Loading only parses the document; nothing is instantiated, so no frame and no clearing
        // are needed. Validate answers with an empty string when it has no complaint, otherwise
        // with the text that the failure message shows.
        const auto map = Template::Load(MapControl::MapPath(n));
        ASSERT_NE(map, nullptr) << n;
        EXPECT_EQ(map->Validate(), "") << map->Path();
    }
    const auto flower = Template::Load(MapElement::FlowerTemplate);
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->Validate(), "");
}

TEST_F(MapLoadingTest, EveryLevelNamesAShippedMap) {
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    ASSERT_NE(levels, nullptr);
    ASSERT_FALSE(levels->list.empty());
    for (const auto& row : levels->list) {
        // The path is built from the row's map number and not from its level ID, since the table
        // is free to give the two different values.
        EXPECT_NE(Template::Load(MapControl::MapPath(row->Map())), nullptr) << "level " << row->ID();
    }
}

TEST_F(MapLoadingTest, MapIdIsTheSelectedLevelsMap) {
    const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
    levels->SetNowSelectLevel(7);
    // The expected number is read from the selected row instead of being written here, so
    // rearranging the maps in the level table does not break the test.
    EXPECT_EQ(MapControl::MapID(), levels->GetSelectLevelData()->Data().Map());
    EXPECT_EQ(MapControl::MapPath(3), "Prefabs/Map/map3");
}

TEST_F(MapLoadingTest, ShippedMapsCollectCupsAndEmittersAndPlantAFlowerInEachCup) {
    // The icon check further down compares sprite pointers, so it relies on Sprite::Load returning
    // the same object for the same path. Holding the sprite here keeps it alive through all the
    // rounds.
    const auto daisy = Sprite::Load("Texture/Flower_Daisy");  // the default flower
    for (int n = 1; n <= kMaps; ++n) {
        SCOPED_TRACE("map " + std::to_string(n));
        MapElement* map = Load(n);
        ASSERT_NE(map, nullptr);
        // An instantiated root carries the template's name plus a suffix, so map 3 appears in the
        // scene as "map3(Clone)".
        EXPECT_EQ(map->gameObject()->Name(), "map" + std::to_string(n) + "(Clone)");
        EXPECT_EQ(map->transform()->LocalScale(), Vector3(1, 1, 1));

        // The single emission and the entries of emissList are checked alike. The pointers lead
        // into the MapElement itself and are last used for the pouring sum, before ClearAll
        // destroys it.
        std::vector<const FlowEmissionInfo*> points{&map->emission};
        for (const auto& e : map->emissList) points.push_back(&e);
        for (const FlowEmissionInfo* e : points) {
            ASSERT_TRUE(e->emissPoint) << "every emitter has its point";
            EXPECT_TRUE(e->emissPoint->IsChildOf(map->transform()));
            EXPECT_NE(e->emissPoint->Parent(), nullptr) << "the spout's turn gives the launch direction";
            EXPECT_GT(e->spawnNum, 0);
            EXPECT_LE(e->minNumPer, e->maxNumPer);
        }

        const auto cups = map->gameObject()->GetComponentsInChildren<ObsCup>();
        ASSERT_FALSE(cups.empty());
        // Both sizes are asserted, not just expected, because the loop below indexes listCup and
        // flowers with the positions of cups.
        ASSERT_EQ(map->listCup.size(), cups.size());
        ASSERT_EQ(map->flowers.size(), cups.size());
        int needed = 0;
        for (std::size_t i = 0; i < cups.size(); ++i) {
            ObsCup* cup = map->listCup[i].Get();
            EXPECT_EQ(cup, cups[i]) << "hierarchy order";
            needed += cup->succeedNum;
            EXPECT_NE(cup->gameObject()->Name().find("Cup"), std::string::npos) << "the out-of-bounds test knows cups by name";
            Transform* area = cup->transform()->Find("area");
            ASSERT_NE(area, nullptr);
            ASSERT_NE(area->gameObject()->GetComponent<Collider2D>(), nullptr);
            EXPECT_TRUE(area->gameObject()->GetComponent<Collider2D>()->IsTrigger());
            EXPECT_NE(cup->transform()->Find("top"), nullptr);
            EXPECT_TRUE(cup->expression);
            EXPECT_TRUE(cup->GetComponent<Rigidbody2D>()->IsKinematic()) << "held until the pouring starts";

            const auto& flower = map->flowers[i];
            EXPECT_EQ(cup->Flower(), flower);
            EXPECT_EQ(flower->own.Get(), cup);
            ASSERT_TRUE(flower->go);
            EXPECT_EQ(flower->go->transform()->Parent(), cup->transform());
            EXPECT_EQ(flower->go->transform()->LocalPosition(), Vector3(0, 0, 0));
            EXPECT_EQ(flower->go->transform()->LocalEulerAngles(), Vector3(0, 0, 0));
            ASSERT_TRUE(flower->picFlowerIcon);
            EXPECT_EQ(flower->picFlowerIcon->gameObject()->Name(), MapElement::FlowerIconName);
            EXPECT_EQ(flower->picFlowerIcon->sprite, daisy);
            // Without this check a flower that has no tweens at all would pass the loop below
            // without a single comparison.
            ASSERT_FALSE(flower->tws.empty());
            for (const auto& [group, tweens] : flower->tws)
                for (const auto& tween : tweens) EXPECT_FALSE(tween->Enabled()) << "no bloom before the cup is full";
        }
        // Adds up what all emitters release, to compare with the sum of the cups' targets. With
        // the default values one emitter pours 50 and a cup asks for 20: two cups need 40 and
        // pass, three need 60 and fail.
        int poured = 0;
        for (const FlowEmissionInfo* e : points) poured += e->spawnNum;
        EXPECT_GT(poured, needed) << "the emitters pour more than the cups need";
        MapControl::Instance()->ClearAll();
        StepFrames(1);
    }
    EXPECT_FALSE(daisy->GetTexture()->IsPlaceholder());
}

TEST_F(MapLoadingTest, ShippedMapsStayOnScreenAndHaveAnOutOfBoundsFrame) {
    for (int n = 1; n <= kMaps; ++n) {
        SCOPED_TRACE("map " + std::to_string(n));
        MapElement* map = Load(n);
        ASSERT_NE(map, nullptr);
        EXPECT_NE(map->gameObject()->GetComponentInChildren<ObsBoundRestartGame>(), nullptr);
        for (Collider2D* c : map->gameObject()->GetComponentsInChildren<Collider2D>()) {
            if (c->GetComponent<ObsBoundRestartGame>()) continue;  // the frame sits outside on purpose
            // The offset is local to the collider's object, so it goes through the transform to
            // give the world position. Only this centre point is held to the limits; the
            // collider's edges may reach further out.
            const Vector3 p = c->transform()->TransformPoint({c->Offset().x, c->Offset().y, 0});
            EXPECT_LE(std::fabs(p.x), 2.6f) << c->gameObject()->Name();
            EXPECT_LE(std::fabs(p.y), 4.5f) << c->gameObject()->Name();
        }
        for (SpriteRenderer* r : map->gameObject()->GetComponentsInChildren<SpriteRenderer>()) {
            ASSERT_TRUE(r->sprite) << r->gameObject()->Name();
            EXPECT_FALSE(r->sprite->GetTexture()->IsPlaceholder()) << r->sprite->Name();
            // For pictures the whole rectangle counts, with x and y as its lower corner. One that
            // starts at x = -1 and is 4 wide ends at 3 and fails the limit of 2.8, although its
            // centre at 1 is well inside.
            const auto bounds = r->Bounds();
            ASSERT_TRUE(bounds.has_value());
            EXPECT_GE(bounds->x, -2.8f) << r->gameObject()->Name();
            EXPECT_LE(bounds->x + bounds->width, 2.8f) << r->gameObject()->Name();
            EXPECT_GE(bounds->y, -5.0f) << r->gameObject()->Name();
            EXPECT_LE(bounds->y + bounds->height, 5.0f) << r->gameObject()->Name();
        }
        MapControl::Instance()->ClearAll();
        StepFrames(1);
    }
}

// The line drawer refuses a segment that crosses any collider except a cup's rim ("top")
// or counting zone ("area") and the liquid: every hint stroke must be drawable as it is.
TEST_F(MapLoadingTest, EveryHintStrokeCanBeDrawnOnItsMap) {
    for (int n = 1; n <= kMaps; ++n) {
        SCOPED_TRACE("map " + std::to_string(n));
        // The loop number serves three lookups: the hint file, the map and, further down, the
        // level row. The test therefore expects hint, map and level of the same number to belong
        // together.
        const auto prompt = JsonControl::Instance().GetLinePrompt(n);
        ASSERT_NE(prompt, nullptr) << "every map ships a hint";
        MapElement* map = Load(n);
        StepFrames(1);  // colliders are in the world
        ASSERT_FALSE(prompt->Data().empty());
        float ink = 0;
        for (const auto& stroke : prompt->Data()) {
            // A stroke of one point has no segment, and the loop below would skip it without
            // checking anything.
            ASSERT_GE(stroke.size(), 2u);
            for (std::size_t i = 1; i < stroke.size(); ++i) {
                const Vector2 a = stroke[i - 1], b = stroke[i];
                // Two equal points give a zero vector, which has no direction to normalise for the
                // ray.
                ASSERT_FALSE(a == b) << "points " << i - 1 << " and " << i;
                EXPECT_LE(std::fabs(b.x), 2.6f);
                EXPECT_LE(std::fabs(b.y), 4.5f);
                // Ink is counted as ten per world unit. A segment from (0, 0) to (0.3, 0.4) is 0.5
                // long and adds 5.
                ink += 10 * Vector2::Distance(a, b);
                // The ray is as long as the segment, so colliders beyond its end point are not
                // reported.
                for (const auto& hit : Physics2D::RaycastAll(a, (b - a).Normalized(), Vector2::Distance(a, b))) {
                    const GameObject* what = hit.collider->gameObject();
                    // Names are compared whole, so any other part of a cup, such as a side wall,
                    // counts as an obstacle to the stroke.
                    const bool allowed = what->Name() == "top" || what->Name() == "area";
                    EXPECT_TRUE(allowed) << "segment " << i << " crosses " << what->Name();
                }
            }
        }
        // Drawn as ordinary lines the hint stays inside the three-crown limit.
        const auto levels = DataModuleManager::Instance().GetDataModule<LevelDataModule>();
        const auto level = levels->GetDataByID(n);
        ASSERT_NE(level, nullptr);
        // The limit must not be reached: a hint that uses exactly the three-crown amount fails.
        EXPECT_LT(ink, level->dicCrown.at(3)) << "level " << n;
        (void)map;
        MapControl::Instance()->ClearAll();
        StepFrames(1);
    }
}

TEST_F(MapLoadingTest, LoadingAMapAgainLeavesOnlyTheNewOne) {
    // The plain pointer is compared only by address after the second load and must not be followed
    // then; the Ref made from it is what tells whether the object still lives.
    MapElement* first = Load(5);
    Ref<MapElement> old = first;
    MapElement* second = Load(5);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(old) << "the older map 5 is destroyed";
    EXPECT_EQ(MapControl::Instance()->mapDic.size(), 1u);
    EXPECT_EQ(MapControl::Instance()->mapDic.at(5).Get(), second);
    // mapDic could drop an entry while its object stays behind, so the scene itself is searched as
    // well.
    EXPECT_EQ(scene.FindObjectsOfType<MapElement>().size(), 1u);
}

TEST_F(MapLoadingTest, ClearAllDestroysEveryMap) {
    Ref<MapElement> a = Load(1);
    Ref<MapElement> b = Load(2);
    // Both maps alive at this point shows that a load replaces only the map of its own number: map
    // 2 has left map 1 in place.
    ASSERT_TRUE(a && b);
    MapControl::Instance()->ClearAll();
    StepFrames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(MapControl::Instance()->mapDic.empty());
}

TEST_F(MapLoadingTest, DestorySelfTakesTheWholeMapWithIt) {
    MapElement* map = Load(9);
    // The cup is a child of the map's object, so its Ref turning empty shows that the children
    // went too. It is read after a frame, which leaves room for a deferred destruction.
    Ref<ObsCup> cup = map->listCup.at(0);
    map->DestorySelf();
    StepFrames(1);
    EXPECT_FALSE(cup);
}

TEST_F(MapLoadingTest, AMissingMapYieldsNothing) {
    TestSupport::LogCatcher log;
    TestSupport::ExpectErrorLines("Template not found: Prefabs/Map/map404", 1);
    // Calls LoadMap directly because nothing appears that would need a frame. The failed load logs
    // one error line and leaves no entry under 404, so mapDic does not hold an empty reference.
    EXPECT_EQ(MapControl::Instance()->LoadMap(404), nullptr);
    EXPECT_TRUE(log.Contains("Prefabs/Map/map404"));
    EXPECT_TRUE(MapControl::Instance()->mapDic.empty());
}

TEST_F(MapLoadingTest, TheSelectedFlowerShowsFromTheNextMapOn) {
    MapElement* map = Load(9);
    // This refers to an element inside the first map's own vector. The second Load(9) destroys
    // that map, so the flower must not be used after it.
    const auto& flower = map->flowers.at(0);
    SelectFlower("Flower_Rose");
    EXPECT_EQ(MapElement::SelectedFlowerIcon(), "Flower_Rose");
    EXPECT_EQ(flower->picFlowerIcon->sprite, Sprite::Load("Texture/Flower_Daisy")) << "a planted flower keeps its picture";
    MapElement* again = Load(9);
    for (const auto& f : again->flowers) EXPECT_EQ(f->picFlowerIcon->sprite, Sprite::Load("Texture/Flower_Rose"));
}

TEST_F(MapLoadingTest, EveryFlowerPictureOfTheItemTableIsShipped) {
    const auto flowers = Items()->GetDataListByType(ItemTempType::Flower);
    ASSERT_FALSE(flowers.empty());
    for (const auto& item : flowers) {
        // The table stores the bare icon name, so "Flower_Rose" is looked up as
        // "Texture/Flower_Rose". The assertion above keeps an empty list from passing unnoticed.
        EXPECT_FALSE(Sprite::Load("Texture/" + item->Data().Icon())->GetTexture()->IsPlaceholder()) << item->Data().Icon();
    }
}

TEST_F(MapLoadingTest, AFullCupPlaysItsFlowersBloom) {
    MapElement* map = Load(1);
    ObsCup* cup = map->listCup.at(0).Get();
    const auto& flower = map->flowers.at(0);
    Transform* bud = flower->picFlowerIcon->transform();
    // Taken by value before the count is set, since the tween changes the transform's scale
    // afterwards.
    const Vector3 budScale = bud->LocalScale();
    // Setting the count to the target stands in for pouring. The tweens must be on as soon as the
    // call returns, in all groups, before any frame has run.
    cup->SetEnterNum(cup->succeedNum);
    for (const auto& [group, tweens] : flower->tws)
        for (const auto& tween : tweens) EXPECT_TRUE(tween->Enabled());
    StepFrames(60);
    EXPECT_GT(bud->LocalScale().x, budScale.x) << "the flower opens";
}

// A root written here: three cups, one nested deeper, and a cup switched off.
constexpr const char* kThreeCups = R"({
  "name": "test",
  "components": [{"type": "MapElement", "emission": {"emissPoint": "spout/point", "spawnNum": 5},
                  "emissList": [{"emissPoint": "spout/point", "particlesState": "LAVA", "waitTime": 0}]}],
  "children": [
    {"name": "spout", "children": [{"name": "point"}]},
    {"name": "CupA", "components": [{"type": "ObsCup"}]},
    {"name": "shelf", "children": [{"name": "CupB", "components": [{"type": "ObsCup", "succeedNum": 10}]}]},
    {"name": "CupC", "components": [{"type": "ObsCup"}]},
    {"name": "CupOff", "active": false, "components": [{"type": "ObsCup"}]}
  ]
})";

TEST_F(MapLoadingTest, AMapWithThreeCupsGetsThreeFlowers) {
    const auto document = Template::FromText("test", kThreeCups);
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->Validate(), "");
    GameObject* root = document->Instantiate();
    ASSERT_NE(root, nullptr);
    // The cups are collected in the first frame, not by Instantiate, so the list is read only
    // after it.
    StepFrames(1);
    auto* map = root->GetComponent<MapElement>();
    ASSERT_EQ(map->listCup.size(), 3u) << "active cups only";
    EXPECT_EQ(map->listCup[0]->gameObject()->Name(), "CupA");
    // The search goes depth first: CupB sits one level deeper under "shelf" but comes before CupC,
    // because the shelf comes before CupC among the root's children. Going level by level would
    // give CupA, CupC, CupB.
    EXPECT_EQ(map->listCup[1]->gameObject()->Name(), "CupB");
    EXPECT_EQ(map->listCup[2]->gameObject()->Name(), "CupC");
    EXPECT_EQ(map->listCup[1]->succeedNum, 10);
    EXPECT_EQ(map->flowers.size(), 3u);
    for (const auto& cup : map->listCup) {
        ASSERT_NE(cup->Flower(), nullptr);
        EXPECT_EQ(cup->Flower()->go->transform()->Parent(), cup->transform());
    }
    ASSERT_EQ(map->emissList.size(), 1u);
    // Both entries name "spout/point", a path that starts at the map's root, and both must resolve
    // to the very same Transform.
    EXPECT_EQ(map->emission.emissPoint.Get(), map->emissList[0].emissPoint.Get());
    EXPECT_EQ(map->emission.spawnNum, 5);
    EXPECT_EQ(map->emissList[0].particlesState, FlowObjectState::LAVA);
    // A zero written in the template is kept and not mistaken for a missing value, which would
    // give the default of 10.
    EXPECT_EQ(map->emissList[0].waitTime, 0);

    auto data = DataModuleManager::Instance().GetDataModule<LevelDataModule>()->GetDataByID(3);
    map->SetData(data);
    EXPECT_EQ(map->LevelData(), data);
}

TEST_F(MapLoadingTest, EmissionPointsReadTheirDefaultsAndRefuseNonsense) {
    const auto plain = Template::FromText(
        "plain", R"({"components": [{"type": "MapElement", "emission": {}}]})");
    GameObject* root = plain->Instantiate();
    ASSERT_NE(root, nullptr);
    // A reference into the live component: it shows what an empty emission object leaves in place,
    // with no key given.
    const FlowEmissionInfo& e = root->GetComponent<MapElement>()->emission;
    EXPECT_EQ(e.waitTime, 10);
    EXPECT_EQ(e.spawnNum, 50);
    EXPECT_EQ(e.minNumPer, 1);
    EXPECT_EQ(e.maxNumPer, 1);
    EXPECT_FLOAT_EQ(e.spawn_interval, 0.015f);
    // The lowest float lies before any time the game can report, so it marks an emitter that has
    // not released anything yet.
    EXPECT_EQ(e.lastSpawnTime, std::numeric_limits<float>::lowest());
    EXPECT_EQ(e.particlesState, FlowObjectState::WATER);
    EXPECT_FALSE(e.emissPoint);
    EXPECT_EQ(e.SpawnedNum(), 0);

    // Each row holds the text of an emission value and a word that the complaint must contain. The
    // cases are an unknown state, a maximum below the minimum, a negative count, a path that leads
    // nowhere, a key in the wrong case and an array in place of an object.
    const struct {
        const char* emission;
        const char* complaint;
    } bad[] = {
        {R"({"particlesState": "MUD"})", "particlesState"},
        {R"({"minNumPer": 3, "maxNumPer": 2})", "maxNumPer"},
        {R"({"spawnNum": -1})", "spawnNum"},
        {R"({"emissPoint": "nowhere"})", "emission.emissPoint"},
        {R"({"spawnnum": 4})", "spawnnum"},
        {R"([1])", "emission"},
    };
    for (const auto& c : bad) {
        // The fragment becomes the value of "emission" in an otherwise valid document. All the
        // results are well-formed JSON, so FromText accepts them and the refusal has to come from
        // Validate.
        const std::string text =
            std::string(R"({"components": [{"type": "MapElement", "emission": )") + c.emission + "}]}";
        const auto t = Template::FromText("bad", text);
        ASSERT_NE(t, nullptr);
        const std::string error = t->Validate();
        // Only the offending key or path is searched for, which leaves the rest of the message
        // free to change.
        EXPECT_NE(error.find(c.complaint), std::string::npos) << c.emission << " -> " << error;
    }
}

}  // namespace
