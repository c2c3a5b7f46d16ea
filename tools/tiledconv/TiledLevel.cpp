/*
 * Reads the text of a Tiled map into a TiledLevel and gives checked access to its properties. Read
 * takes the frame and the map properties, then ReadLayers descends through the layers and sorts
 * the objects from ReadObject into hints, solutions and the rest. Malformed input ends in a
 * LevelError naming the object, layer or map concerned. Properties remembers which entries were
 * asked for, so RefuseUnread belongs after the last lookup.
 */
#include "tiledconv/TiledLevel.h"

#include <cmath>

#include "game/data/JsonTools.h"

namespace Tiledconv {

namespace {
// Far outside any playfield, but small enough that the frame's arithmetic stays exact.
constexpr double MaxCoordinate = 1'000'000;

// Reads a coordinate or size. A missing optional member counts as 0, but a present one of the
// wrong type is refused even when optional.
double Number(const nlohmann::json& object, const char* member, const std::string& owner, bool required) {
    const auto it = object.find(member);
    if (it == object.end()) {
        if (required) throw LevelError(owner, std::string("\"") + member + "\" is missing");
        return 0;
    }
    if (!it->is_number()) throw LevelError(owner, std::string("\"") + member + "\" is not a number");
    const double value = it->get<double>();
    // This has to come before the range test: every comparison with NaN is false, so NaN would
    // pass there.
    if (!std::isfinite(value)) throw LevelError(owner, std::string("\"") + member + "\" is not a finite number");
    if (std::fabs(value) > MaxCoordinate) throw LevelError(owner, std::string("\"") + member + "\" is out of range");
    return value;
}

// Absent and null both read as empty text, so callers that need a text must test for empty, as
// ReadProperties does with names.
std::string Text(const nlohmann::json& object, const char* member, const std::string& owner) {
    const auto it = object.find(member);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string()) throw LevelError(owner, std::string("\"") + member + "\" is not a string");
    return it->get<std::string>();
}

std::vector<Property> ReadProperties(const nlohmann::json& owner, const std::string& label) {
    std::vector<Property> list;
    const auto it = owner.find("properties");
    if (it == owner.end()) return list;
    if (!it->is_array()) throw LevelError(label, "\"properties\" is not a list");
    for (const nlohmann::json& p : *it) {
        if (!p.is_object()) throw LevelError(label, "a property is not an object");
        Property property;
        property.name = Text(p, "name", label);
        property.type = Text(p, "type", label);
        if (property.name.empty()) throw LevelError(label, "a property has no name");
        // Properties::Find stops at the first match, so a second property of the same name would
        // never be seen; it is refused here instead.
        for (const Property& other : list) {
            if (other.name == property.name) throw LevelError(label, "property '" + Shown(property.name) + "' appears twice");
        }
        const auto value = p.find("value");
        if (value == p.end()) throw LevelError(label, "property '" + Shown(property.name) + "' has no value");
        property.value = *value;
        list.push_back(std::move(property));
    }
    return list;
}

TiledObject ReadObject(const nlohmann::json& o, const std::string& layer) {
    if (!o.is_object()) throw LevelError("layer " + Shown(layer), "an object is not a JSON object");
    TiledObject object;
    object.layer = layer;
    const auto id = o.find("id");
    // The upper limit makes the cast to int below lossless. An unsigned value too large for long
    // long turns negative in the conversion and fails the lower limit.
    if (id == o.end() || !id->is_number_integer() || id->get<long long>() < 0 || id->get<long long>() > 1'000'000'000) {
        throw LevelError("layer " + Shown(layer), "an object has no id");
    }
    object.id = static_cast<int>(id->get<long long>());
    // The label falls back on the id when there is no name, so id and name are read first; until
    // then errors name the layer or "object <id>".
    object.name = Text(o, "name", "object " + std::to_string(object.id));
    const std::string label = object.Label();
    object.kind = Text(o, "type", label);
    // Newer Tiled versions call the type "class".
    if (object.kind.empty()) object.kind = Text(o, "class", label);
    object.x = Number(o, "x", label, true);
    object.y = Number(o, "y", label, true);
    object.width = Number(o, "width", label, false);
    object.height = Number(o, "height", label, false);
    object.rotation = Number(o, "rotation", label, false);
    const auto flag = [&](const char* member) {
        const auto it = o.find(member);
        if (it == o.end()) return false;
        if (!it->is_boolean()) throw LevelError(label, std::string("\"") + member + "\" is not true or false");
        return it->get<bool>();
    };
    // Later tests overwrite earlier ones, so an object with several markers takes the last that
    // applies: one with both "ellipse" and "gid" is a Tile, and a polyline beats everything. Only
    // the polyline has its points read; the other shapes are merely noted.
    if (flag("ellipse")) object.shape = Shape::Ellipse;
    if (flag("point")) object.shape = Shape::Point;
    if (o.contains("text")) object.shape = Shape::Text;
    if (o.contains("gid")) object.shape = Shape::Tile;
    if (o.contains("polygon")) object.shape = Shape::Polygon;
    if (const auto line = o.find("polyline"); line != o.end()) {
        object.shape = Shape::Polyline;
        if (!line->is_array()) throw LevelError(label, "\"polyline\" is not a list");
        for (const nlohmann::json& p : *line) {
            if (!p.is_object()) throw LevelError(label, "a polyline point is not an object");
            object.polyline.emplace_back(Number(p, "x", label, true), Number(p, "y", label, true));
        }
    }
    // Tiled saves a template instance with only the members that differ from the template, so its
    // other values are not in the map to be read.
    if (o.contains("template")) throw LevelError(label, "object templates are not supported; detach the object");
    object.properties = ReadProperties(o, label);
    return object;
}

// Groups are flattened depth first: their objects land in the same three lists, in layer order.
// `where` names the owner of the list in the error message.
void ReadLayers(const nlohmann::json& layers, TiledLevel& level, const std::string& where) {
    if (!layers.is_array()) throw LevelError(where, "\"layers\" is not a list");
    for (const nlohmann::json& layer : layers) {
        if (!layer.is_object()) throw LevelError("map", "a layer is not a JSON object");
        const std::string name = Text(layer, "name", "map");
        const std::string type = Text(layer, "type", "layer " + Shown(name));
        if (type == "group") {
            const auto inner = layer.find("layers");
            if (inner != layer.end()) ReadLayers(*inner, level, "group " + Shown(name));
            continue;
        }
        // Tile and image layers are the designers' own references; the game has no use for them.
        if (type != "objectgroup") continue;
        const auto objects = layer.find("objects");
        if (objects == layer.end()) continue;
        if (!objects->is_array()) throw LevelError("layer " + Shown(name), "\"objects\" is not a list");
        // The layer's name alone decides where its objects go, also inside a group. Any other
        // object layer adds to level.objects, and the object keeps the layer name for later.
        const bool hints = name == Game::TiledLevelMap::HintLayer;
        const bool solutions = name == Game::TiledLevelMap::SolutionLayer;
        for (const nlohmann::json& o : *objects) {
            TiledObject object = ReadObject(o, name);
            if (!hints && !solutions) {
                level.objects.push_back(std::move(object));
                continue;
            }
            if (object.shape != Shape::Polyline)
                throw LevelError(object.Label(), hints ? "the hint layer holds only polylines"
                                                       : "the solution layer holds only polylines");
            (hints ? level.hints : level.solutions).push_back(std::move(object));
        }
    }
}
}  // namespace

// Makes a name from the map fit for a one-line message: control characters become '?', and a name
// of 70 bytes is shown as its first 64 followed by "...".
std::string Shown(std::string_view name) {
    constexpr std::size_t MaxShown = 64;
    std::string shown;
    for (char c : name.substr(0, MaxShown)) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would count as
        // control characters; the cast keeps them.
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7f ? '?' : c;
    }
    if (name.size() > MaxShown) shown += "...";
    return shown;
}

std::string TiledObject::Label() const { return name.empty() ? "object " + std::to_string(id) : Shown(name); }

TiledLevel TiledLevel::Read(std::string_view text, std::string_view where) {
    // Parsing stands outside the try, so an exception from it reaches the caller unchanged.
    const nlohmann::json map = Game::TiledLevelMap::Parse(text, where);
    TiledLevel level;
    try {
        level.frame = Game::TiledFrame::Of(map, "map");
    } catch (const Game::JsonFormatError& error) {
        // "map: <message>": the frame names the map itself.
        const std::string message = error.what();
        // With "map: <message>" the separator is found at 3, and the text from position 5 on is
        // kept.
        throw LevelError("map", message.substr(message.find(": ") + 2));
    }
    // A map that does not state its orientation is accepted.
    if (const auto orientation = map.find("orientation"); orientation != map.end() && *orientation != "orthogonal") {
        throw LevelError("map", "the map must be orthogonal");
    }
    level.properties = ReadProperties(map, "map");
    const auto layers = map.find("layers");
    if (layers == map.end()) throw LevelError("map", "the map has no layers");
    ReadLayers(*layers, level, "map");
    return level;
}

// --- properties ---

const Property* Properties::Find(std::string_view name, std::string_view wanted) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name != name) continue;
        // Marked as read before the type check, by index: read[i] belongs to list[i]. Null means
        // the property is absent, while a wrong type throws.
        read[i] = true;
        const Property& p = list[i];
        const bool number = p.type == "int" || p.type == "float";
        // An int property may be read as float, so a designer's whole number is accepted; the
        // reverse is refused.
        const bool fits = wanted == "float" ? number : p.type == wanted;
        if (!fits) throw LevelError(owner, "property '" + Shown(p.name) + "' must be of type " + std::string(wanted));
        return &p;
    }
    return nullptr;
}

std::optional<long long> Properties::Int(std::string_view name) {
    const Property* p = Find(name, "int");
    if (!p) return std::nullopt;
    // The declared type and the JSON value are separate members of the file, so both are checked.
    // A value written as 3.0 is refused here even if declared int.
    if (!p->value.is_number_integer()) throw LevelError(owner, "property '" + Shown(p->name) + "' is not a whole number");
    return p->value.get<long long>();
}

std::optional<double> Properties::Float(std::string_view name) {
    const Property* p = Find(name, "float");
    if (!p) return std::nullopt;
    if (!p->value.is_number()) throw LevelError(owner, "property '" + Shown(p->name) + "' is not a number");
    const double value = p->value.get<double>();
    if (!std::isfinite(value)) throw LevelError(owner, "property '" + Shown(p->name) + "' is not a finite number");
    return value;
}

std::optional<bool> Properties::Bool(std::string_view name) {
    const Property* p = Find(name, "bool");
    if (!p) return std::nullopt;
    if (!p->value.is_boolean()) throw LevelError(owner, "property '" + Shown(p->name) + "' is not true or false");
    return p->value.get<bool>();
}

std::optional<std::string> Properties::String(std::string_view name) {
    const Property* p = Find(name, "string");
    if (!p) return std::nullopt;
    if (!p->value.is_string()) throw LevelError(owner, "property '" + Shown(p->name) + "' is not a text");
    return p->value.get<std::string>();
}

long long Properties::RequireInt(std::string_view name) {
    // This tests whether the property is present, not its value, so a stored 0 or false-like
    // number is returned as it is.
    if (auto value = Int(name)) return *value;
    throw LevelError(owner, "property '" + std::string(name) + "' is missing");
}

double Properties::RequireFloat(std::string_view name) {
    if (auto value = Float(name)) return *value;
    throw LevelError(owner, "property '" + std::string(name) + "' is missing");
}

// Call this once every known property has been looked up, optional ones included; whatever is left
// is then a misspelt or unsupported name. The first one found is reported.
void Properties::RefuseUnread() const {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!read[i]) throw LevelError(owner, "unknown property '" + Shown(list[i].name) + "'");
    }
}

}  // namespace Tiledconv
