/*
 * Turns a JSON document of touches, keys and text into a flat list of events sorted by frame, then
 * replays that list into Input one frame at a time. Load reads the file and passes its text to
 * Parse, which expands the entries through ParseEvent, sorts the result and fills in the positions
 * of releases that gave none. Positions stay in the script's own units until Apply converts them,
 * so the converters and handlers must be set before the first frame that needs them. Apply keeps
 * no cursor but searches by frame number, so the events of a frame that is skipped are not sent
 * later.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Coordinates.h"
#include "engine/JsonReader.h"
#include "engine/Resources.h"
#include "engine/input/Input.h"

namespace Engine {
namespace {
using nlohmann::json;

// The last frame a script may reach: days of play at 60 frames a second, and far from
// where frame arithmetic in int could overflow.
constexpr long long MaxFrame = 100000000;

// Reads the fields of one JSON object; every field must be read, so a typo fails loudly.
class FieldCheck {
public:
    // Holds a reference to the object, so the JSON must outlive the checker; only the location
    // text is kept as a copy.
    FieldCheck(const json& o, std::string w) : object(o), where(std::move(w)) {}

    [[noreturn]] void Fail(std::string_view key, const std::string& problem) const {
        throw InputScriptError(where + ": field \"" + std::string(key) + "\": " + problem);
    }
    const json* Get(std::string_view key) {
        // Recorded before the lookup, so asking for an absent optional field counts as reading it.
        // Finish compares against this list.
        used.emplace_back(key);
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    const json& Require(std::string_view key) {
        const json* v = Get(key);
        if (!v) Fail(key, "missing");
        return *v;
    }
    int WholeNumber(std::string_view key, std::optional<int> fallback, int minimum) {
        // Without a fallback, Require throws on a missing field, so the fallback is dereferenced
        // below only when there is one.
        const json* v = fallback ? Get(key) : &Require(key);
        if (!v) return *fallback;
        // A value written as 3.0 is stored as a floating-point number and is refused here too.
        if (!v->is_number_integer()) Fail(key, "expected a whole number");
        const auto n = v->get<long long>();
        // The range is checked in 64 bits, before the cast to int could cut the value. The upper
        // limit holds for every whole number read here, finger ids and steps included.
        if (n < minimum || n > MaxFrame) {
            Fail(key, "expected a whole number from " + std::to_string(minimum) + " to " + std::to_string(MaxFrame));
        }
        return static_cast<int>(n);
    }
    // A coordinate: finite and within MaxCoordinate, so no pointer lands at infinity.
    float Number(std::string_view key) {
        const json& v = Require(key);
        if (!v.is_number()) Fail(key, "expected a number");
        return Coordinate(v, key, "");
    }
    // Expects a value already known to be a number, as get<double> would otherwise throw the JSON
    // library's own exception. The item text, such as "point 2: ", goes in front of the message
    // for values inside a list.
    float Coordinate(const json& v, std::string_view key, const std::string& item) const {
        const double value = v.get<double>();
        if (!IsSaneCoordinate(value)) {
            Fail(key, item + "expected a finite number within " + std::to_string(static_cast<long long>(MaxCoordinate)));
        }
        return static_cast<float>(value);
    }
    std::string String(std::string_view key) {
        const json& v = Require(key);
        if (!v.is_string()) Fail(key, "expected a string");
        return v.get<std::string>();
    }
    // Call this after the last read, because a field not yet asked for counts as unknown. All
    // unknown names are gathered first, so one error lists them together.
    void Finish() const {
        std::string unknown;
        for (const auto& [key, value] : object.items()) {
            if (key == "comment") continue;  // notes for whoever edits the script
            if (std::find(used.begin(), used.end(), key) == used.end())
                unknown += (unknown.empty() ? "\"" : ", \"") + key + "\"";
        }
        if (!unknown.empty()) throw InputScriptError(where + ": unknown field " + unknown);
    }

private:
    const json& object;
    std::string where;
    std::vector<std::string> used;
};

// An event on its way through Parse. The flag tells a release that still needs a position from one
// that has it; for a tap on a named target it is set although the position is not filled in.
struct Parsed {
    ScriptEvent event;
    bool hasPosition = false;
};

// Appends one or more events for one entry: a key or a tap gives two, a stroke one per point plus
// the release. The local event serves as a template that is copied into the list, changed and
// copied again, so all parts share the sourceIndex that replay errors report.
void ParseEvent(const json& entry, int index, const std::string& name, std::vector<Parsed>& out) {
    const std::string where = name + ": events[" + std::to_string(index) + "]";
    if (!entry.is_object()) throw InputScriptError(where + ": expected an object");
    FieldCheck f(entry, where);
    ScriptEvent e;
    e.sourceIndex = index;
    e.frame = f.WholeNumber("frame", std::nullopt, 0);
    // The fallback of -1 lies below the minimum of 0, so the mouse is chosen by leaving the field
    // out; writing -1 is an error.
    e.finger = f.WholeNumber("finger", -1, 0);
    const std::string type = f.String("type");

    auto position = [&](bool required) -> std::optional<Vector2> {
        // An optional position is all or nothing: with only "x" given, the reads below fail on the
        // missing "y".
        if (!required && !entry.contains("x") && !entry.contains("y")) return std::nullopt;
        return Vector2{f.Number("x"), f.Number("y")};
    };
    auto key = [&]() {
        const std::string keyName = f.String("key");
        auto code = KeyCodeFromName(keyName);
        if (!code) f.Fail("key", "not a key name");
        return *code;
    };

    if (type == "down" || type == "move") {
        e.type = type == "down" ? ScriptEvent::Type::Down : ScriptEvent::Type::Move;
        e.position = *position(true);
        out.push_back({e, true});
    } else if (type == "up" || type == "cancel") {
        e.type = type == "up" ? ScriptEvent::Type::Up : ScriptEvent::Type::Cancel;
        auto p = position(false);
        if (p) e.position = *p;
        out.push_back({e, p.has_value()});
    } else if (type == "key") {
        e.key = key();
        e.type = ScriptEvent::Type::KeyDown;
        // Both events carry the same frame, so their order in the list is what puts the press
        // before the release.
        out.push_back({e, false});
        e.type = ScriptEvent::Type::KeyUp;  // the release shows in the next frame
        out.push_back({e, false});
    } else if (type == "keydown" || type == "keyup") {
        e.key = key();
        e.type = type == "keydown" ? ScriptEvent::Type::KeyDown : ScriptEvent::Type::KeyUp;
        out.push_back({e, false});
    } else if (type == "text") {
        e.type = ScriptEvent::Type::Text;
        e.text = f.String("text");
        out.push_back({e, false});
    } else if (type == "background" || type == "foreground") {
        e.type = type == "background" ? ScriptEvent::Type::Background : ScriptEvent::Type::Foreground;
        out.push_back({e, false});
    } else if (type == "tap") {
        // Down and up two frames apart, so the press and the release land in frames of
        // their own, on a named UI element (found when replayed) or at x, y.
        if (const json* target = f.Get("target")) {
            // A target rules out coordinates: "x" and "y" are not read in this branch, so Finish
            // rejects them as unknown.
            if (!target->is_string() || target->get<std::string>().empty()) f.Fail("target", "expected a name");
            e.target = target->get<std::string>();
        } else {
            e.position = *position(true);
        }
        e.type = ScriptEvent::Type::Down;
        out.push_back({e, true});
        e.type = ScriptEvent::Type::Up;
        e.frame += 2;
        out.push_back({e, true});
    } else if (type == "stroke") {
        const json& points = f.Require("points");
        if (!points.is_array() || points.empty()) f.Fail("points", "expected a non-empty list of [x, y]");
        // The shape of every point is checked before the first event is added, which also lets
        // Coordinate rely on getting numbers below.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const json& p = points[i];
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
                f.Fail("points", "point " + std::to_string(i) + ": expected [x, y]");
        }
        const int step = f.WholeNumber("framesPerPoint", 1, 1);
        // Down on the first point, one move per further point, and the release one step
        // after the last move, so the last point shows as a move of its own. The release
        // frame is worked out in 64 bits first: a late stroke with a long step must not
        // wrap around into the past.
        const long long release = static_cast<long long>(e.frame) +
                                  static_cast<long long>(step) * static_cast<long long>(points.size());
        if (release > MaxFrame) {
            f.Fail("framesPerPoint", "the stroke would end after frame " + std::to_string(MaxFrame));
        }
        // Three points from frame 10 with a step of 2 give a down at 10, moves at 12 and 14, and
        // the release at 16, which is 10 + 2 * 3.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::string item = "point " + std::to_string(i) + ": ";
            e.type = i == 0 ? ScriptEvent::Type::Down : ScriptEvent::Type::Move;
            e.position = {f.Coordinate(points[i][0], "points", item), f.Coordinate(points[i][1], "points", item)};
            out.push_back({e, true});
            e.frame += step;
        }
        // The loop has already moved the frame one step past the last point, and the position
        // still holds that point, so the release needs neither set.
        e.type = ScriptEvent::Type::Up;
        out.push_back({e, true});
    } else {
        f.Fail("type", "unknown type (expected down, move, up, cancel, tap, stroke, key, keydown, keyup, text, "
                       "background or foreground)");
    }
    // Runs after the branch has read its fields, so a field that belongs to another type, such as
    // "points" on a tap, is reported.
    f.Finish();
}
}  // namespace

InputScript InputScript::Load(const std::filesystem::path& file) {
    auto text = Resources::ReadFile(file);
    if (!text) throw InputScriptError(file.string() + ": cannot be read");
    return Parse(*text, file.string());
}

InputScript InputScript::Parse(std::string_view text, const std::string& name) {
    // {"events": [{"points": [[x, y]]}]} nests four deep; a little room for notes.
    constexpr int maxNesting = 8;
    json document;
    try {
        document = JsonReader::Parse(text, name, maxNesting);
    } catch (const JsonReadError& e) {
        // Rethrown as the script's own error type, so callers of Parse need to catch only that one
        // for unreadable JSON.
        throw InputScriptError(e.what());
    }
    if (!document.is_object()) throw InputScriptError(name + ": expected an object with \"events\"");

    InputScript script;
    script.name = name;
    FieldCheck top(document, name);
    // Without this field the script keeps the default of its member, pixels.
    if (const json* u = top.Get("units")) {
        const std::string value = u->is_string() ? u->get<std::string>() : "";
        if (value == "pixels") script.units = ScriptUnits::Pixels;
        else if (value == "world") script.units = ScriptUnits::World;
        else if (value == "viewport") script.units = ScriptUnits::Viewport;
        else top.Fail("units", "expected \"pixels\", \"world\" or \"viewport\"");
    }
    const json& list = top.Require("events");
    if (!list.is_array()) top.Fail("events", "expected a list of events");
    // Checked before the events are parsed, so a misspelled top-level field is reported ahead of
    // errors inside the list.
    top.Finish();

    std::vector<Parsed> parsed;
    for (std::size_t i = 0; i < list.size(); ++i) ParseEvent(list[i], static_cast<int>(i), name, parsed);
    // Entries may stand in any order in the document, but Apply's binary search needs them sorted.
    // The sort must be stable: a "key" entry has its press and release on one frame, and swapping
    // them would leave the key held.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const Parsed& a, const Parsed& b) { return a.event.frame < b.event.frame; });

    // A release without a position happens where that pointer was last.
    std::map<int, Vector2> lastPosition;
    // Runs after the sort, so "last" means last in time and not in the document. The map is keyed
    // by finger, with -1 for the mouse: if finger 1 goes down at (5, 5) on frame 0 and comes up
    // without a position on frame 4, the release gets (5, 5).
    for (auto& p : parsed) {
        const bool pointer = p.event.type == ScriptEvent::Type::Down || p.event.type == ScriptEvent::Type::Move ||
                             p.event.type == ScriptEvent::Type::Up || p.event.type == ScriptEvent::Type::Cancel;
        // Such a tap leaves the map untouched, so a later release without a position takes the
        // place of the last event that had coordinates.
        if (!pointer || !p.event.target.empty()) continue;  // a target's place is known only when replayed
        if (!p.hasPosition) {
            auto it = lastPosition.find(p.event.finger);
            if (it == lastPosition.end())
                throw InputScriptError(name + ": events[" + std::to_string(p.event.sourceIndex) +
                                       "]: field \"x\": missing, and the pointer has no earlier position");
            p.event.position = it->second;
        }
        lastPosition[p.event.finger] = p.event.position;
    }
    for (auto& p : parsed) script.events.push_back(std::move(p.event));
    return script;
}

Vector2 InputScript::ToScreen(Vector2 p) const {
    switch (units) {
        case ScriptUnits::Pixels:
            return p;
        case ScriptUnits::World:
            // Calling an empty std::function would throw std::bad_function_call, which says
            // nothing about the script.
            if (!worldToScreen) throw InputScriptError(name + ": units \"world\" need a world-to-screen converter");
            return worldToScreen(p);
        case ScriptUnits::Viewport:
            if (viewportToScreen) return viewportToScreen(p);
            // Viewport coordinates are fractions of the screen here: (0.5, 0.25) on a 1280 by 720
            // screen becomes (640, 180).
            return {p.x * static_cast<float>(Input::ScreenWidth()), p.y * static_cast<float>(Input::ScreenHeight())};
    }
    // The switch handles all three enumerators, so this is reached only with a value outside them.
    return p;
}

// A target takes precedence over the stored position and is looked up for each event. The down and
// the up of one tap are therefore resolved separately, and the up follows an element that has
// moved in between or throws if it is gone.
Vector2 InputScript::ScreenPosition(const ScriptEvent& e) const {
    if (e.target.empty()) return ToScreen(e.position);
    // With no finder set, a target counts as not found and ends in the same error.
    std::optional<Vector2> centre = targetToScreen ? targetToScreen(e.target) : std::nullopt;
    if (!centre)
        throw InputScriptError(name + ": events[" + std::to_string(e.sourceIndex) +
                               "]: field \"target\": no active UI element of that name on the screen");
    return *centre;
}

// Finds the first event not before the frame, then walks on while the frame matches. With events
// on frames 0, 3, 3 and 7, frame 3 starts at the second and stops at the fourth; a frame without
// events does nothing.
void InputScript::Apply(int frameNumber) const {
    auto first = std::lower_bound(events.begin(), events.end(), frameNumber,
                                  [](const ScriptEvent& e, int frame) { return e.frame < frame; });
    for (auto it = first; it != events.end() && it->frame == frameNumber; ++it) {
        const ScriptEvent& e = *it;
        // The position is resolved only when a pointer event calls this, so keys and text need no
        // converter.
        auto pointer = [&](PointerAction action) {
            const Vector2 p = ScreenPosition(e);
            if (e.finger < 0) Input::SimulateMouse(action, p);
            else Input::SimulateFinger(e.finger, action, p);
        };
        switch (e.type) {
            case ScriptEvent::Type::Down: pointer(PointerAction::Down); break;
            case ScriptEvent::Type::Move: pointer(PointerAction::Move); break;
            case ScriptEvent::Type::Up: pointer(PointerAction::Up); break;
            case ScriptEvent::Type::Cancel: pointer(PointerAction::Cancel); break;
            case ScriptEvent::Type::KeyDown: Input::SimulateKey(e.key, true); break;
            case ScriptEvent::Type::KeyUp: Input::SimulateKey(e.key, false); break;
            case ScriptEvent::Type::Text: Input::SimulateText(e.text); break;
            case ScriptEvent::Type::Background:
            case ScriptEvent::Type::Foreground:
                // Throwing here stops in the middle of the frame: events listed earlier for the
                // same frame have already been sent.
                if (!appSwitch)
                    throw InputScriptError(name + ": events[" + std::to_string(e.sourceIndex) +
                                           "]: a switch of the app needs a runner that handles it");
                appSwitch(e.type == ScriptEvent::Type::Background);
                break;
        }
    }
}

}  // namespace Engine
