/*
 * Turns a level's stored strokes into timed touch scripts for the game, and writes the settings
 * used for those plays. Strokes come from the hint file or the solutions file, and both go through
 * one decoder, so a caller gets either strokes of at least two points or a problem text. The map
 * template serves only to find a spot clear of objects, jets and hint for the single short stroke.
 * Coordinates stay in world units until an event is built, when each point is lowered by the
 * finger offset of one screen size, so a script belongs to the size it was written for.
 */
#include "CheckScripts.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/JsonReader.h"
#include "engine/Resources.h"
#include "game/core/GameApp.h"
#include "game/level/JsonLinesPrompt.h"
#include "game/liquid/DrawLineManager.h"

namespace LevelCheck {
namespace {

using nlohmann::json;
using Engine::Vector2;

// Added to a stroke's point count, because a stroke uses one frame per point: the pause starts
// after the last point, however long the stroke is.
constexpr int kFramesBetweenStrokes = 20;
// The hint video plays and closes (one second with the checker's settings) before the
// first stroke is traced.
constexpr int kFirstTraceFrame = kFirstTouchFrame + 150;
// A traced stroke crosses the hint from this far above it; the hint's band is 0.6 to a side.
constexpr float kTraceReach = 0.9f;
// Half the length of the short stroke, so it is 0.5 wide in all.
constexpr float kShortStrokeHalf = 0.25f;

// Where a stroke can be drawn on every phone: the drawing area (docs/levels.md) without
// the play view's bars at the top (level, gold, ink) and bottom (restart, hint).
constexpr float kAreaHalfWidth = 2.4f;
constexpr float kAreaTop = 3.1f;
constexpr float kAreaBottom = -3.3f;

// The line drawer draws a little above the finger, so the finger is put that far below
// each point. The offset is a share of the screen height, i.e. of the view's
// 2 x half-height, and a screen taller than 9:16 gets a taller view.
float FingerOffsetWorld(ScreenSize size) {
    // A default-built drawer is enough here, since only its offset is read. The adaptation is
    // shared by the whole GameApp, so the half-height has to be read between AdaptScreen and
    // ResetAdaptation; after the reset it would no longer belong to this size.
    const Game::DrawLineManager defaults;
    Game::GameApp::AdaptScreen(size.width, size.height);
    const float half = Game::GameApp::orthographicSize();
    Game::GameApp::ResetAdaptation();
    return defaults.offsetPiexl / Game::DrawLineManager::ReferenceScreenHeight * 2.0f * half;
}

json StrokeEvent(int frame, const Stroke& points, float below) {
    json list = json::array();
    for (const Vector2& p : points) list.push_back({p.x, p.y - below});
    return {{"frame", frame}, {"type", "stroke"}, {"points", list}, {"framesPerPoint", 1}};
}

// A short stroke across the middle of the stroke's longest segment, from above it
// down through it: it meets the hint's band, so the game lays the hint stroke itself.
Stroke TraceAcross(const Stroke& stroke) {
    // Needs at least one point. With exactly one, the loop never runs, length stays -1, and the
    // trace becomes a vertical one through that point. Of equally long segments the first is kept.
    std::size_t longest = 0;
    float length = -1;
    for (std::size_t i = 0; i + 1 < stroke.size(); ++i) {
        const float l = (stroke[i + 1] - stroke[i]).Magnitude();
        if (l > length) length = l, longest = i;
    }
    const Vector2 a = stroke[longest], b = stroke.size() > 1 ? stroke[longest + 1] : stroke[longest];
    const Vector2 middle = (a + b) * 0.5f;
    // The segment turned by a quarter and scaled to length 1; the length test also avoids dividing
    // by zero when all points coincide. From (0,0) to (2,0) the middle is (1,0) and the normal
    // (0,1), so the trace runs through y = 0.9, 0.3, -0.3 and -0.9 at x = 1. A vertical segment
    // has a normal with y = 0 and is crossed sideways.
    Vector2 normal = length > 0 ? Vector2(-(b - a).y, (b - a).x) / length : Vector2(0, 1);
    if (normal.y < 0) normal = normal * -1.0f;
    return {middle + normal * kTraceReach, middle + normal * (kTraceReach / 3), middle - normal * (kTraceReach / 3),
            middle - normal * kTraceReach};
}

// A disc the short stroke should stay away from. Clearance is the distance to the centre minus the
// radius, so it is negative inside the disc.
struct Keepout {
    Vector2 centre;
    float radius;
};

// A missing key reaches this as a JSON null, which is not a number and so gives the fallback.
float Number(const json& value, float fallback) { return value.is_number() ? value.get<float>() : fallback; }

// An array that is missing or too short gives the whole fallback, while a single entry that is not
// a number is replaced on its own.
Vector2 Pair(const json& object, const char* key, Vector2 fallback) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array() || it->size() < 2) return fallback;
    return {Number((*it)[0], fallback.x), Number((*it)[1], fallback.y)};
}

// Every object of the map as a disc around its middle; a spout also keeps its jet clear.
std::vector<Keepout> MapKeepouts(int map) {
    // A template that is missing or cannot be parsed gives an empty list and no problem text,
    // which leaves only the hint's own points to keep away from.
    std::vector<Keepout> out;
    const auto text = Engine::Resources::LoadText("Prefabs/Map/map" + std::to_string(map));
    if (!text) return out;
    std::string error;
    const json document = Engine::JsonReader::TryParse(*text, "map template", error).value_or(json());
    if (!document.is_object() || !document.contains("children") || !document["children"].is_array()) return out;
    for (const json& child : document["children"]) {
        if (!child.is_object() || child.value("name", "") == "Bound") continue;
        const json transform = child.value("transform", json::object());
        const Vector2 centre = Pair(transform, "localPosition", {0, 0});
        const Vector2 scale = Pair(transform, "localScale", {1, 1});
        float radius = 0.3f;  // a spout: its nozzle
        // An object counts as a spout until one of its components says otherwise: a box or circle
        // collider, or a type whose name starts with "Obs".
        bool spout = true;
        for (const json& c : child.value("components", json::array())) {
            const std::string type = c.value("type", "");
            if (type == "BoxCollider2D") {
                const Vector2 size = Pair(c, "size", {0, 0});
                // Half the diagonal reaches the corners at any rotation, so the object's angle is
                // not needed. A 2 by 1.5 box at scale 1 gives 0.5 * 2.5 = 1.25. The maximum keeps
                // the largest radius when an object has several colliders.
                radius = std::max(radius, 0.5f * std::hypot(size.x * scale.x, size.y * scale.y));
                spout = false;
            } else if (type == "CircleCollider2D") {
                radius = std::max(radius, Number(c.value("radius", json()), 0.5f) * scale.x);
                spout = false;
            } else if (type == "ObsCup") {
                // This has to be tested before the general "Obs" prefix below, which would match
                // as well but leave the radius as it was.
                radius = std::max(radius, 0.8f);
                spout = false;
            } else if (type.rfind("Obs", 0) == 0) {
                spout = false;
            }
        }
        out.push_back({centre, radius});
        if (!spout) continue;
        // The spout pours down at rotation 0 and turns with the object; the liquid falls
        // from there, so its first few units down and out are kept clear too.
        const auto euler = transform.find("localEulerAngles");
        const float z = euler != transform.end() && euler->is_array() && euler->size() > 2 ? Number((*euler)[2], 0) : 0;
        const float radians = z * 3.14159265f / 180.0f;
        // Rotation 0 gives (0, -1), straight down, and 90 degrees gives (1, 0), to the right.
        const Vector2 direction(std::sin(radians), -std::cos(radians));
        Vector2 p = centre;
        for (int step = 0; step < 12; ++step) {
            // Each step goes 0.5 along the jet and falls 0.08 more than the step before, which
            // bends the path downwards. The falls add up to 0.08 * 66 = 5.28 over the twelve
            // steps, so a spout turned by 90 degrees ends 6 to the right and 5.28 down.
            p = p + direction * 0.5f + Vector2(0, -0.08f * static_cast<float>(step));
            out.push_back({p, 0.6f});
        }
    }
    return out;
}

}  // namespace

namespace {

// Exceptions from the parser end here and become the problem text, so callers only have to test
// the optional.
std::optional<std::vector<Stroke>> DecodeLines(const std::string& text, const std::string& source, std::string& problem) {
    try {
        auto lines = Game::JsonLinesPrompt::Parse(text, source);
        std::vector<Stroke> strokes;
        for (const auto& stroke : lines.Data()) {
            // A stroke of fewer than two points has no segment to draw or cross, so it is dropped;
            // it is an error only when no stroke is left.
            if (stroke.size() >= 2) strokes.push_back(stroke);
        }
        if (strokes.empty()) {
            problem = source + " has no stroke";
            return std::nullopt;
        }
        return strokes;
    } catch (const std::exception& e) {
        problem = e.what();
        return std::nullopt;
    }
}

}  // namespace

// An empty "solutions" array gives an empty list, which is a valid answer, whereas a missing file
// is a problem. One bad entry rejects the whole file, so a solution cannot drop out of the checks
// unnoticed.
std::optional<std::vector<Solution>> LoadSolutions(const std::filesystem::path& folder, int map, std::string& problem) {
    const std::filesystem::path file = folder / ("Solutions" + std::to_string(map) + ".json");
    const auto text = Engine::Resources::ReadFile(file);
    if (!text) {
        problem = "no solutions file " + file.string() + " (is the level built?)";
        return std::nullopt;
    }
    std::string error;
    const json document = Engine::JsonReader::TryParse(*text, file.string(), error).value_or(json());
    if (!document.is_object() || !document.contains("solutions") || !document["solutions"].is_array()) {
        problem = file.string() + " is not a solutions file";
        return std::nullopt;
    }
    std::vector<Solution> solutions;
    for (const json& entry : document["solutions"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() || !entry.contains("lines")) {
            problem = file.string() + ": a solution without a name or lines";
            return std::nullopt;
        }
        const std::string name = entry["name"].get<std::string>();
        // The lines are wrapped in an object and written back to text so that they pass through
        // the same parser as a hint file. The source string names the solution in any problem
        // reported.
        auto strokes = DecodeLines(json{{"lines", entry["lines"]}}.dump(), file.string() + " solution " + name, problem);
        if (!strokes) return std::nullopt;
        solutions.push_back({name, std::move(*strokes)});
    }
    return solutions;
}

std::optional<std::vector<Stroke>> LoadHint(int map, std::string& problem) {
    const std::string path = "Json/LinePrompt/Line" + std::to_string(map);
    auto text = Engine::Resources::LoadText(path);
    if (!text) {
        problem = "no hint file " + path;
        return std::nullopt;
    }
    return DecodeLines(*text, "hint file " + path, problem);
}

Vector2 FarthestPoint(int map, const std::vector<Stroke>& hint) {
    // Searches a grid of 0.1 steps for the point whose nearest disc is farthest away. The hint
    // counts through its points, each a disc of 0.2, and not through the segments between them.
    std::vector<Keepout> keepouts = MapKeepouts(map);
    for (const Stroke& stroke : hint) {
        for (const Vector2& p : stroke) keepouts.push_back({p, 0.2f});
    }
    Vector2 best(0, 0);
    // Starting this low means a point is chosen even when every grid point lies inside some disc.
    float bestClearance = -1e9f;
    for (float y = kAreaBottom; y <= kAreaTop; y += 0.1f) {
        // The range is narrowed by half the short stroke, so its ends stay within the 2.4 of the
        // drawing area. Clearance is measured at the stroke's centre only.
        for (float x = -kAreaHalfWidth + kShortStrokeHalf; x <= kAreaHalfWidth - kShortStrokeHalf; x += 0.1f) {
            float clearance = 1e9f;
            for (const Keepout& k : keepouts) clearance = std::min(clearance, (Vector2(x, y) - k.centre).Magnitude() - k.radius);
            // Ties keep the earlier point, the lowest and then the leftmost, so the same map and
            // hint give the same place each time.
            if (clearance > bestClearance) bestClearance = clearance, best = {x, y};
        }
    }
    return best;
}

bool WriteCheckScript(const std::filesystem::path& file, Check check, const std::vector<Stroke>& strokes,
                      Vector2 farPoint, ScreenSize size, std::string& problem) {
    const float below = FingerOffsetWorld(size);
    json events = json::array();
    switch (check) {
        case Check::Ink:
        case Check::Solution: {
            // A first stroke of 10 points starts at frame 120, and the second at 120 + 10 + 20 =
            // 150.
            int frame = kFirstTouchFrame;
            for (const Stroke& stroke : strokes) {
                events.push_back(StrokeEvent(frame, stroke, below));
                frame += static_cast<int>(stroke.size()) + kFramesBetweenStrokes;
            }
            break;
        }
        case Check::Traced: {
            // The hint is bought with this tap at frame 120 and the first trace starts at 270.
            // Each trace has four points, so the next one follows 24 frames later, at 294.
            events.push_back({{"frame", kFirstTouchFrame}, {"type", "tap"}, {"target", "BtnPrompt"}});
            int frame = kFirstTraceFrame;
            for (const Stroke& stroke : strokes) {
                const Stroke across = TraceAcross(stroke);
                events.push_back(StrokeEvent(frame, across, below));
                frame += static_cast<int>(across.size()) + kFramesBetweenStrokes;
            }
            break;
        }
        case Check::ShortStroke:
            events.push_back(StrokeEvent(kFirstTouchFrame,
                                         {farPoint - Vector2(kShortStrokeHalf, 0), farPoint, farPoint + Vector2(kShortStrokeHalf, 0)},
                                         below));
            break;
        case Check::Nothing:
        case Check::Thumbnail:
            // These still get a script file, with an empty list of events.
            break;
    }
    std::ofstream out(file);
    out << json{{"units", "world"}, {"events", events}}.dump(1);
    // A file that could not be opened is caught here too, because its stream is already in a
    // failed state.
    if (!out) {
        problem = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool WriteCheckSettings(const std::filesystem::path& file, const std::filesystem::path& assets, std::string& problem) {
    const auto text = Engine::Resources::ReadFile(assets / "settings.json");
    std::string error;
    // Missing text and text that does not parse both become a JSON null, so the object test below
    // covers the two cases.
    json settings = text ? Engine::JsonReader::TryParse(*text, "settings", error).value_or(json()) : json();
    if (!settings.is_object()) {
        problem = "cannot read " + (assets / "settings.json").string();
        return false;
    }
    // Only these three keys change and the other shipped settings are kept. Indexing creates "ads"
    // if the file has none.
    settings["ads"]["videoSeconds"] = 1;
    settings["ads"]["videoFillRate"] = 1;  // the test network always has the hint video
    settings["ads"]["showFailRate"] = 0;
    std::ofstream out(file);
    out << settings.dump(1);
    if (!out) {
        problem = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace LevelCheck
