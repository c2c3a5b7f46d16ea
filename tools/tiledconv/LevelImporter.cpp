/*
 * Builds the JSON of a Tiled map from a map template, its hint lines and its table row, and reads
 * such a row out of the table text. Run first gathers the emission settings of the template's
 * MapElement, then hands each direct child to Object, which recognises its kind by component and
 * files it under bounds or playfield. Hint lines become polylines, and the row's values become map
 * properties. Objects take their ids from one running counter, so the final document, which states
 * the next free id, has to be put together last.
 */
#include "tiledconv/LevelImporter.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "game/data/JsonTools.h"

namespace Tiledconv {

namespace {

// 14 x 20 tiles of one level unit: x -7..7 and y -10..10 hold the bounds of every level.
constexpr int MapTilesWide = 14, MapTilesHigh = 20, TilePixels = 100;
// The map measures 1400 x 2000 pixels; the frame turns level units into pixels of that area, so
// sizes multiplied by TilePixels and positions from the frame share one scale.
const Game::TiledFrame Frame{MapTilesWide * TilePixels, MapTilesHigh * TilePixels};

// Map pixels with four decimals (a millionth of a unit), whole numbers as integers.
nlohmann::json Px(double value) {
    // Scaling by 10000 before rounding keeps four decimals: 72.50004 becomes 72.5, while 700.00001
    // becomes 700 and is stored as an integer by the whole-number test below.
    double rounded = std::round(value * 10000) / 10000;
    if (rounded == 0) rounded = 0;
    if (rounded == std::floor(rounded)) return static_cast<long long>(rounded);
    return rounded;
}

// Searches the object's own component list and not its children; the first entry of the type wins.
// The result points into `object`, so it must not outlive that document, and it is null when
// nothing matches.
const nlohmann::json* Component(const nlohmann::json& object, std::string_view type) {
    if (!object.contains("components")) return nullptr;
    for (const nlohmann::json& c : object["components"]) {
        if (c.value("type", "") == type) return &c;
    }
    return nullptr;
}

// An absent key, a value that is no array and an array that is too short all give the fallback. An
// element that exists but is not a number makes get throw.
double At(const nlohmann::json& object, const char* key, std::size_t i, double fallback) {
    if (!object.contains(key) || !object[key].is_array() || object[key].size() <= i) return fallback;
    return object[key][i].get<double>();
}

struct Pose {
    double x = 0, y = 0, angle = 0;
};

// Only the turn about z (index 2 of the Euler angles) counts in the flat level. Without a
// transform the pose is the origin, unturned.
Pose PoseOf(const nlohmann::json& object) {
    const nlohmann::json transform = object.value("transform", nlohmann::json::object());
    return {At(transform, "localPosition", 0, 0), At(transform, "localPosition", 1, 0), At(transform, "localEulerAngles", 2, 0)};
}

// nlohmann turns a brace list into an object when each entry is a pair starting with a string,
// which is what makes this a JSON object and not a list of lists.
nlohmann::json Prop(const std::string& name, const char* type, nlohmann::json value) {
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// Good for one Run: the emissions, both object lists and the id counter build up during the call,
// and the lists are moved into the result at its end.
class Importer {
public:
    nlohmann::json Run(const nlohmann::json& mapTemplate, const nlohmann::json& hints, const LevelRow& row) {
        const nlohmann::json* root = Component(mapTemplate, "MapElement");
        if (!root) throw LevelError("map", "the template has no MapElement");
        // The emissions have to be complete before the children are visited, because Object
        // recognises an emitter by looking it up in this list. The single `emission` goes in ahead
        // of the `emissList` entries and so wins when both name the same point.
        if (root->contains("emission")) emissions.push_back((*root)["emission"]);
        if (root->contains("emissList")) {
            for (const nlohmann::json& e : (*root)["emissList"]) emissions.push_back(e);
        }
        for (const nlohmann::json& child : mapTemplate.value("children", nlohmann::json::array())) Object(child);

        nlohmann::json strokes = nlohmann::json::array();
        int number = 0;
        for (const nlohmann::json& line : hints.value("lines", nlohmann::json::array())) {
            std::vector<std::pair<double, double>> points;
            for (const nlohmann::json& text : line.value("points", nlohmann::json::array())) {
                const Engine::Vector2 p = Game::JsonTools::GetVector2ForJsonString(text.get<std::string>());
                // The hint files hold two decimals; reading them back as decimals keeps them exact.
                points.emplace_back(std::round(p.x * 100) / 100, std::round(p.y * 100) / 100);
            }
            // A polyline needs two points. Shorter lines are dropped before the counter moves, so
            // the stroke names stay consecutive.
            if (points.size() < 2) continue;
            // Tiled stores polyline points relative to the object's position. The first point
            // becomes that position, which makes the first polyline entry 0, 0.
            const double ox = Frame.PixelX(points[0].first), oy = Frame.PixelY(points[0].second);
            nlohmann::json polyline = nlohmann::json::array();
            for (const auto& [x, y] : points) polyline.push_back({{"x", Px(Frame.PixelX(x) - ox)}, {"y", Px(Frame.PixelY(y) - oy)}});
            strokes.push_back(Base("stroke " + std::to_string(++number), "", ox, oy));
            strokes.back()["polyline"] = std::move(polyline);
        }

        // The area the camera shows on every phone (docs/templates.md, MapElement).
        nlohmann::json area = Base("drawing area", "drawArea", Frame.PixelX(-2.6), Frame.PixelY(4.5));
        // The corner given above is the top left one, so 5.2 x 9 units from (-2.6, 4.5) reach to
        // (2.6, -4.5), centred on the origin; in pixels that is 520 x 900.
        area["width"] = Px(5.2 * TilePixels);
        area["height"] = Px(9 * TilePixels);

        nlohmann::json layers = nlohmann::json::array();
        layers.push_back(Layer(1, "bounds", std::move(bounds)));
        layers.push_back(Layer(2, "playfield", std::move(playfield)));
        layers.push_back(Layer(3, "drawing", nlohmann::json::array({area})));
        layers.push_back(Layer(4, Game::TiledLevelMap::HintLayer, std::move(strokes)));

        // The properties are listed in name order, as are those of the objects below.
        nlohmann::json properties = nlohmann::json::array(
            {Prop("crownBudget", "float", row.crownBudget), Prop("crownThree", "float", row.crownThree),
             Prop("crownTwo", "float", row.crownTwo), Prop("guide", "bool", row.guide), Prop("level", "int", row.level),
             Prop("rewardGold", "int", row.rewardGold), Prop("unlock", "int", row.unlock)});
        // Every object has its id by now, so nextId is the first free one. Likewise nextlayerid
        // must stay above the highest layer id, 4; adding a layer means raising it.
        return {{"compressionlevel", -1}, {"height", MapTilesHigh}, {"infinite", false}, {"layers", std::move(layers)},
                {"nextlayerid", 5}, {"nextobjectid", nextId}, {"orientation", "orthogonal"}, {"properties", std::move(properties)},
                {"renderorder", "right-down"}, {"tiledversion", "1.8.2"}, {"tileheight", TilePixels},
                {"tilesets", nlohmann::json::array()}, {"tilewidth", TilePixels}, {"type", "map"}, {"version", "1.8"},
                {"width", MapTilesWide}};
    }

private:
    static nlohmann::json Layer(int id, const std::string& name, nlohmann::json objects) {
        return {{"draworder", "index"}, {"id", id}, {"name", name}, {"objects", std::move(objects)}, {"opacity", 1},
                {"type", "objectgroup"}, {"visible", true}, {"x", 0}, {"y", 0}};
    }

    // The common members of every map object; callers add or overwrite size, rotation and shape.
    // Each call uses up an id, so call it once per object that ends up in the map.
    nlohmann::json Base(const std::string& name, const std::string& kind, double x, double y) {
        return {{"height", 0}, {"id", nextId++}, {"name", name}, {"rotation", 0}, {"type", kind},
                {"visible", true}, {"width", 0}, {"x", Px(x)}, {"y", Px(y)}};
    }

    // A rectangle (or ellipse) of w x h level units centred on the pose: Tiled keeps the
    // top-left corner and turns clockwise about it.
    nlohmann::json Box(const std::string& name, const std::string& kind, const Pose& pose, double w, double h) {
        // Level angles run counter-clockwise and Tiled's clockwise, hence the minus sign.
        const double r = -pose.angle * std::acos(-1.0) / 180;
        const double wp = w * TilePixels, hp = h * TilePixels;
        const double cx = Frame.PixelX(pose.x), cy = Frame.PixelY(pose.y);
        // Steps back from the centre by the turned half diagonal to reach the corner Tiled wants.
        // For a 2 x 1 box at 90 degrees, r is -90 degrees, cos is 0 and sin is -1: the corner lies
        // at cx - 50, cy + 100. From there the width runs up the screen and the height to the
        // right, back around the same centre.
        const double x = cx - (wp / 2 * std::cos(r) - hp / 2 * std::sin(r));
        const double y = cy - (wp / 2 * std::sin(r) + hp / 2 * std::cos(r));
        nlohmann::json object = Base(name, kind, x, y);
        object["width"] = Px(wp);
        object["height"] = Px(hp);
        object["rotation"] = Px(-pose.angle);
        return object;
    }

    // Width and height in level units. A collider without a stored size counts as 1 x 1; a missing
    // collider is an error, since the map object would have no size to show.
    static std::pair<double, double> BoxSize(const nlohmann::json& object, const std::string& name) {
        const nlohmann::json* box = Component(object, "BoxCollider2D");
        if (!box) throw LevelError(name, "the obstacle has no box collider");
        return {At(*box, "size", 0, 1), At(*box, "size", 1, 1)};
    }

    // Tests the kinds in order and returns at the first match, so an object carrying several of
    // these components takes the earliest kind. Emitters come last because they are recognised by
    // name, not by component. Children of the object are not visited.
    void Object(const nlohmann::json& object) {
        const std::string name = object.value("name", "");
        const Pose pose = PoseOf(object);
        if (Component(object, "ObsBoundRestartGame")) {
            // One template object holds all the walls, so each of its box colliders becomes a map
            // object of its own.
            for (const nlohmann::json& c : object["components"]) {
                if (c.value("type", "") != "BoxCollider2D") continue;
                const double ox = At(c, "offset", 0, 0), oy = At(c, "offset", 1, 0);
                // The larger offset decides the side: (-7, 0) is "left" and (0, -10) is "bottom".
                // Equal offsets count as vertical, and (0, 0) comes out as "top".
                const char* side = std::fabs(ox) > std::fabs(oy) ? (ox < 0 ? "left" : "right") : (oy < 0 ? "bottom" : "top");
                bounds.push_back(Box(side, "bound", {pose.x + ox, pose.y + oy, 0}, At(c, "size", 0, 1), At(c, "size", 1, 1)));
            }
            return;
        }
        if (const nlohmann::json* cup = Component(object, "ObsCup")) {
            // The cup's size is fixed here and not taken from a collider, so its box in the map is
            // the same for every level.
            nlohmann::json o = Box(name, "cup", pose, 1.0, 1.24);
            o["properties"] = nlohmann::json::array({Prop("target", "int", cup->value("succeedNum", 20))});
            playfield.push_back(std::move(o));
            return;
        }
        if (Component(object, "ObsYellow") || Component(object, "ObsBule")) {
            const auto [w, h] = BoxSize(object, name);
            const nlohmann::json* body = Component(object, "Rigidbody2D");
            // A paddle carries the same components as a blue or yellow obstacle; only its texture
            // path tells it apart. Searching the dumped text finds the path at any depth of the
            // object, and a hit takes precedence over the colour.
            const bool paddle = object.dump().find("Texture/Game/Paddle") != std::string::npos;
            nlohmann::json o = Box(name, paddle ? "paddle" : (Component(object, "ObsBule") ? "blue" : "yellow"), pose, w, h);
            nlohmann::json props = nlohmann::json::array();
            // Motion is written only when the template states it, so a body at rest gets no
            // properties. A stated velocity writes both axes, even where one of them is 0.
            if (body && body->contains("angularVelocity")) props.push_back(Prop("angularVelocity", "float", (*body)["angularVelocity"]));
            if (body && body->contains("velocity")) {
                props.push_back(Prop("velocityX", "float", At(*body, "velocity", 0, 0)));
                props.push_back(Prop("velocityY", "float", At(*body, "velocity", 1, 0)));
            }
            if (!props.empty()) o["properties"] = std::move(props);
            playfield.push_back(std::move(o));
            return;
        }
        if (Component(object, "ObsPoint")) {
            const nlohmann::json* circle = Component(object, "CircleCollider2D");
            if (!circle) throw LevelError(name, "the peg has no circle collider");
            // The ellipse is stored by its bounding box, so the radius is doubled: 0.5 gives d =
            // 1, a box of 100 x 100 pixels.
            const double d = 2 * circle->value("radius", 0.5);
            nlohmann::json o = Box(name, "peg", pose, d, d);
            o["ellipse"] = true;
            playfield.push_back(std::move(o));
            return;
        }
        if (Component(object, "ObsDrop")) {
            const auto [w, h] = BoxSize(object, name);
            nlohmann::json o = Box(name, "drop", pose, w, h);
            const nlohmann::json* body = Component(object, "Rigidbody2D");
            // The mass is always written, as 2 when there is no rigid body or it states none.
            o["properties"] = nlohmann::json::array({Prop("mass", "float", body ? body->value("mass", 2.0) : 2.0)});
            playfield.push_back(std::move(o));
            return;
        }
        if (Component(object, "ObsSponge")) {
            const auto [w, h] = BoxSize(object, name);
            playfield.push_back(Box(name, "sponge", pose, w, h));
            return;
        }
        for (const nlohmann::json& e : emissions) {
            // An emission names its place by path: the object "A" is an emitter if some entry has
            // the emissPoint "A/point". The first such entry supplies the settings.
            if (e.value("emissPoint", "") != name + "/point") continue;
            nlohmann::json o = Base(name, "emitter", Frame.PixelX(pose.x), Frame.PixelY(pose.y));
            o["point"] = true;
            o["rotation"] = Px(-pose.angle);
            nlohmann::json props = nlohmann::json::array();
            // These two limits have no default here, so they appear in the map only if the
            // template has them, unlike the spawn values below, which are filled in.
            for (const char* key : {"maxNumPer", "minNumPer"}) {
                if (e.contains(key)) props.push_back(Prop(key, "int", e[key]));
            }
            // WATER is the default and is left out; any other state is written as text.
            if (e.value("particlesState", "WATER") != "WATER") props.push_back(Prop("particlesState", "string", e["particlesState"]));
            props.push_back(Prop("spawnNum", "int", e.value("spawnNum", 50)));
            props.push_back(Prop("spawn_interval", "float", e.value("spawn_interval", 0.015)));
            props.push_back(Prop("waitTime", "int", e.value("waitTime", 10)));
            o["properties"] = std::move(props);
            playfield.push_back(std::move(o));
            return;
        }
        // An object that fits no kind stops the import, so nothing is left out of the map
        // unnoticed.
        throw LevelError(name.empty() ? "object" : name, "no level object kind matches this template object");
    }

    std::vector<nlohmann::json> emissions;
    nlohmann::json bounds = nlohmann::json::array();
    nlohmann::json playfield = nlohmann::json::array();
    int nextId = 1;
};

}  // namespace

nlohmann::json ImportLevel(const nlohmann::json& mapTemplate, const nlohmann::json& hints, const LevelRow& row) {
    return Importer().Run(mapTemplate, hints, row);
}

// Scans the table text for the first row whose third column is `mapNumber`. A number cell that
// does not start with a number makes std::stoi throw its own exception.
LevelRow RowOfMap(std::string_view tableText, int mapNumber) {
    std::istringstream lines{std::string(tableText)};
    std::string line;
    int header = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The first two lines that are neither empty nor comments are the header, wherever they
        // stand; without this count their texts would reach std::stoi.
        if (header < 2) {  // column names, then column types
            ++header;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        // The cell count is tested first, so cells[2] is read only in a row of seven cells.
        // Columns 0, 2, 3, 4, 5 and 6 are level, map, unlock, gold, crown limits and guide.
        if (cells.size() != 7 || std::stoi(cells[2]) != mapNumber) continue;
        LevelRow row;
        row.level = std::stoi(cells[0]);
        row.map = mapNumber;
        row.unlock = std::stoi(cells[3]);
        row.rewardGold = std::stoi(cells[4]);
        row.guide = cells[6] == "1";
        std::stringstream crowns(cells[5]);
        std::string piece;
        int found = 0;
        while (std::getline(crowns, piece, ';')) {
            const std::size_t comma = piece.find(',');
            if (comma == std::string::npos) continue;
            double value = 0;
            // For the crown text "1,200;2,72.5;3,60" the second piece is "2,72.5": the key is "2",
            // and the text after the comma gives 72.5 as crownTwo. from_chars expects a point as
            // decimal sign in every locale.
            std::from_chars(piece.data() + comma + 1, piece.data() + piece.size(), value);
            const std::string key = piece.substr(0, comma);
            if (key == "1") row.crownBudget = value, ++found;
            if (key == "2") row.crownTwo = value, ++found;
            if (key == "3") row.crownThree = value, ++found;
        }
        if (found != 3) throw std::runtime_error("the Crown text of map " + std::to_string(mapNumber) + " is not three limits");
        return row;
    }
    throw std::runtime_error("the table has no row for map " + std::to_string(mapNumber));
}

}  // namespace Tiledconv
