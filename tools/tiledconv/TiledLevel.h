// A level's Tiled map read into plain records: the map's properties, the playfield
// objects in map order (layers from the bottom up, groups depth first, objects in layer
// order) and the hint strokes. Everything here is checked the way hostile input is: the
// depth is capped, numbers must be finite, every member has the kind Tiled writes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/level/TiledLevelMap.h"

namespace Tiledconv {

// A name from a map as it may appear in a message: control bytes become '?', and a long
// one is cut (the map is outside input; its names must not garble the build log).
std::string Shown(std::string_view name);

// A problem with one object of a map (or with the map itself, object "map"). The tool
// prints it as "file: object: message".
class LevelError : public std::runtime_error {
public:
    LevelError(std::string object, const std::string& message)
        : std::runtime_error(object + ": " + message), object(std::move(object)) {}
    std::string object;
};

struct Property {
    std::string name;
    std::string type;  // "int", "float", "bool", "string", ... as Tiled writes it
    nlohmann::json value;
};

// Typed access to a property list; `owner` names the object in errors. Every property
// that is read is ticked off, so Unread() lists the ones nobody asked for (a typo).
class Properties {
public:
    Properties(std::vector<Property> list, std::string owner) : list(std::move(list)), owner(std::move(owner)) {}

    std::optional<long long> Int(std::string_view name);
    // Accepts an int or float property.
    std::optional<double> Float(std::string_view name);
    std::optional<bool> Bool(std::string_view name);
    std::optional<std::string> String(std::string_view name);

    long long RequireInt(std::string_view name);
    double RequireFloat(std::string_view name);

    // Throws for the first property that was never read.
    void RefuseUnread() const;

private:
    const Property* Find(std::string_view name, std::string_view wanted);

    std::vector<Property> list;
    std::vector<bool> read = std::vector<bool>(list.size(), false);
    std::string owner;
};

enum class Shape { Rectangle, Ellipse, Point, Polyline, Polygon, Text, Tile };

struct TiledObject {
    int id = 0;
    std::string name;
    std::string kind;  // Tiled's object type
    Shape shape = Shape::Rectangle;
    // Map pixels; x, y is the top-left corner of a rectangle or ellipse before its
    // rotation (clockwise degrees about that corner), the place of a point, the origin of
    // a polyline.
    double x = 0, y = 0, width = 0, height = 0, rotation = 0;
    std::vector<std::pair<double, double>> polyline;  // relative to x, y
    std::vector<Property> properties;
    std::string layer;

    // The name, or "object <id>" for an unnamed one.
    std::string Label() const;
};

struct TiledLevel {
    Game::TiledFrame frame;
    std::vector<Property> properties;
    std::vector<TiledObject> objects;  // every object outside the hint layer, in map order
    std::vector<TiledObject> hints;    // the polylines of the hint layer, in order
    std::vector<TiledObject> solutions;  // the polylines of the solution layer, in order

    // Reads a map's text; `where` names it in JsonFormatError messages of the parser.
    // Structural problems throw LevelError.
    static TiledLevel Read(std::string_view text, std::string_view where);
};

}  // namespace Tiledconv
