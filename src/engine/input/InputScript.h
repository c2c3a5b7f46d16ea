// Scripted input for headless runs (`--script FILE`): a JSON document of touches, keys
// and text, each on a frame number, replayed into Input, and switches of the app to the
// background and back, handed to the runner. The format is described in
// docs/input-script.md.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/input/KeyCode.h"

namespace Engine {

// A script that cannot be loaded or replayed; the message names the file, the event
// (by its index in "events") and the field.
class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ScriptUnits { Pixels, World, Viewport };

struct ScriptEvent {
    enum class Type { Down, Move, Up, Cancel, KeyDown, KeyUp, Text, Background, Foreground };
    int frame = 0;
    Type type = Type::Down;
    int finger = -1;       // -1: the mouse (touch 0); otherwise a finger id
    Vector2 position;      // in the script's units (pointer events)
    KeyCode key = KeyCode::None;
    std::string text;
    // A tap's target: the name of an active UI element, whose centre is the position.
    std::string target;
    int sourceIndex = 0;   // index in "events" of the entry it came from
};

class InputScript {
public:
    using Converter = std::function<Vector2(Vector2)>;
    // Told of a scripted switch: true to the background, false back to the front.
    using AppSwitch = std::function<void(bool toBackground)>;
    // The screen centre of the active UI element of that name, or nothing.
    using TargetToScreen = std::function<std::optional<Vector2>(const std::string& name)>;

    static InputScript Load(const std::filesystem::path& file);
    // `name` is used in error messages in place of a file name.
    static InputScript Parse(std::string_view json, const std::string& name);

    // Converters to screen pixels (y up), used at replay time so the camera may be set up
    // after loading. World units need one; viewport units default to the whole screen.
    void SetWorldToScreen(Converter convert) { worldToScreen = std::move(convert); }
    void SetViewportToScreen(Converter convert) { viewportToScreen = std::move(convert); }
    // The runner turns "background" and "foreground" events into the application hooks.
    void SetAppSwitch(AppSwitch handler) { appSwitch = std::move(handler); }
    // The runner finds the UI elements that taps name as their target.
    void SetTargetToScreen(TargetToScreen find) { targetToScreen = std::move(find); }

    // Feeds the events of this frame into Input, after Input::BeginFrame and the real
    // events. Throws InputScriptError when world units have no converter, a switch
    // to the background or back has no handler, or a tap's target is not on the screen.
    void Apply(int frameNumber) const;

    ScriptUnits Units() const { return units; }
    // Expanded (strokes become down, moves and up) and ordered by frame.
    const std::vector<ScriptEvent>& Events() const { return events; }
    // Frame of the last event; -1 for an empty script.
    int LastFrame() const { return events.empty() ? -1 : events.back().frame; }

private:
    Vector2 ToScreen(Vector2 p) const;
    Vector2 ScreenPosition(const ScriptEvent& e) const;

    std::string name;
    ScriptUnits units = ScriptUnits::Pixels;
    std::vector<ScriptEvent> events;
    Converter worldToScreen;
    Converter viewportToScreen;
    AppSwitch appSwitch;
    TargetToScreen targetToScreen;
};

}  // namespace Engine
