// The level converter: a Tiled map of every kind becomes the template the game's
// obstacles expect; bad maps fail with "file: object: message"; a hand-made template goes
// through the importer and back unchanged; the recorder's strokes read back as hints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "engine/Template.h"
#include "game/data/JsonTools.h"
#include "game/level/TiledLevelMap.h"
#include "support/TempDir.h"
#include "tiledconv/LevelConverter.h"
#include "tiledconv/LevelImporter.h"
#include "tiledconv/TemplateCompare.h"
#include "tiledconv/Tiledconv.h"

namespace {

using nlohmann::json;
using namespace Tiledconv;

// Builds one entry of a Tiled "properties" array. Tiled stores custom properties as a list of
// name, type and value, not as keys, so the tests below reach them by position: properties[0] of
// the map is "level", properties[5] is "crownThree". The declared type counts as well as the
// value: a "level" of type string is refused even when its text is "3".
json Prop(const char* name, const char* type, json value) { return {{"name", name}, {"type", type}, {"value", std::move(value)}}; }

// A plain Tiled rectangle: x and y are the top-left corner in pixels, and no shape key is set,
// which is how Tiled marks a rectangle. Callers turn it into another shape by adding "ellipse" or
// "point". The "properties" key is left out when there are none, so an object without properties
// looks the way Tiled saves it.
json Rect(int id, const char* name, const char* type, double x, double y, double w, double h, json props = json::array()) {
    json o = {{"id", id}, {"name", name}, {"type", type}, {"x", x}, {"y", y}, {"width", w}, {"height", h}, {"rotation", 0}, {"visible", true}};
    if (!props.empty()) o["properties"] = std::move(props);
    return o;
}

// A Tiled point object: x and y are the spout's own position, not a corner, because the size is
// zero and no half width has to be added. SpoutL at pixel (580, 830) is therefore level (-1.2,
// 1.7).
json Spout(int id, const char* name, double x, double y, json props) {
    json o = Rect(id, name, "emitter", x, y, 0, 0, std::move(props));
    o["point"] = true;
    return o;
}

// 14 x 20 tiles of 100 pixels: level (0, 0) is pixel (700, 1000), y up is pixels down.
json EveryKindMap() {
    // Turned 90 degrees clockwise about its corner (300, 500), the ramp's centre offset (50, 10)
    // becomes (-10, 50). The centre is then pixel (290, 550), which is level (-4.1, 4.5). A
    // converter that ignored the pivot would give (-3.5, 4.9).
    json ramp = Rect(4, "Ramp", "blue", 300, 500, 100, 20);
    ramp["rotation"] = 90;
    // Width and height must stay equal, as an oval peg is refused. The centre is pixel (800,
    // 1000), so the peg sits at level (1, 0) with a radius of 15 pixels, or 0.15.
    json peg = Rect(6, "Peg", "peg", 785, 985, 30, 30);
    peg["ellipse"] = true;
    // The first emitter in the map becomes the template's "emission"; SpoutR after it goes to
    // "emissList". Swapping the two would swap those expectations.
    json spoutL = Spout(10, "SpoutL", 580, 830,
                        {Prop("spawnNum", "int", 40), Prop("waitTime", "int", 6), Prop("spawn_interval", "float", 0.06)});
    spoutL["rotation"] = 90;
    // Polyline points are offsets from the object's x and y. The second one, (100, -10), is pixel
    // (600, 950) and so level (-1, 0.5): a negative pixel offset moves up. The stroke has to stay
    // inside the drawing area, pixels 440 to 960 across and 550 to 1450 down.
    json stroke = {{"id", 13}, {"name", "stroke 1"}, {"type", ""}, {"x", 500}, {"y", 960}, {"rotation", 0},
                   {"polyline", json::array({{{"x", 0}, {"y", 0}}, {{"x", 100}, {"y", -10}}, {{"x", 200}, {"y", 0}}})}};
    // Wraps objects in a Tiled object layer. The layer's name tells the hint strokes from the
    // solution strokes, whose objects look the same.
    const auto layer = [](int id, const char* name, json objects) {
        return json{{"id", id}, {"name", name}, {"type", "objectgroup"}, {"objects", std::move(objects)}};
    };
    // Positions in this map are part of the tests. Layers 0 to 3 are bounds, playfield, drawing
    // and hints; on the playfield Floor is 0, Cup 1, Paddle 3, Peg 4, Crate 5, SpoutL 8 and SpoutR
    // 9. Append new objects or properties at the end, or adjust the indices used in the bad-map
    // cases. The next ids, 14 and 5, are checked by the recorder test.
    return {
        {"width", 14}, {"height", 20}, {"tilewidth", 100}, {"tileheight", 100}, {"infinite", false},
        {"orientation", "orthogonal"}, {"type", "map"}, {"nextobjectid", 14}, {"nextlayerid", 5},
        {"properties", {Prop("level", "int", 3), Prop("unlock", "int", 2), Prop("rewardGold", "int", 10),
                        Prop("crownBudget", "float", 220), Prop("crownTwo", "float", 110), Prop("crownThree", "float", 72.5),
                        Prop("guide", "bool", true)}},
        {"layers",
         {layer(1, "bounds", {Rect(1, "bottom", "bound", 0, 1550, 1400, 300)}),
          layer(2, "playfield",
                {Rect(2, "Floor", "yellow", 620, 1300, 160, 30),
                 Rect(3, "Cup", "cup", 650, 1173, 100, 124, {Prop("target", "int", 15)}),
                 ramp,
                 Rect(5, "Paddle", "paddle", 500, 900, 120, 16, {Prop("angularVelocity", "float", 120)}),
                 peg,
                 Rect(7, "Crate", "drop", 870, 870, 60, 60, {Prop("mass", "float", 3)}),
                 Rect(8, "Sponge", "sponge", 630, 1080, 140, 40),
                 Rect(9, "Slider", "yellow", 400, 700, 100, 20, {Prop("velocityX", "float", 0.5)}),
                 spoutL,
                 Spout(11, "SpoutR", 850, 850,
                       {Prop("spawnNum", "int", 90), Prop("waitTime", "int", 8), Prop("spawn_interval", "float", 0.08),
                        Prop("particlesState", "string", "LAVA"), Prop("minNumPer", "int", 1), Prop("maxNumPer", "int", 2)})}),
          layer(3, "drawing", {Rect(12, "drawing area", "drawArea", 440, 550, 520, 900)}),
          layer(4, "hints", {stroke})}}};
}

// Finds a direct child by name and returns the first match as a reference into mapTemplate, so the
// template must outlive the result. A missing name is recorded with ADD_FAILURE, because the fatal
// gtest assertions need a function that returns void.
const json& Child(const json& mapTemplate, const std::string& name) {
    for (const json& child : mapTemplate["children"]) {
        if (child["name"] == name) return child;
    }
    // Static, since the function returns a reference and a local null would be gone by the time
    // the caller reads it.
    static const json none;
    ADD_FAILURE() << "no child " << name;
    return none;
}

TEST(TiledconvConvert, EveryKindBuildsTheObjectTreeTheGameExpects) {
    // The map goes in as text, so the test covers parsing too. The 3 is the map's number and gives
    // the template its name, map3, and the hints theirs, "3".
    const ConvertedLevel level = ConvertLevel(EveryKindMap().dump(), 3, "levels/map3.json");
    const json& t = level.mapTemplate;
    EXPECT_EQ(t["name"], "map3");

    std::vector<std::string> names;
    std::vector<json> indices;
    for (const json& child : t["children"]) {
        names.push_back(child["name"]);
        // An obstacle carries its index in its first component. A spout has an empty component
        // list, so it is recorded as null instead of reading an element that is not there.
        indices.push_back(child["components"].empty() ? json() : child["components"][0].value("index", json()));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bound", "Floor", "Cup", "Ramp", "Paddle", "Peg", "Crate", "Sponge", "Slider",
                                               "SpoutL", "SpoutR"}))
        << "map order; the drawing area is no object of the game";
    EXPECT_EQ(indices, (std::vector<json>{1, 2, 3, 4, 5, 6, 7, 8, 9, json(), json()})) << "obstacles are numbered in order";

    // The emission refers to its spout by path, "SpoutL/point": the object's name and then its
    // child "point". Optional settings that the map does not give, such as particlesState for
    // SpoutL, are absent from the result, which the comparison of whole objects checks.
    const json& emission = t["components"][0]["emission"];
    EXPECT_EQ(emission, (json{{"emissPoint", "SpoutL/point"}, {"spawnNum", 40}, {"waitTime", 6}, {"spawn_interval", 0.06}}));
    ASSERT_EQ(t["components"][0]["emissList"].size(), 1u);
    EXPECT_EQ(t["components"][0]["emissList"][0],
              (json{{"emissPoint", "SpoutR/point"}, {"spawnNum", 90}, {"waitTime", 8}, {"spawn_interval", 0.08},
                    {"particlesState", "LAVA"}, {"minNumPer", 1}, {"maxNumPer", 2}}));

    // The bound's rectangle has its centre at pixel (700, 1700), which is level (0, -7). The place
    // is held in the collider's offset, not in a transform. nlohmann compares whole and floating
    // numbers by value, so -7 here also matches -7.0.
    EXPECT_EQ(Child(t, "Bound")["components"][1],
              (json{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"offset", {0, -7}}, {"size", {14, 3}}}));
    // The centre is pixel (700, 1315), hence y = (1000 - 1315) / 100 = -3.15. Comparing the whole
    // transform also shows that an object without rotation gets no localEulerAngles.
    EXPECT_EQ(Child(t, "Floor")["transform"], (json{{"localPosition", {0, -3.15, 0}}}));
    // The picture is stretched to the block's size: 160 x 30 pixels are 1.6 x 0.3 units, and 1.6 /
    // 2.56 = 0.625 while 0.3 / 0.64 = 0.46875, rounded to four decimals.
    EXPECT_EQ(Child(t, "Floor")["children"][0]["transform"]["localScale"], (json{0.625, 0.4688, 1}));
    EXPECT_EQ(Child(t, "Cup")["transform"], (json{{"localPosition", {0, -2.35, 0}}}));
    EXPECT_EQ(Child(t, "Cup")["components"][0]["succeedNum"], 15);
    EXPECT_EQ(Child(t, "Cup")["children"].size(), 7u) << "picture, walls, top, area, face";
    // Tiled turns clockwise about the top-left corner; the game counter-clockwise about the centre.
    EXPECT_EQ(Child(t, "Ramp")["transform"], (json{{"localPosition", {-4.1, 4.5, 0}}, {"localEulerAngles", {0, 0, -90}}}));
    EXPECT_EQ(Child(t, "Ramp")["components"][0]["type"], "ObsBule");
    // With a body, component 1 is the Rigidbody2D; the peg below has no body, so its component 1
    // is the collider. These checks depend on the order of the components, not just on their
    // presence.
    EXPECT_EQ(Child(t, "Paddle")["components"][1], (json{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"angularVelocity", 120}}));
    EXPECT_EQ(Child(t, "Paddle")["children"][0]["transform"]["localScale"], (json{0.4688, 0.5, 1}));
    EXPECT_EQ(Child(t, "Peg")["transform"], (json{{"localPosition", {1, 0, 0}}}));
    EXPECT_EQ(Child(t, "Peg")["components"][1], (json{{"type", "CircleCollider2D"}, {"radius", 0.15}}));
    EXPECT_EQ(Child(t, "Crate")["components"][1], (json{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"mass", 3}}));
    // The braces make json{"pic"} an array with one string, not the string itself, so the expected
    // value is a list of child names.
    EXPECT_EQ(Child(t, "Sponge")["components"][0]["listChange"], (json{"pic"}));
    EXPECT_EQ(Child(t, "Slider")["components"][1], (json{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"velocity", {0.5, 0}}}));
    EXPECT_EQ(Child(t, "SpoutL")["transform"], (json{{"localPosition", {-1.2, 1.7, 0}}, {"localEulerAngles", {0, 0, -90}}}));
    EXPECT_EQ(Child(t, "SpoutR")["children"][0]["components"][0]["color"], "#FF7B7B") << "a lava spout is red";

    // Each hint point is a string that itself contains JSON, so this compares exact text: digits,
    // key order and the absence of spaces all matter.
    EXPECT_EQ(level.hints, (json{{"name", "3"},
                                 {"lines", {{{"points", {"{\"x\":-2,\"y\":0.4}", "{\"x\":-1,\"y\":0.5}", "{\"x\":0,\"y\":0.4}"}}}}}}));
    EXPECT_EQ(level.row.level, 3);
    EXPECT_EQ(level.row.map, 3);
    EXPECT_EQ(level.row.unlock, 2);
    EXPECT_EQ(level.row.rewardGold, 10);
    // The crown text pairs each crown count with its limit, from the loosest to the tightest: 220
    // for one, 110 for two, 72.5 for three. Whole numbers are written without a decimal part.
    EXPECT_EQ(level.row.CrownText(), "1,220;2,110;3,72.5");
    EXPECT_TRUE(level.row.guide);

    // The game's own template reader takes it: every component and field is one it knows.
    const auto root = Engine::Resources::Root();
    Engine::Resources::SetRoot(INKBLOOM_TEST_RESOURCE_ROOT);
    // The template is passed as dumped text, so the reader sees what a file would hold.
    const auto document = Engine::Template::FromText("Prefabs/Map/map3", t.dump());
    ASSERT_NE(document, nullptr);
    // Validate answers with text, and the empty string means it had nothing to report. Comparing
    // with "" instead of testing a flag puts the complaint into the test's output.
    EXPECT_EQ(document->Validate(), "");
    Engine::Resources::SetRoot(root);
}

// One way to spoil the valid map. The change edits a fresh copy of EveryKindMap, and the message
// is the full text of the error without the file name, which the command line puts in front.
struct BadMap {
    const char* what;
    std::function<void(json&)> change;
    const char* message;  // "object: message"
};

// Reaches an object by its position in EveryKindMap and returns a reference into the map, so that
// edits land there. On a non-const json a missing key or index is created as null instead of
// failing, so a wrong index can spoil the map in another way than the case intends.
json& Object(json& map, int layer, int index) { return map["layers"][layer]["objects"][index]; }

TEST(TiledconvConvert, SolutionStrokesAreGroupedByNameAndStayOutOfTheHint) {
    json map = EveryKindMap();
    // These are copies, so the changes below leave the hint stroke in layer 3 as it was. That
    // matters at the end, where the hint must still have its single line.
    json a1 = Object(map, 3, 0), a2 = a1, b = a1;
    a1["id"] = 21, a1["name"] = "A";
    // Moving the second stroke to y 900 makes it tell itself apart from the first: its first point
    // becomes (1000 - 900) / 100 = 1 high instead of 0.4.
    a2["id"] = 22, a2["name"] = "A", a2["y"] = 900;
    b["id"] = 23, b["name"] = "B", b["x"] = 520;
    // B stands between A's two strokes on purpose: grouping has to go by name, and grouping only
    // neighbours would give three solutions instead of two.
    map["layers"].push_back({{"id", 5}, {"name", "solutions"}, {"type", "objectgroup"}, {"objects", json::array({a1, b, a2})}});
    const ConvertedLevel level = ConvertLevel(map.dump(), 3, "levels/map3.json");
    ASSERT_EQ(level.solutions["solutions"].size(), 2u);
    EXPECT_EQ(level.solutions["solutions"][0]["name"], "A");
    ASSERT_EQ(level.solutions["solutions"][0]["lines"].size(), 2u) << "A's two strokes, in layer order";
    EXPECT_EQ(level.solutions["solutions"][0]["lines"][0], level.hints["lines"][0]) << "the same points as the same polyline";
    EXPECT_EQ(level.solutions["solutions"][0]["lines"][1]["points"][0], "{\"x\":-2,\"y\":1}");
    // B starts at pixel 520, which is (520 - 700) / 100 = -1.8.
    EXPECT_EQ(level.solutions["solutions"][1]["lines"][0]["points"][0], "{\"x\":-1.8,\"y\":0.4}");
    EXPECT_EQ(level.hints["lines"].size(), 1u) << "solutions never reach the game's hint";
    EXPECT_EQ(level.mapTemplate, ConvertLevel(EveryKindMap().dump(), 3, "levels/map3.json").mapTemplate)
        << "nor the level itself";
}

// Each case breaks one rule of a map that is otherwise valid, so the expected message can be
// traced to that change. For example, crownThree set to 120 is above crownTwo at 110 and breaks
// the order of the limits, and dropping the cup's type leaves a level without a goal. Faults of
// the map as a whole are reported under "map", faults of an object under its name, or under
// "object" and its id when it has none.
TEST(TiledconvConvert, ABadMapNamesTheObjectAndWhatIsWrong) {
    const std::vector<BadMap> cases = {
        {"no level", [](json& m) { m["properties"].erase(0); }, "map: property 'level' is missing"},
        {"a typo", [](json& m) { m["properties"].push_back(Prop("guied", "bool", true)); }, "map: unknown property 'guied'"},
        {"a text for a number", [](json& m) { m["properties"][0] = Prop("level", "string", "3"); },
         "map: property 'level' must be of type int"},
        {"crowns the wrong way", [](json& m) { m["properties"][5]["value"] = 120; },
         "map: the crown limits must grow: crownThree < crownTwo < crownBudget"},
        {"unlocked by itself", [](json& m) { m["properties"][1]["value"] = 3; }, "map: a level can only be unlocked by an earlier level"},
        {"an infinite map", [](json& m) { m["infinite"] = true; }, "map: an infinite map has no centre"},
        {"no tile size", [](json& m) { m.erase("tilewidth"); }, "map: \"tilewidth\" is not a positive whole number"},
        {"isometric", [](json& m) { m["orientation"] = "isometric"; }, "map: the map must be orthogonal"},
        {"no cup", [](json& m) { Object(m, 1, 1)["type"] = "yellow"; Object(m, 1, 1).erase("properties"); },
         "map: the level has no cup"},
        {"no emitter",
         [](json& m) {
             // Taken by reference, since erasing from a copy would leave the map with its
             // emitters.
             auto& objects = m["layers"][1]["objects"];
             // Indices 8 and 9 are SpoutL and SpoutR. Both have to go, because one remaining
             // emitter is enough for a level.
             objects.erase(objects.begin() + 8, objects.end());
         },
         "map: the level has no emitter"},
        {"a cup without a target", [](json& m) { Object(m, 1, 1).erase("properties"); }, "Cup: property 'target' is missing"},
        {"a resized cup", [](json& m) { Object(m, 1, 1)["width"] = 150; }, "Cup: a cup is 100 x 124 pixels (cups are one size)"},
        {"a cup drawn as an ellipse", [](json& m) { Object(m, 1, 1)["ellipse"] = true; }, "Cup: a cup must be a rectangle"},
        {"an unknown kind", [](json& m) { Object(m, 1, 0)["type"] = "lava pit"; }, "Floor: unknown type 'lava pit'"},
        {"no kind", [](json& m) { Object(m, 1, 0)["type"] = ""; }, "Floor: the object has no type"},
        {"no name", [](json& m) { Object(m, 1, 0)["name"] = ""; }, "object 2: a yellow needs a name (its object's name in the game)"},
        {"two of a name", [](json& m) { Object(m, 1, 2)["name"] = "Floor"; }, "Floor: another object has the same name"},
        {"a flat block", [](json& m) { Object(m, 1, 0)["height"] = 0; }, "Floor: the size must be positive"},
        {"a paddle that does not turn", [](json& m) { Object(m, 1, 3).erase("properties"); },
         "Paddle: property 'angularVelocity' is missing"},
        {"an oval peg", [](json& m) { Object(m, 1, 4)["height"] = 40; }, "Peg: a peg must be a circle"},
        {"a weightless drop", [](json& m) { Object(m, 1, 5)["properties"][0]["value"] = 0; }, "Crate: property 'mass' must be positive"},
        {"a turned bound", [](json& m) { Object(m, 0, 0)["rotation"] = 10; }, "bottom: a bound cannot be rotated"},
        {"an emitter that pours nothing", [](json& m) { Object(m, 1, 8)["properties"][0]["value"] = 0; },
         "SpoutL: property 'spawnNum' must be at least 1"},
        {"an emitter without its pace", [](json& m) { Object(m, 1, 8)["properties"].erase(2); },
         "SpoutL: property 'spawn_interval' must be a positive number of seconds"},
        {"an unknown liquid", [](json& m) { Object(m, 1, 9)["properties"][3]["value"] = "HONEY"; },
         "SpoutR: property 'particlesState' must be WATER, GAS or LAVA"},
        {"bursts the wrong way", [](json& m) { Object(m, 1, 9)["properties"][4]["value"] = 3; }, "SpoutR: minNumPer is above maxNumPer"},
        {"a burst floor above the game's ceiling of 1",
         [](json& m) {
             // With maxNumPer removed in the next step, the minimum of 2 is measured against the
             // ceiling of 1 that applies when none is given. The case before this one tests the
             // same rule with both values present, 3 against 2.
             Object(m, 1, 9)["properties"][4]["value"] = 2;
             Object(m, 1, 9)["properties"].erase(5);
         },
         "SpoutR: minNumPer is above maxNumPer"},
        {"an emitter as a rectangle", [](json& m) { Object(m, 1, 8).erase("point"); }, "SpoutL: an emitter must be a point"},
        {"no hint", [](json& m) { m["layers"][3]["objects"] = json::array(); },
         "map: the level has no hint stroke (a polyline in the hints layer)"},
        {"a point in the hints", [](json& m) { Object(m, 3, 0).erase("polyline"); Object(m, 3, 0)["point"] = true; },
         "stroke 1: the hint layer holds only polylines"},
        {"a one-point stroke", [](json& m) { Object(m, 3, 0)["polyline"] = json::array({{{"x", 0}, {"y", 0}}}); },
         "stroke 1: a hint stroke needs two points or more"},
        {"a stroke off the drawing area", [](json& m) { Object(m, 3, 0)["polyline"][2]["x"] = 900; },
         "stroke 1: point 3 is outside the drawing area"},
        {"a rectangle among the solutions",
         [](json& m) { m["layers"].push_back({{"id", 5}, {"name", "solutions"}, {"type", "objectgroup"},
                                              {"objects", json::array({Rect(21, "A", "", 500, 900, 10, 10)})}}); },
         "A: the solution layer holds only polylines"},
        {"a solution stroke without its solution's name",
         [](json& m) {
             // A copy of a valid hint stroke, so its points pass and the empty name is the one
             // thing wrong with it. The original stays in the hints layer, which keeps the "no
             // hint stroke" error out of the way.
             json stroke = Object(m, 3, 0);
             // With the name empty, this id is how the message identifies the stroke: "object 21".
             stroke["id"] = 21;
             stroke["name"] = "";
             m["layers"].push_back({{"id", 5}, {"name", "solutions"}, {"type", "objectgroup"}, {"objects", json::array({stroke})}});
         },
         "object 21: a solution stroke needs the solution's name (A, B, ...)"},
        {"two drawing areas", [](json& m) { m["layers"][2]["objects"].push_back(Rect(20, "more", "drawArea", 0, 0, 10, 10)); },
         "more: a level has one drawing area"},
        {"a coordinate as text", [](json& m) { Object(m, 1, 0)["x"] = "620"; }, "Floor: \"x\" is not a number"},
        {"a coordinate far away", [](json& m) { Object(m, 1, 0)["x"] = 1e300; }, "Floor: \"x\" is out of range"},
        {"a template instance", [](json& m) { Object(m, 1, 0)["template"] = "cup.tx"; },
         "Floor: object templates are not supported; detach the object"},
        {"a control character in a name", [](json& m) { Object(m, 1, 0)["type"] = "x"; Object(m, 1, 0)["name"] = "Fl\033[2Joor"; },
         "Fl?[2Joor: unknown type 'x'"},
    };
    for (const BadMap& c : cases) {
        // A new map for each case, so that one case's damage does not carry over into the next.
        json map = EveryKindMap();
        c.change(map);
        try {
            (void)ConvertLevel(map.dump(), 3, "levels/map3.json");
            // Reached when the conversion did not throw. The failure is not fatal, so the
            // remaining cases still run. An exception other than LevelError is not caught here and
            // ends the whole test as failed.
            ADD_FAILURE() << c.what << ": converted";
        } catch (const LevelError& error) {
            // The whole message has to match, so a change of wording in the converter needs a
            // change here. The last case shows that a control character from the map is printed as
            // "?" and does not reach the terminal.
            EXPECT_EQ(std::string(error.what()), c.message) << c.what;
        }
    }
}

// Reads in binary mode, so line endings arrive as they were written. A file that cannot be opened
// gives an empty string, which json::parse then rejects, so a missing output still fails the test.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ToolRun {
    int code;
    std::string out, err;
};

// Runs the tool inside the test process, with string streams in place of the console, and keeps
// the exit code with both texts. The arguments start at the command, such as "build", without a
// program name.
ToolRun Tiledconv(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = RunTiledconv(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(TiledconvCommandLine, TheBuildPrintsFileObjectAndMessageAndWritesNothingForABadMap) {
    TempDir dir{"tiledconv"};
    const auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned and the tool opens the file.
        std::ofstream(dir.path() / name, std::ios::binary) << text;
        return (dir.path() / name).string();
    };
    // Nothing creates these two files beforehand. The bad maps are run first and the good one
    // last, because the check that no template exists would fail once a good build has written it.
    const std::string tpl = (dir.path() / "out.json").string(), hints = (dir.path() / "hints.json").string();
    struct Case {
        const char* what;
        std::string file;
        std::string error;  // after "<file>: "
    };
    json noCup = EveryKindMap();
    // The property is present but zero, so this reaches the range check and its own message, not
    // the "is missing" one from the converter test.
    noCup["layers"][1]["objects"][1]["properties"][0]["value"] = 0;
    // Forty opened and forty closed brackets are well-formed JSON, so the limit of 16 levels is
    // the reason for the refusal, not the syntax.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    // Building this list writes the files. The first text is 12 bytes long and simply stops, so
    // the parser reports byte 13, one past the end. The file called level.json holds a valid map,
    // which leaves its name as the only fault, and map9.json gets a path but is not written.
    const std::vector<Case> cases = {
        {"not JSON", write("map4.json", "{\"layers\": ["), "map: malformed JSON at byte 13\n"},
        {"nested too deep", write("map5.json", "{\"layers\": " + deep + "}"), "map: nested deeper than 16 levels\n"},
        {"a number beyond any double", write("map6.json", R"({"width": 1e999})"), "map: a number out of range\n"},
        {"not an object", write("map7.json", "[]"), "map: not a JSON object\n"},
        {"a bad object", write("map8.json", noCup.dump()), "Cup: property 'target' must be at least 1\n"},
        {"a file name without the map number", write("level.json", EveryKindMap().dump()),
         "map: the file must be named map<number>.json, the number of its map\n"},
        {"a missing file", (dir.path() / "map9.json").string(), "map: cannot read the file\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tiledconv({"build", c.file, "--template", tpl, "--hints", hints});
        // Code 1 stands for a map that cannot be converted; the calls at the end of this test
        // expect 2 for a wrong command line.
        EXPECT_EQ(run.code, 1) << c.what;
        // The entire error output is compared, including the final newline, so a second message or
        // a stray line would also fail.
        EXPECT_EQ(run.err, c.file + ": " + c.error) << c.what;
        EXPECT_FALSE(std::filesystem::exists(tpl)) << c.what;
    }

    const std::string good = write("map3.json", EveryKindMap().dump());
    const ToolRun run = Tiledconv({"build", good, "--template", tpl, "--hints", hints});
    // Fatal, because the lines below read files that a failed run would not have written; the
    // tool's own message is shown as the reason.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(json::parse(ReadAll(tpl))["name"], "map3");
    EXPECT_EQ(json::parse(ReadAll(hints))["lines"].size(), 1u);

    EXPECT_EQ(Tiledconv({"build", good}).code, 2) << "outputs are required";
    // An unknown command, and below it an unknown option, are refused although the map itself is
    // good.
    EXPECT_EQ(Tiledconv({"convert", good}).code, 2);
    EXPECT_EQ(Tiledconv({"build", good, "--template", tpl, "--hints", hints, "--force", "x"}).code, 2);
}

// A table row with fixed rewards and limits, so that the tests vary only level, map and unlock.
// The guide flag keeps its default, which the table prints as 0.
LevelRow Row(int level, int map, int unlock) {
    LevelRow row;
    row.level = level;
    row.map = map;
    row.unlock = unlock;
    row.rewardGold = 10;
    row.crownBudget = 200;
    row.crownTwo = 100;
    row.crownThree = 72.5;
    return row;
}

TEST(TiledconvTable, RowsAreSortedByLevelAndEveryLevelHasOneMap) {
    // The two lists run in parallel: each file is the source of the row at the same position. The
    // rows are given with level 2 first, so the expected text proves the sorting, and the map
    // numbers 7 and 3 show that the map need not equal the level.
    const std::string table = LevelTable({Row(2, 7, 1), Row(1, 3, 0)}, {"a/map7.json", "a/map3.json"});
    // Skips the first line, whose wording is left open; the check after this one asks only that it
    // starts with '#'.
    EXPECT_EQ(table.substr(table.find('\n') + 1),
              "ID\tLevel\tMap\tUnlockPreposition\tRewardGold\tCrown\tguide\n"
              "int\tint\tint\tint\tint\tstring\tint\n"
              "1\t1\t3\t0\t10\t1,200;2,100;3,72.5\t0\n"
              "2\t2\t7\t1\t10\t1,200;2,100;3,72.5\t0\n");
    EXPECT_EQ(table[0], '#') << "the generated source says where it comes from";

    // Returns the error text, so both failures can be checked with a plain comparison. When
    // nothing is thrown it returns "no failure", which shows up as a mismatch instead of passing
    // unnoticed.
    const auto failure = [](const std::vector<LevelRow>& rows, const std::vector<std::string>& files) {
        try {
            (void)LevelTable(rows, files);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    // The error is placed on the later file and mentions the earlier one that already holds the
    // level.
    EXPECT_EQ(failure({Row(1, 1, 0), Row(1, 2, 0)}, {"a/map1.json", "a/map2.json"}),
              "a/map2.json: map: level 1 is also the level of a/map1.json");
    // Level 2 is missing between 1 and 3. The file after the gap is the one named.
    EXPECT_EQ(failure({Row(1, 1, 0), Row(3, 3, 1)}, {"a/map1.json", "a/map3.json"}),
              "a/map3.json: map: level 3 follows level 1; levels are numbered 1, 2, 3... without gaps");
}

// A hand-made template in the shipped style: every obstacle kind, a turned block, two spouts.
constexpr const char* HandMadeTemplate = R"({
  "name": "map5",
  "components": [{"type": "MapElement",
    "emission": {"emissPoint": "Spout/point", "spawnNum": 45, "waitTime": 6, "spawn_interval": 0.06},
    "emissList": [{"emissPoint": "Gas/point", "spawnNum": 60, "waitTime": 6, "spawn_interval": 0.08, "particlesState": "GAS"}]}],
  "children": [
    {"name": "Bound", "components": [{"type": "ObsBoundRestartGame", "index": 1},
      {"type": "BoxCollider2D", "isTrigger": true, "offset": [0, -7.0], "size": [14, 3]},
      {"type": "BoxCollider2D", "isTrigger": true, "offset": [-5.0, 0], "size": [3, 20]}]},
    {"name": "Slope", "transform": {"localPosition": [0.6, 1.2, 0], "localEulerAngles": [0, 0, -30.2564]},
     "components": [{"type": "ObsBule", "index": 2}, {"type": "BoxCollider2D", "size": [1.3892, 0.25]}],
     "children": [{"name": "pic", "transform": {"localScale": [0.5427, 0.3906, 1]},
       "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/BlockBlue", "sortingOrder": 2}]}]},
    {"name": "Cup", "transform": {"localPosition": [1.3, 2.65, 0], "localEulerAngles": [0, 0, 180]},
     "components": [{"type": "ObsCup", "index": 3, "succeedNum": 18, "expression": "expression", "objName": "Cup"},
                    {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 10}],
     "children": [
      {"name": "pic", "transform": {"localScale": [0.6, 0.6, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Cup", "sortingOrder": 5}]},
      {"name": "left", "transform": {"localPosition": [-0.414, 0.006, 0], "localEulerAngles": [0, 0, 8.62]}, "components": [{"type": "BoxCollider2D", "size": [0.06, 1.2016]}]},
      {"name": "right", "transform": {"localPosition": [0.414, 0.006, 0], "localEulerAngles": [0, 0, -8.62]}, "components": [{"type": "BoxCollider2D", "size": [0.06, 1.2016]}]},
      {"name": "bottom", "transform": {"localPosition": [0, -0.62, 0]}, "components": [{"type": "BoxCollider2D", "size": [0.66, 0.06]}]},
      {"name": "top", "transform": {"localPosition": [0, 0.62, 0]}, "components": [{"type": "BoxCollider2D", "isTrigger": true, "density": 0, "size": [1.0, 0.04]}]},
      {"name": "area", "transform": {"localPosition": [0, -0.08, 0]}, "components": [{"type": "BoxCollider2D", "isTrigger": true, "density": 0, "size": [0.58, 1.0]}]},
      {"name": "expression", "transform": {"localPosition": [0, -0.3, 0], "localScale": [0.35, 0.35, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/UI_expression_2", "sortingOrder": 7}]}]},
    {"name": "Paddle", "transform": {"localPosition": [-0.7, -0.1, 0]},
     "components": [{"type": "ObsYellow", "index": 4}, {"type": "Rigidbody2D", "bodyType": "Kinematic", "angularVelocity": -150},
                    {"type": "BoxCollider2D", "size": [1.2, 0.16]}],
     "children": [{"name": "pic", "transform": {"localScale": [0.4688, 0.5, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Paddle", "sortingOrder": 3}]}]},
    {"name": "Peg", "transform": {"localPosition": [-1.45, -0.17, 0]},
     "components": [{"type": "ObsPoint", "index": 5}, {"type": "CircleCollider2D", "radius": 0.1}],
     "children": [{"name": "pic", "transform": {"localScale": [0.3125, 0.3125, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Peg", "sortingOrder": 2}]}]},
    {"name": "Crate", "transform": {"localPosition": [0.2, 0.9, 0]},
     "components": [{"type": "ObsDrop", "index": 6}, {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 2}, {"type": "BoxCollider2D", "size": [0.6, 0.6]}],
     "children": [{"name": "pic", "transform": {"localScale": [0.4688, 0.4688, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Drop", "sortingOrder": 3}]}]},
    {"name": "Sponge", "transform": {"localPosition": [0.9, -1.0, 0]},
     "components": [{"type": "ObsSponge", "index": 7, "listChange": ["pic"], "objName": "Sponge"}, {"type": "BoxCollider2D", "size": [1.4, 0.4]}],
     "children": [{"name": "pic", "transform": {"localScale": [0.5469, 0.4167, 1]},
       "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Sponge", "sortingOrder": 2, "color": "#FFE27A"},
                      {"type": "ObjTweenColor", "duration": 0.8, "ease": "OutQuad"}]}]},
    {"name": "Wall", "transform": {"localPosition": [1.98, 2.67, 0]},
     "components": [{"type": "ObsYellow", "index": 8}, {"type": "BoxCollider2D", "size": [0.14, 1.3]}],
     "children": [{"name": "pic", "transform": {"localScale": [0.0547, 2.0312, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/BlockYellow", "sortingOrder": 2}]}]},
    {"name": "Spout", "transform": {"localPosition": [-1.9, 0.9, 0], "localEulerAngles": [0, 0, 90]}, "components": [],
     "children": [{"name": "pic", "transform": {"localScale": [0.5, 0.5, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Spout", "sortingOrder": 8, "color": "#FFFFFF"}]},
                  {"name": "point", "transform": {"localPosition": [0, -0.42, 0]}}]},
    {"name": "Gas", "transform": {"localPosition": [-1.1, -1.1, 0], "localEulerAngles": [0, 0, 180]}, "components": [],
     "children": [{"name": "pic", "transform": {"localScale": [0.5, 0.5, 1]}, "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Spout", "sortingOrder": 8, "color": "#CFEAFF"}]},
                  {"name": "point", "transform": {"localPosition": [0, -0.42, 0]}}]}
  ]})";

TEST(TiledconvImport, AHandMadeLevelGoesThroughItsTiledMapAndBackUnchanged) {
    const json original = json::parse(HandMadeTemplate);
    // The points have at most two decimals, the precision the hints are written with; a finer
    // point could not come back as the same text.
    const json hints = json::parse(R"({"name": "5", "lines": [
        {"points": ["{\"x\":-2,\"y\":0.38}", "{\"x\":-1.89,\"y\":0.38}", "{\"x\":0.97,\"y\":-1.8}"]},
        {"points": ["{\"x\":1.5,\"y\":-0.12}", "{\"x\":2.5,\"y\":-0.13}"]}]})");
    // The wanted row comes second, after the one for map 4, so it has to be found by its Map
    // column. Its values differ from the first row's, which would reveal a wrong pick in the
    // checks below.
    const LevelRow row = RowOfMap("ID\tLevel\tMap\tUnlockPreposition\tRewardGold\tCrown\tguide\n"
                                  "int\tint\tint\tint\tint\tstring\tint\n"
                                  "4\t4\t4\t3\t10\t1,220;2,115;3,70\t0\n"
                                  "5\t5\t5\t4\t15\t1,240;2,120;3,72.5\t1\n",
                                  5);
    EXPECT_EQ(row.level, 5);
    const json map = ImportLevel(original, hints, row);
    // Going through Dump means that the way back starts from the text of a map file, not from the
    // object in memory.
    const std::string text = Game::TiledLevelMap::Dump(map);

    const ConvertedLevel back = ConvertLevel(text, 5, "levels/map5.json");
    // Compared with CompareTemplates and not with ==, because sizes, angles and positions pass
    // through pixels and may differ in the last decimals. An empty list means no difference, and
    // on failure gtest prints the paths that differ.
    EXPECT_EQ(CompareTemplates(original, back.mapTemplate), std::vector<std::string>{});
    EXPECT_EQ(back.hints, hints) << "the same point texts, two decimals";
    EXPECT_EQ(back.row.CrownText(), "1,240;2,120;3,72.5");
    EXPECT_EQ(back.row.unlock, 4);
    EXPECT_EQ(back.row.rewardGold, 15);
    EXPECT_TRUE(back.row.guide);

    // The map is one Tiled can hold: objects on the playfield layer carry the kinds.
    std::vector<std::string> kinds;
    // Layer 1 leaves out the bound, which belongs to layer 0. Paddle and Wall are both ObsYellow
    // in the template, yet one comes back as "paddle" and the other as "yellow": the importer has
    // to look at the turning body too, not just at the component's type.
    for (const json& o : map["layers"][1]["objects"]) kinds.push_back(o["type"]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"blue", "cup", "paddle", "peg", "drop", "sponge", "yellow", "emitter", "emitter"}));

    // A template that is no level object is refused, not guessed at.
    json odd = original;
    // Lamp has a component but no obstacle type, and unlike the spouts it has no "point" child and
    // is not named by an emission. The triple braces make an array holding one object.
    odd["children"].push_back({{"name", "Lamp"}, {"components", {{{"type", "SpriteRenderer"}}}}});
    try {
        (void)ImportLevel(odd, hints, row);
        ADD_FAILURE() << "imported";
    } catch (const LevelError& error) {
        EXPECT_EQ(std::string(error.what()), "Lamp: no level object kind matches this template object");
    }
}

// Four edits, three reported. Named children appear in the path by name, array entries by index,
// and the differences follow the order of the template, Cup before Peg before Spout, not the order
// of the edits.
TEST(TiledconvCompare, DifferencesAreNamedByPathAndRoundingIsForgiven) {
    const json a = json::parse(HandMadeTemplate);
    json b = a;
    EXPECT_TRUE(CompareTemplates(a, b).empty());
    b["children"][2]["components"][0]["succeedNum"] = 19;
    b["children"][1]["transform"]["localPosition"][0] = 0.60004;  // within rounding
    // A change of 0.001 is reported, while the 0.00004 above is not, so the tolerance lies between
    // the two.
    b["children"][4]["children"][0]["transform"]["localScale"][1] = 0.3135;
    // For lists of different length the report gives the two counts.
    b["children"][8]["components"].push_back({{"type", "Rigidbody2D"}});
    EXPECT_EQ(CompareTemplates(a, b), (std::vector<std::string>{
                                          "children[Cup].components[0].succeedNum: 18 against 19",
                                          "children[Peg].children[pic].transform.localScale[1]: 0.3125 against 0.3135",
                                          "children[Spout].components: 0 entries against 1",
                                      }));
}

TEST(TiledconvRecorder, StrokesTheGameWritesIntoAMapReadBackAsItsHints) {
    json map = EveryKindMap();
    // The strokes are in level units, not pixels. The second one has a single point, which the
    // converter would refuse as a hint, so it has to be dropped on writing. The stroke already in
    // the map is replaced, not added to, since just two lines come back.
    Game::TiledLevelMap::SetHintStrokes(map, {{{-1.5f, 0.8f}, {0.2f, -0.4f}, {1.25f, -1.3f}}, {{2, 2}}, {{0, 1}, {0.5f, 1}}}, "map3");
    const ConvertedLevel level = ConvertLevel(Game::TiledLevelMap::Dump(map), 3, "levels/map3.json");
    EXPECT_EQ(level.hints["lines"],
              (json{{{"points", {"{\"x\":-1.5,\"y\":0.8}", "{\"x\":0.2,\"y\":-0.4}", "{\"x\":1.25,\"y\":-1.3}"}}},
                    {{"points", {"{\"x\":0,\"y\":1}", "{\"x\":0.5,\"y\":1}"}}}}))
        << "a one-point stroke is left out";
    // The counter started at 14 and the two strokes that were kept took one id each; the dropped
    // one used none.
    EXPECT_EQ(map["nextobjectid"], 16);

    // A map without a hint layer gets one.
    json bare = EveryKindMap();
    // Removes the hints layer, the fourth and last, and leaves bounds, playfield and drawing.
    bare["layers"].erase(3);
    Game::TiledLevelMap::SetHintStrokes(bare, {{{0, 0}, {1, 1}}}, "map3");
    ASSERT_EQ(bare["layers"].size(), 4u);
    EXPECT_EQ(bare["layers"][3]["name"], "hints");
    // The new layer takes the map's nextlayerid, 5, and the counter then moves on to 6. Taking the
    // number of layers instead would give 4, the id of the layer that was removed.
    EXPECT_EQ(bare["layers"][3]["id"], 5);
    EXPECT_EQ(bare["nextlayerid"], 6);
}

}  // namespace
