/*
 * Turns a map's text into a JSON tree, rewrites the hint layer of that tree from drawn strokes,
 * and turns the tree back into text. The caller carries the tree through these steps in that
 * order, and the edit works on it in place. The edit takes the map's size first, so a map whose
 * size cannot be used is refused before anything in it changes. What is refused here throws a
 * JsonFormatError whose text begins with the caller's `where`.
 */
#include "game/level/TiledLevelMap.h"

#include <algorithm>
#include <cmath>

#include "game/data/JsonTools.h"

namespace Game {

namespace {
// No level needs more than this many pixels a side; it keeps the frame's arithmetic sane.
constexpr double MaxMapPixels = 1'000'000;

// The value comes back as a double so that two of them multiply without integer overflow: 100,000
// x 100,000 fits exactly. A size written as 14.0 parses as a floating-point number and is refused.
double SizeMember(const nlohmann::json& map, const char* name, std::string_view where) {
    const auto it = map.find(name);
    if (it == map.end() || !it->is_number_integer() || it->get<long long>() <= 0 || it->get<long long>() > 100'000) {
        throw JsonFormatError(std::string(where) + ": \"" + name + "\" is not a positive whole number");
    }
    return static_cast<double>(it->get<long long>());
}

// Map pixels with two decimals; whole numbers as integers, the way Tiled writes them.
nlohmann::json Pixels(double value) {
    // 12.3456 becomes 12.35, and 300.001 becomes the integer 300. The 1e9 bound keeps the cast
    // within the integer's range.
    const double rounded = std::round(value * 100) / 100;
    if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e9) return static_cast<long long>(rounded);
    return rounded;
}
}  // namespace

TiledFrame TiledFrame::Of(const nlohmann::json& map, std::string_view where) {
    if (!map.is_object()) throw JsonFormatError(std::string(where) + ": not a JSON object");
    if (const auto it = map.find("infinite"); it != map.end() && it->is_boolean() && it->get<bool>()) {
        throw JsonFormatError(std::string(where) + ": an infinite map has no centre");
    }
    TiledFrame frame;
    frame.widthPixels = SizeMember(map, "width", where) * SizeMember(map, "tilewidth", where);
    frame.heightPixels = SizeMember(map, "height", where) * SizeMember(map, "tileheight", where);
    // Each factor has passed its own check, but a product can still reach 1e10, so the sides are
    // checked again here.
    if (frame.widthPixels > MaxMapPixels || frame.heightPixels > MaxMapPixels) {
        throw JsonFormatError(std::string(where) + ": the map is larger than a level can be");
    }
    return frame;
}

nlohmann::json TiledLevelMap::Parse(std::string_view text, std::string_view where) {
    nlohmann::json map = JsonTools::ParseDocument(text, MaxNesting, where);
    if (!map.is_object()) throw JsonFormatError(std::string(where) + ": not a JSON object");
    return map;
}

void TiledLevelMap::SetHintStrokes(nlohmann::json& map, const std::vector<std::vector<Engine::Vector2>>& strokes,
                                   std::string_view where) {
    const TiledFrame frame = TiledFrame::Of(map, where);
    auto layers = map.find("layers");
    if (layers == map.end()) layers = map.emplace("layers", nlohmann::json::array()).first;
    if (!layers->is_array()) throw JsonFormatError(std::string(where) + ": \"layers\" is not a list");

    // Ids must stay unique across the map: new strokes start past every id in use.
    long long nextObject = 1;
    long long nextLayer = 1;
    // The map's own counters are only a starting point, which the scan can raise but never lower:
    // a counter of 5 beside an object with id 9 gives 10.
    if (const auto it = map.find("nextobjectid"); it != map.end() && it->is_number_integer()) nextObject = it->get<long long>();
    if (const auto it = map.find("nextlayerid"); it != map.end() && it->is_number_integer()) nextLayer = it->get<long long>();

    // Past the ids of every layer and object, groups included (the parser capped the depth).
    const auto scan = [&](const auto& self, const nlohmann::json& list) -> void {
        // Nested "layers" members arrive here unchecked, so anything that is not a list is passed
        // over.
        if (!list.is_array()) return;
        for (const nlohmann::json& layer : list) {
            if (!layer.is_object()) continue;
            if (const auto id = layer.find("id"); id != layer.end() && id->is_number_integer()) {
                nextLayer = std::max(nextLayer, id->get<long long>() + 1);
            }
            if (const auto objects = layer.find("objects"); objects != layer.end() && objects->is_array()) {
                for (const nlohmann::json& object : *objects) {
                    const auto id = object.is_object() ? object.find("id") : object.end();
                    if (object.is_object() && id != object.end() && id->is_number_integer()) {
                        nextObject = std::max(nextObject, id->get<long long>() + 1);
                    }
                }
            }
            // A lambda cannot name itself, so it receives itself as `self` to descend into a
            // group.
            if (const auto inner = layer.find("layers"); inner != layer.end()) self(self, *inner);
        }
    };
    // This runs while the old hint objects are still in the tree, so their ids count as used and
    // the new strokes do not take them over.
    scan(scan, *layers);

    nlohmann::json* hintLayer = nullptr;
    // Only top-level layers are searched, and with several matches the last one is taken.
    for (nlohmann::json& layer : *layers) {
        if (!layer.is_object()) continue;
        const auto name = layer.find("name");
        const auto type = layer.find("type");
        if (name != layer.end() && *name == HintLayer && type != layer.end() && *type == "objectgroup") hintLayer = &layer;
    }
    if (!hintLayer) {
        layers->push_back({{"draworder", "index"}, {"id", nextLayer}, {"name", HintLayer}, {"objects", nlohmann::json::array()},
                           {"opacity", 1}, {"type", "objectgroup"}, {"visible", true}, {"x", 0}, {"y", 0}});
        // The pointer is taken after push_back, which may move the array's elements.
        hintLayer = &layers->back();
        map["nextlayerid"] = nextLayer + 1;
    }

    // The list is built aside, so a bad point throws before the old hint objects are replaced. A
    // new empty layer may already be in the tree by then, so a caller that catches the error
    // should drop the tree.
    nlohmann::json objects = nlohmann::json::array();
    int number = 0;
    for (const auto& stroke : strokes) {
        // A skipped stroke uses up neither an id nor a number: strokes of 3, 1 and 4 points become
        // "stroke 1" and "stroke 2".
        if (stroke.size() < 2) continue;
        // Polyline points are offsets from the object's position. On a 1400 x 2000 pixel map a
        // stroke from (1, 2) to (2, 2.5) sits at 800, 800 and has the points (0, 0) and (100,
        // -50).
        const double originX = frame.PixelX(stroke.front().x);
        const double originY = frame.PixelY(stroke.front().y);
        nlohmann::json points = nlohmann::json::array();
        for (const Engine::Vector2& p : stroke) {
            // JSON has no NaN or infinity, and the library would write null in their place.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                throw JsonFormatError(std::string(where) + ": a stroke point is not a finite number");
            }
            points.push_back({{"x", Pixels(frame.PixelX(p.x) - originX)}, {"y", Pixels(frame.PixelY(p.y) - originY)}});
        }
        objects.push_back({{"height", 0}, {"id", nextObject++}, {"name", "stroke " + std::to_string(++number)},
                           {"polyline", std::move(points)}, {"rotation", 0}, {"type", ""}, {"visible", true}, {"width", 0},
                           {"x", Pixels(originX)}, {"y", Pixels(originY)}});
    }
    (*hintLayer)["objects"] = std::move(objects);
    map["nextobjectid"] = nextObject;
}

std::string TiledLevelMap::Dump(const nlohmann::json& map) { return map.dump(2) + "\n"; }

}  // namespace Game
