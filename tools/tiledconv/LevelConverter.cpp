/*
 * Turns a level drawn in Tiled into the game's map template, hint lines, solution lines and a row
 * of the level table. ConvertLevel reads the text and runs one Converter over it: map properties,
 * names and the drawing area are checked first, then each object becomes a child of the template,
 * and the strokes come last because they are tested against the drawing area. The first rule
 * broken throws, so no partial level comes out. LevelTable later joins the rows of many maps into
 * one source text and checks their numbering.
 */
#include "tiledconv/LevelConverter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <set>

#include "game/data/JsonTools.h"

namespace Tiledconv {

namespace {

// Picture sizes in level units (the art is drawn at 100 pixels a unit, see assets/svg).
constexpr double BlockWidth = 2.56, BlockHeight = 0.64;
// The picture sizes serve as divisors: a part's size over its picture's size gives the scale, so a
// drop 2.56 units wide gets 2.56 / 1.28 = 2.
constexpr double DropSide = 1.28;
constexpr double PegSide = 0.64;
constexpr double SpongeWidth = 2.56, SpongeHeight = 0.96;
// A paddle's picture is drawn thicker than its collider: its height scale is fixed.
constexpr double PaddleWidth = 2.56, PaddlePictureScaleY = 0.5;
// Cups are one size: the rectangle a designer places is the cup's outline.
constexpr double CupWidthPixels = 100, CupHeightPixels = 124;
// Room for small drawing inaccuracies: a cup 100.4 pixels wide passes, one of 100.6 does not.
constexpr double SizeTolerancePixels = 0.5;

// Template numbers carry four decimals, an exact half going to the even digit (as the
// hand-made templates had them); whole numbers are written as integers.
nlohmann::json Num(double value) {
    // Under the default rounding mode nearbyint sends halves to the even digit: 0.00005 becomes
    // 0.5 and then 0, while 2.56 comes back unchanged.
    double rounded = std::nearbyint(value * 10000) / 10000;
    if (rounded == 0) rounded = 0;  // no "-0"
    // The 1e9 limit keeps the value well inside the integer's range; larger whole numbers stay
    // floating point.
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e9) return static_cast<long long>(rounded);
    return rounded;
}

nlohmann::json Vec3(double x, double y, double z) { return nlohmann::json::array({Num(x), Num(y), Num(z)}); }
nlohmann::json Vec2(double x, double y) { return nlohmann::json::array({Num(x), Num(y)}); }

// A part's place after conversion. The angle has the opposite sign to Tiled's rotation, which runs
// clockwise.
struct Placement {
    double x = 0, y = 0;  // level units
    double angle = 0;     // degrees, counter-clockwise
};

// The centre of a rectangle or ellipse: Tiled turns it clockwise about its top-left corner.
Placement Centre(const TiledObject& o, const Game::TiledFrame& frame) {
    // Half the width and half the height are rotated and added to the corner. For a 100 x 40
    // rectangle at (100, 200) turned by 90 degrees, cos is 0 and sin is 1, so the centre is (100 -
    // 20, 200 + 50) = (80, 250) and the resulting angle is -90.
    const double r = o.rotation * std::acos(-1.0) / 180;
    const double cx = o.x + o.width / 2 * std::cos(r) - o.height / 2 * std::sin(r);
    const double cy = o.y + o.width / 2 * std::sin(r) + o.height / 2 * std::cos(r);
    return {frame.LevelX(cx), frame.LevelY(cy), -o.rotation};
}

nlohmann::json Transform(const Placement& p) {
    nlohmann::json transform = {{"localPosition", Vec3(p.x, p.y, 0)}};
    // The test uses the rounded number, so an angle such as 0.00004 is left out instead of being
    // written as 0.
    if (Num(p.angle) != 0) transform["localEulerAngles"] = Vec3(0, 0, p.angle);
    return transform;
}

// Builds the child object that shows a part. It is named "pic", and the sponge's listChange refers
// to it by that name, so the two must stay the same. Without a color the key is left out.
nlohmann::json Picture(const std::string& sprite, int order, double scaleX, double scaleY, const char* color = nullptr) {
    nlohmann::json renderer = {{"type", "SpriteRenderer"}, {"sprite", sprite}, {"sortingOrder", order}};
    if (color) renderer["color"] = color;
    return {{"name", "pic"},
            {"transform", {{"localScale", Vec3(scaleX, scaleY, 1)}}},
            {"components", nlohmann::json::array({renderer})}};
}

// "a cup", "an emitter".
std::string Article(const std::string& kind) {
    const bool vowel = !kind.empty() && std::string_view("aeiou").find(kind[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + Shown(kind);
}

// The callers pass the shape with its article, giving messages such as "a cup must be a
// rectangle".
void RequireShape(const TiledObject& o, Shape shape, const char* what) {
    if (o.shape != shape) throw LevelError(o.Label(), Article(o.kind) + " must be " + what);
}

// Width and height in level units; both must be positive.
std::pair<double, double> Size(const TiledObject& o) {
    if (o.width <= 0 || o.height <= 0) throw LevelError(o.Label(), "the size must be positive");
    return {o.width / Game::TiledFrame::PixelsPerUnit, o.height / Game::TiledFrame::PixelsPerUnit};
}

// angularVelocity (degrees a second, counter-clockwise) and velocityX/velocityY (units a
// second) make a part move: it gets a kinematic body with these speeds.
std::optional<nlohmann::json> Motion(Properties& props) {
    // All three are read before the early return, so each counts as read when the caller refuses
    // unread properties. Presence decides, not value: an angularVelocity of 0 still gives the part
    // a body.
    const std::optional<double> spin = props.Float("angularVelocity");
    const std::optional<double> vx = props.Float("velocityX");
    const std::optional<double> vy = props.Float("velocityY");
    if (!spin && !vx && !vy) return std::nullopt;
    nlohmann::json body = {{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}};
    if (spin) body["angularVelocity"] = Num(*spin);
    // A missing axis is 0: velocityX = 2 alone gives [2, 0].
    if (vx || vy) body["velocity"] = Vec2(vx.value_or(0), vy.value_or(0));
    return body;
}

// Parsed once and shared by reference; Obstacle copies it into each cup. The offsets are relative
// to the cup's centre and fit only the one cup size that Obstacle accepts.
const nlohmann::json& CupParts() {
    // The cup's walls, its counting zone "area" and its face "expression" (ObsCup).
    static const nlohmann::json parts = nlohmann::json::parse(R"([
      {"name": "pic", "transform": {"localScale": [0.6, 0.6, 1]},
       "components": [{"type": "SpriteRenderer", "sprite": "Texture/Game/Cup", "sortingOrder": 5}]},
      {"name": "left", "transform": {"localPosition": [-0.414, 0.006, 0], "localEulerAngles": [0, 0, 8.62]},
       "components": [{"type": "BoxCollider2D", "size": [0.06, 1.2016]}]},
      {"name": "right", "transform": {"localPosition": [0.414, 0.006, 0], "localEulerAngles": [0, 0, -8.62]},
       "components": [{"type": "BoxCollider2D", "size": [0.06, 1.2016]}]},
      {"name": "bottom", "transform": {"localPosition": [0, -0.62, 0]},
       "components": [{"type": "BoxCollider2D", "size": [0.66, 0.06]}]},
      {"name": "top", "transform": {"localPosition": [0, 0.62, 0]},
       "components": [{"type": "BoxCollider2D", "isTrigger": true, "density": 0, "size": [1.0, 0.04]}]},
      {"name": "area", "transform": {"localPosition": [0, -0.08, 0]},
       "components": [{"type": "BoxCollider2D", "isTrigger": true, "density": 0, "size": [0.58, 1.0]}]},
      {"name": "expression", "transform": {"localPosition": [0, -0.3, 0], "localScale": [0.35, 0.35, 1]},
       "components": [{"type": "SpriteRenderer", "sprite": "Texture/UI_expression_2", "sortingOrder": 7}]}
    ])");
    return parts;
}

// The spout's tint tells the liquid apart before it pours.
const char* SpoutColor(const std::string& state) {
    // Emitter has already limited the state to three values, so the last return stands for WATER.
    if (state == "GAS") return "#CFEAFF";
    if (state == "LAVA") return "#FF7B7B";
    return "#FFFFFF";
}

// Converts one level. An instance is meant for a single Run, since boundSlot and the level it
// holds belong to that one conversion.
class Converter {
public:
    Converter(TiledLevel level, int mapNumber) : level(std::move(level)), mapNumber(mapNumber) {}

    // Fills the result in a fixed order. CheckNames must come before the loop, which uses the
    // names as object names and paths, and FindDrawArea before Hints and Solutions.
    ConvertedLevel Run() {
        ConvertedLevel out;
        out.row = ReadRow();
        CheckNames();
        const DrawArea area = FindDrawArea();
        nlohmann::json children = nlohmann::json::array();
        nlohmann::json emitters = nlohmann::json::array();
        // Numbers the bounds and obstacles in drawing order, from 1. Emitters and the drawing area
        // take no number, and all bound boxes share one: cup, bound, emitter, yellow, bound gives
        // the cup 1, the bounds 2 and the yellow block 3.
        int index = 0;
        bool boundPlaced = false;
        nlohmann::json bound;
        int cups = 0;
        for (const TiledObject& o : level.objects) {
            Properties props(o.properties, o.Label());
            if (o.kind == "bound") {
                if (!boundPlaced) {
                    // The first box creates the shared object and takes its number; later boxes
                    // only add colliders to it.
                    bound = {{"name", "Bound"},
                             {"components", nlohmann::json::array({{{"type", "ObsBoundRestartGame"}, {"index", ++index}}})}};
                    boundPlaced = true;
                    // A null holds the position, because more boxes may still follow and the
                    // finished object is only moved in after the loop.
                    children.push_back(nullptr);  // the bound object keeps the place of its first box
                    boundSlot = children.size() - 1;
                }
                bound["components"].push_back(BoundBox(o));
            } else if (o.kind == "emitter") {
                children.push_back(Emitter(o, props, emitters));
            } else if (o.kind == "drawArea") {
                // Checked against the hint strokes below; the game lets the player draw anywhere.
            } else {
                if (o.kind == "cup") ++cups;
                children.push_back(Obstacle(o, props, ++index));
            }
            // Comes after the branch has made its reads. A property newly supported for a kind
            // must therefore be read in that kind's branch, or this call will see it as unread.
            props.RefuseUnread();
        }
        // Must happen before children is moved into the template, or the placeholder null would
        // end up in the output.
        if (boundPlaced) children[boundSlot] = std::move(bound);
        if (cups == 0) throw LevelError("map", "the level has no cup");
        if (emitters.empty()) throw LevelError("map", "the level has no emitter");

        // The first emitter goes into "emission" and the others into "emissList", which is left
        // out when there is only one. With three emitters the list holds the second and third. The
        // check above guarantees that emitters[0] exists.
        nlohmann::json root = {{"type", "MapElement"}, {"emission", emitters[0]}};
        if (emitters.size() > 1) {
            nlohmann::json more = nlohmann::json::array();
            for (std::size_t i = 1; i < emitters.size(); ++i) more.push_back(emitters[i]);
            root["emissList"] = std::move(more);
        }
        out.mapTemplate = {{"name", "map" + std::to_string(mapNumber)},
                           {"components", nlohmann::json::array({root})},
                           {"children", std::move(children)}};
        out.hints = Hints(area);
        out.solutions = Solutions(area);
        return out;
    }

private:
    // The drawing area's edges in level units. They mean something only when present is true;
    // otherwise Line skips its test.
    struct DrawArea {
        bool present = false;
        double left = 0, right = 0, bottom = 0, top = 0;
    };

    LevelRow ReadRow() {
        Properties props(level.properties, "map");
        LevelRow row;
        row.map = mapNumber;
        // Reads a required whole number from low up to 1,000,000, so the cast to int cannot
        // overflow.
        const auto whole = [&](const char* name, long long low) {
            const long long value = props.RequireInt(name);
            if (value < low || value > 1'000'000) {
                throw LevelError("map", std::string("property '") + name + "' must be at least " + std::to_string(low));
            }
            return static_cast<int>(value);
        };
        const auto positive = [&](const char* name) {
            const double value = props.RequireFloat(name);
            if (value <= 0 || value > 1e6) throw LevelError("map", std::string("property '") + name + "' must be positive");
            return value;
        };
        row.level = whole("level", 1);
        row.unlock = whole("unlock", 0);
        row.rewardGold = whole("rewardGold", 0);
        row.crownBudget = positive("crownBudget");
        row.crownTwo = positive("crownTwo");
        row.crownThree = positive("crownThree");
        // The one map property that may be missing; the others are required.
        row.guide = props.Bool("guide").value_or(false);
        props.RefuseUnread();
        // Strict on both sides, so equal limits are refused: 5 < 8 < 12 passes, 8 < 8 < 12 does
        // not.
        if (!(row.crownThree < row.crownTwo && row.crownTwo < row.crownBudget)) {
            throw LevelError("map", "the crown limits must grow: crownThree < crownTwo < crownBudget");
        }
        // Level 1 can therefore only have unlock 0, and level 5 takes 0 to 4.
        if (row.unlock >= row.level) throw LevelError("map", "a level can only be unlocked by an earlier level");
        return row;
    }

    // Makes sure each object that keeps its own name has one that is unique and can be used in a
    // path.
    void CheckNames() {
        std::set<std::string> names;
        for (const TiledObject& o : level.objects) {
            if (o.kind.empty()) throw LevelError(o.Label(), "the object has no type");
            // These two need no name: all bounds merge into one object called Bound, and the
            // drawing area never reaches the template.
            if (o.kind == "bound" || o.kind == "drawArea") continue;
            if (o.name.empty()) throw LevelError(o.Label(), Article(o.kind) + " needs a name (its object's name in the game)");
            if (o.name == "Bound") throw LevelError(o.Label(), "the name Bound belongs to the bounds");
            // Emitter builds the path "<name>/point", where a slash inside the name would add a
            // level.
            if (o.name.find('/') != std::string::npos) throw LevelError(o.Label(), "a name cannot hold '/'");
            if (!names.insert(o.name).second) throw LevelError(o.Label(), "another object has the same name");
        }
    }

    // A level may have no drawing area; the strokes are then not limited. It is read before the
    // main loop, so its place among the objects does not matter.
    DrawArea FindDrawArea() {
        DrawArea area;
        for (const TiledObject& o : level.objects) {
            if (o.kind != "drawArea") continue;
            if (area.present) throw LevelError(o.Label(), "a level has one drawing area");
            RequireShape(o, Shape::Rectangle, "a rectangle");
            if (o.rotation != 0) throw LevelError(o.Label(), "the drawing area cannot be rotated");
            // Called only for its check that the size is positive; the result is not needed.
            Size(o);
            area.present = true;
            area.left = level.frame.LevelX(o.x);
            area.right = level.frame.LevelX(o.x + o.width);
            // Tiled's y grows downward, so the rectangle's own y is the top edge and y plus height
            // the bottom one.
            area.top = level.frame.LevelY(o.y);
            area.bottom = level.frame.LevelY(o.y + o.height);
        }
        return area;
    }

    // The position goes into the collider's offset, because all boxes sit on one object that has
    // no transform of its own. Offset and size cannot express an angle, hence the ban on rotation.
    nlohmann::json BoundBox(const TiledObject& o) {
        RequireShape(o, Shape::Rectangle, "a rectangle");
        if (o.rotation != 0) throw LevelError(o.Label(), "a bound cannot be rotated");
        const auto [w, h] = Size(o);
        const Placement p = Centre(o, level.frame);
        return {{"type", "BoxCollider2D"}, {"isTrigger", true}, {"offset", Vec2(p.x, p.y)}, {"size", Vec2(w, h)}};
    }

    // Returns the spout as a child object and appends the matching emission settings to emitters,
    // which Run later places in the root component.
    nlohmann::json Emitter(const TiledObject& o, Properties& props, nlohmann::json& emitters) {
        RequireShape(o, Shape::Point, "a point");
        // The path must match the child called "point" that is built at the end of this method.
        nlohmann::json emission = {{"emissPoint", o.name + "/point"}};
        // Reads a whole number from low to 100,000 and copies it into emission under the same
        // name. A missing optional one leaves no key behind, and the caller gets the empty
        // optional.
        const auto count = [&](const char* name, bool required, long long low) -> std::optional<long long> {
            std::optional<long long> value = props.Int(name);
            if (!value && required) throw LevelError(o.Label(), std::string("property '") + name + "' is missing");
            if (value && (*value < low || *value > 100'000)) {
                throw LevelError(o.Label(), std::string("property '") + name + "' must be at least " + std::to_string(low));
            }
            if (value) emission[name] = *value;
            return value;
        };
        count("spawnNum", true, 1);
        count("waitTime", true, 0);
        // A missing interval becomes -1 and so fails the same test as a value that is not
        // positive. The longest allowed is 60 seconds.
        const double interval = props.Float("spawn_interval").value_or(-1);
        if (interval <= 0 || interval > 60) throw LevelError(o.Label(), "property 'spawn_interval' must be a positive number of seconds");
        emission["spawn_interval"] = Num(interval);
        const auto low = count("minNumPer", false, 1);
        const auto high = count("maxNumPer", false, 1);
        // Either one left out is the game's 1.
        if (low.value_or(1) > high.value_or(1)) {
            // A maxNumPer of 3 alone gives the range 1 to 3 and passes, while a minNumPer of 2
            // alone is compared with 1 and refused.
            throw LevelError(o.Label(), "minNumPer is above maxNumPer");
        }
        const std::string state = props.String("particlesState").value_or("WATER");
        if (state != "WATER" && state != "GAS" && state != "LAVA") {
            throw LevelError(o.Label(), "property 'particlesState' must be WATER, GAS or LAVA");
        }
        // WATER is the default and is not written out, whether the designer set it or left it off.
        if (state != "WATER") emission["particlesState"] = state;
        // The settings are moved away here, so count, which writes into emission, must not be
        // called after this point.
        emitters.push_back(std::move(emission));

        // A point has no width or height, so its position is used directly, without Centre.
        const Placement p{level.frame.LevelX(o.x), level.frame.LevelY(o.y), -o.rotation};
        nlohmann::json point = {{"name", "point"}, {"transform", {{"localPosition", Vec3(0, -0.42, 0)}}}};
        return {{"name", o.name},
                {"transform", Transform(p)},
                {"components", nlohmann::json::array()},
                {"children", nlohmann::json::array({Picture("Texture/Game/Spout", 8, 0.5, 0.5, SpoutColor(state)), point})}};
    }

    // Builds the object for all kinds except bound, emitter and drawArea, which Run handles
    // itself. Each branch checks the shape, reads its properties and fills components and
    // children; the transform is shared and added at the end.
    nlohmann::json Obstacle(const TiledObject& o, Properties& props, int index) {
        const std::string& kind = o.kind;
        nlohmann::json object = {{"name", o.name}};
        nlohmann::json components = nlohmann::json::array();
        nlohmann::json children = nlohmann::json::array();
        if (kind == "cup") {
            RequireShape(o, Shape::Rectangle, "a rectangle");
            // Compared in pixels before any conversion. The cup's parts have fixed measures, so
            // another size would not match its walls.
            if (std::fabs(o.width - CupWidthPixels) > SizeTolerancePixels ||
                std::fabs(o.height - CupHeightPixels) > SizeTolerancePixels) {
                throw LevelError(o.Label(), "a cup is 100 x 124 pixels (cups are one size)");
            }
            const long long target = props.RequireInt("target");
            if (target < 1 || target > 10'000) throw LevelError(o.Label(), "property 'target' must be at least 1");
            components.push_back({{"type", "ObsCup"}, {"index", index}, {"succeedNum", target},
                                  {"expression", "expression"}, {"objName", "Cup"}});
            components.push_back({{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"mass", 10}});
            // Assigning copies the shared parts, so changes to this cup's children cannot reach
            // other cups.
            children = CupParts();
        } else if (kind == "yellow" || kind == "blue" || kind == "paddle") {
            RequireShape(o, Shape::Rectangle, "a rectangle");
            const auto [w, h] = Size(o);
            // A paddle gets the same component type as a yellow block; what sets it apart is the
            // required spin and its picture.
            components.push_back({{"type", kind == "blue" ? "ObsBule" : "ObsYellow"}, {"index", index}});
            std::optional<nlohmann::json> body = Motion(props);
            // A paddle that only has a velocity is refused as well, because the body must contain
            // angularVelocity. For yellow and blue blocks all motion is optional.
            if (kind == "paddle" && !(body && body->contains("angularVelocity"))) {
                throw LevelError(o.Label(), "property 'angularVelocity' is missing");
            }
            if (body) components.push_back(*body);
            components.push_back({{"type", "BoxCollider2D"}, {"size", Vec2(w, h)}});
            if (kind == "paddle") {
                // Only the width follows the drawn size; the collider above still takes the full
                // height.
                children.push_back(Picture("Texture/Game/Paddle", 3, w / PaddleWidth, PaddlePictureScaleY));
            } else {
                // A block of 1.28 x 0.64 units gets the scales 0.5 and 1.
                children.push_back(Picture(kind == "blue" ? "Texture/Game/BlockBlue" : "Texture/Game/BlockYellow", 2,
                                           w / BlockWidth, h / BlockHeight));
            }
        } else if (kind == "peg") {
            RequireShape(o, Shape::Ellipse, "an ellipse");
            const auto [w, h] = Size(o);
            // The sides may differ by up to half a pixel. The radius below comes from the width
            // alone, while the picture keeps both scales.
            if (std::fabs(o.width - o.height) > SizeTolerancePixels) throw LevelError(o.Label(), "a peg must be a circle");
            components.push_back({{"type", "ObsPoint"}, {"index", index}});
            components.push_back({{"type", "CircleCollider2D"}, {"radius", Num(w / 2)}});
            children.push_back(Picture("Texture/Game/Peg", 2, w / PegSide, h / PegSide));
        } else if (kind == "drop") {
            RequireShape(o, Shape::Rectangle, "a rectangle");
            const auto [w, h] = Size(o);
            // A drop without a mass gets 2, which passes the range check below; the upper limit is
            // 10,000.
            const double mass = props.Float("mass").value_or(2);
            if (mass <= 0 || mass > 1e4) throw LevelError(o.Label(), "property 'mass' must be positive");
            components.push_back({{"type", "ObsDrop"}, {"index", index}});
            components.push_back({{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"mass", Num(mass)}});
            components.push_back({{"type", "BoxCollider2D"}, {"size", Vec2(w, h)}});
            children.push_back(Picture("Texture/Game/Drop", 3, w / DropSide, h / DropSide));
        } else if (kind == "sponge") {
            RequireShape(o, Shape::Rectangle, "a rectangle");
            const auto [w, h] = Size(o);
            components.push_back(
                {{"type", "ObsSponge"}, {"index", index}, {"listChange", nlohmann::json::array({"pic"})}, {"objName", "Sponge"}});
            components.push_back({{"type", "BoxCollider2D"}, {"size", Vec2(w, h)}});
            nlohmann::json pic = Picture("Texture/Game/Sponge", 2, w / SpongeWidth, h / SpongeHeight, "#FFE27A");
            // The tween is added to the picture's own components, next to its renderer, and not to
            // those of the sponge object.
            pic["components"].push_back({{"type", "ObjTweenColor"}, {"duration", 0.8}, {"ease", "OutQuad"}});
            children.push_back(std::move(pic));
        } else {
            throw LevelError(o.Label(), "unknown type '" + Shown(kind) + "'");
        }
        // Centre fits rectangles and ellipses, the only shapes the branches above let through. A
        // new kind drawn as a point would need its own placement, as in Emitter.
        object["transform"] = Transform(Centre(o, level.frame));
        object["components"] = std::move(components);
        object["children"] = std::move(children);
        return object;
    }

    nlohmann::json Hints(const DrawArea& area) {
        // Every level ships with its hint: the bought hint shows it, and the level checker
        // proves it wins.
        if (level.hints.empty()) throw LevelError("map", "the level has no hint stroke (a polyline in the hints layer)");
        nlohmann::json lines = nlohmann::json::array();
        // Strokes keep the order of the layer, one line for each; their names are not used here.
        for (const TiledObject& stroke : level.hints) lines.push_back(Line(stroke, area, "hint"));
        return {{"name", std::to_string(mapNumber)}, {"lines", std::move(lines)}};
    }

    // The solution layer's strokes grouped by name, groups in order of first appearance.
    nlohmann::json Solutions(const DrawArea& area) {
        nlohmann::json solutions = nlohmann::json::array();
        for (const TiledObject& stroke : level.solutions) {
            if (stroke.name.empty()) throw LevelError(stroke.Label(), "a solution stroke needs the solution's name (A, B, ...)");
            // A linear search by name. Strokes named A, B, A give two groups: A with two lines and
            // B with one.
            auto group = std::find_if(solutions.begin(), solutions.end(),
                                      [&](const nlohmann::json& s) { return s["name"] == stroke.name; });
            if (group == solutions.end()) {
                solutions.push_back({{"name", stroke.name}, {"lines", nlohmann::json::array()}});
                // push_back can invalidate iterators, so group is fetched again and points at the
                // entry just added.
                group = solutions.end() - 1;
            }
            (*group)["lines"].push_back(Line(stroke, area, "solution"));
        }
        return {{"name", std::to_string(mapNumber)}, {"solutions", std::move(solutions)}};
    }

    // One stroke as a hint file's line: its points in level units, two decimals.
    nlohmann::json Line(const TiledObject& stroke, const DrawArea& area, const std::string& kind) const {
        // Turns a stroke's points into level units and tests each one against the drawing area.
        // Hints and Solutions share it; kind only shapes the error message.
        if (stroke.polyline.size() < 2) throw LevelError(stroke.Label(), "a " + kind + " stroke needs two points or more");
        const double r = stroke.rotation * std::acos(-1.0) / 180;
        nlohmann::json points = nlohmann::json::array();
        for (std::size_t i = 0; i < stroke.polyline.size(); ++i) {
            const auto [px, py] = stroke.polyline[i];
            // Points are relative to the stroke's origin and turn about it. With the origin at
            // (10, 20) and a rotation of 90 degrees, the point (5, 0) lands at (10, 25) before the
            // change to level units.
            const double x = level.frame.LevelX(stroke.x + px * std::cos(r) - py * std::sin(r));
            const double y = level.frame.LevelY(stroke.y + px * std::sin(r) + py * std::cos(r));
            // The slack of 1e-6 lets a point drawn exactly on the edge pass in spite of rounding
            // in the conversion. Points are counted from 1 in the message.
            if (area.present && (x < area.left - 1e-6 || x > area.right + 1e-6 || y < area.bottom - 1e-6 || y > area.top + 1e-6)) {
                throw LevelError(stroke.Label(), "point " + std::to_string(i + 1) + " is outside the drawing area");
            }
            // Each point is stored as a string holding JSON text, such as {"x":1.5,"y":2}, and not
            // as a nested object.
            points.push_back("{\"x\":" + Game::JsonTools::FormatNumber(x) + ",\"y\":" + Game::JsonTools::FormatNumber(y) + "}");
        }
        return {{"points", std::move(points)}};
    }

    TiledLevel level;
    int mapNumber;
    // Index in children of the placeholder for the bounds; it has meaning only once Run has met a
    // bound.
    std::size_t boundSlot = 0;
};

}  // namespace

// Without a format argument to_chars gives the shortest text that reads back as the same double,
// with no trailing zeros and no influence from the locale: 12.50 becomes "12.5".
std::string ShortNumber(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Pairs of crown count and limit for the table's Crown cell: limits of 12, 8 and 5.5 give
// "1,12;2,8;3,5.5".
std::string LevelRow::CrownText() const {
    return "1," + ShortNumber(crownBudget) + ";2," + ShortNumber(crownTwo) + ";3," + ShortNumber(crownThree);
}

// Takes the number from the last part of the path: "assets/levels/map12.json" gives 12. Zero marks
// a name that does not fit, and all such names end in the same error.
int MapNumberOfFile(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view prefix = "map", suffix = ".json";
    int number = 0;
    // The strict size comparison leaves at least one character between prefix and suffix, which
    // makes reading digits[0] below valid.
    const bool shaped = name.size() > prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
                        name.substr(name.size() - suffix.size()) == suffix;
    if (shaped) {
        const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // Refuses an overflow, leftover characters as in "map12a.json", negative numbers and
        // leading zeros, so "map07.json" cannot stand beside "map7.json" for the same map.
        if (ec != std::errc() || end != digits.data() + digits.size() || number < 1 || digits[0] == '0') number = 0;
    }
    if (number == 0) throw LevelError("map", "the file must be named map<number>.json, the number of its map");
    return number;
}

// A fresh Converter for each level, so nothing carries over from one map to the next.
ConvertedLevel ConvertLevel(std::string_view text, int mapNumber, std::string_view where) {
    return Converter(TiledLevel::Read(text, where), mapNumber).Run();
}

// Entry i of files names the file that rows[i] came from and is used in the error messages, so
// files must be at least as long as rows.
std::string LevelTable(const std::vector<LevelRow>& rows, const std::vector<std::string>& files) {
    // Maps a level to its position in rows. The sorted keys give the order of the output and make
    // both a duplicate and a gap easy to find.
    std::map<int, std::size_t> byLevel;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto [it, fresh] = byLevel.emplace(rows[i].level, i);
        if (!fresh) {
            throw std::runtime_error(files[i] + ": map: level " + std::to_string(rows[i].level) + " is also the level of " +
                                     files[it->second]);
        }
    }
    int expected = 1;
    for (const auto& [level, i] : byLevel) {
        // Duplicates are already ruled out, so any difference is a gap: levels 1, 2, 4 stop at 4
        // with "level 4 follows level 2".
        if (level != expected) {
            throw std::runtime_error(files[i] + ": map: level " + std::to_string(level) + " follows level " +
                                     std::to_string(expected - 1) + "; levels are numbered 1, 2, 3... without gaps");
        }
        ++expected;
    }
    std::string text =
        "# Generated by tiledconv from assets/levels/map<N>.json (the maps' properties); edit the maps, not this file.\n"
        "ID\tLevel\tMap\tUnlockPreposition\tRewardGold\tCrown\tguide\n"
        "int\tint\tint\tint\tint\tstring\tint\n";
    for (const auto& [level, i] : byLevel) {
        const LevelRow& row = rows[i];
        // The level number fills both the ID and the Level column. The fields must stay in the
        // order of the header text above, with tabs between them. Without rows the text ends after
        // the type line.
        text += std::to_string(row.level) + "\t" + std::to_string(row.level) + "\t" + std::to_string(row.map) + "\t" +
                std::to_string(row.unlock) + "\t" + std::to_string(row.rewardGold) + "\t" + row.CrownText() + "\t" +
                (row.guide ? "1" : "0") + "\n";
    }
    return text;
}

}  // namespace Tiledconv
