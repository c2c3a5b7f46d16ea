// Loading input scripts (good documents, strokes, bad documents naming the culprit) and
// replaying them frame by frame into Input.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/TempDir.h"

namespace {
using Engine::Input;
using Engine::InputScript;
using Engine::InputScriptError;
using Engine::KeyCode;
using Engine::ScriptEvent;
using Engine::TouchPhase;
using Engine::Vector2;

class InputScriptTest : public ::testing::Test {
protected:
    // Input is global state, so every test starts from a reset one with a known screen size; the
    // viewport test gets its pixels from 1080 x 1920.
    InputScriptTest() {
        Input::Reset();
        Input::SetScreenSize(1080, 1920);
    }
    ~InputScriptTest() override { Input::Reset(); }

    // One frame as the headless runner does it.
    static void Frame(const InputScript& script, int frame) {
        // BeginFrame comes first: it ends the previous frame's presses, releases and text, and
        // after Apply it would wipe what the script just fed in.
        Input::BeginFrame();
        script.Apply(frame);
    }
};

TEST_F(InputScriptTest, LoadsAFileWithEveryKindOfEvent) {
    TempDir dir{"input-script"};
    const auto file = dir.path() / "taps.json";
    // The stream has no name, so it closes, and the file is complete, at the end of this
    // statement. The last two events have the lowest frames, so loading has to sort.
    std::ofstream(file) << R"({
        "comment": "tap, drag, keys and text",
        "units": "pixels",
        "events": [
            {"frame": 10, "type": "down", "x": 100, "y": 900},
            {"frame": 11, "type": "move", "x": 120, "y": 880},
            {"frame": 30, "type": "up"},
            {"frame": 40, "type": "key", "key": "D"},
            {"frame": 41, "type": "keydown", "key": "Escape"},
            {"frame": 42, "type": "keyup", "key": "escape"},
            {"frame": 43, "type": "text", "text": "abc"},
            {"frame": 5, "type": "down", "finger": 2, "x": 1, "y": 2, "comment": "second finger"},
            {"frame": 6, "type": "cancel", "finger": 2}
        ]})";
    const InputScript script = InputScript::Load(file);
    EXPECT_EQ(script.Units(), Engine::ScriptUnits::Pixels);
    const auto& events = script.Events();
    ASSERT_EQ(events.size(), 10u);  // "key" is a press and a release
    // Ordered by frame; document order within a frame.
    std::vector<int> frames;
    for (const auto& e : events) frames.push_back(e.frame);
    // The two entries for 40 are the press and release of one "key" event; the finger 2 events
    // come first although they are last in the file.
    EXPECT_EQ(frames, (std::vector<int>{5, 6, 10, 11, 30, 40, 40, 41, 42, 43}));
    EXPECT_EQ(events[1].type, ScriptEvent::Type::Cancel);
    EXPECT_EQ(events[1].position, Vector2(1, 2));  // where finger 2 was last
    EXPECT_EQ(events[4].type, ScriptEvent::Type::Up);
    // The "up" has no coordinates and takes the finger's last position, that of the move. An event
    // without a finger gets -1.
    EXPECT_EQ(events[4].position, Vector2(120, 880));
    EXPECT_EQ(events[4].finger, -1);
    EXPECT_EQ(events[5].type, ScriptEvent::Type::KeyDown);
    EXPECT_EQ(events[6].type, ScriptEvent::Type::KeyUp);
    EXPECT_EQ(events[5].key, KeyCode::D);
    // The release is spelled "escape" and still matches: key names ignore case.
    EXPECT_EQ(events[8].key, KeyCode::Escape);
    EXPECT_EQ(events[9].text, "abc");
    // The index in the document's list: seventh in the file, though the event is tenth after
    // sorting.
    EXPECT_EQ(events[9].sourceIndex, 6);
    EXPECT_EQ(script.LastFrame(), 43);
}

TEST_F(InputScriptTest, StrokeExpandsToDownMovesAndUp) {
    // One point every framesPerPoint frames: 10, 12, 14. The release comes one step after the last
    // point, at 10 + 3 * 2 = 16, and repeats its position, so it adds no movement.
    const InputScript script = InputScript::Parse(R"({"events": [
        {"frame": 10, "type": "stroke", "points": [[0, 0], [10, 0], [20, 5]], "framesPerPoint": 2}
    ]})", "stroke.json");
    const auto& events = script.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, ScriptEvent::Type::Down);
    EXPECT_EQ(events[0].frame, 10);
    EXPECT_EQ(events[0].position, Vector2(0, 0));
    EXPECT_EQ(events[1].type, ScriptEvent::Type::Move);
    EXPECT_EQ(events[1].frame, 12);
    EXPECT_EQ(events[2].frame, 14);
    EXPECT_EQ(events[2].position, Vector2(20, 5));
    EXPECT_EQ(events[3].type, ScriptEvent::Type::Up);
    EXPECT_EQ(events[3].frame, 16);
    EXPECT_EQ(events[3].position, Vector2(20, 5));
}

TEST_F(InputScriptTest, ReplayedStrokeIsSeenPhaseByPhase) {
    // framesPerPoint is left out and counts as 1, so the points fall on frames 1, 2 and 3 and the
    // release on 4.
    const InputScript script = InputScript::Parse(R"({"events": [
        {"frame": 1, "type": "stroke", "points": [[100, 100], [110, 100], [120, 110]]}
    ]})", "s");
    Frame(script, 1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100));
    // A stroke also shows as a press of mouse button 0.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Frame(script, 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
    Frame(script, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(120, 110));
    Frame(script, 4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // Ended is seen for one frame; on the next the touch is gone.
    Frame(script, 5);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputScriptTest, ReplayedKeyTapAndText) {
    const InputScript script = InputScript::Parse(R"({"events": [
        {"frame": 3, "type": "key", "key": "Space"},
        {"frame": 3, "type": "text", "text": "x"}
    ]})", "k");
    Frame(script, 2);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    // Press and release both belong to frame 3, yet Input shows the press now and the release on
    // frame 4, so game code that asks once a frame sees each. Text lasts only for its own frame.
    Frame(script, 3);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_EQ(Input::TextInput(), "x");
    Frame(script, 4);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_EQ(Input::TextInput(), "");
}

TEST_F(InputScriptTest, WorldUnitsGoThroughTheConverterAtReplay) {
    // Parsing succeeds without a converter: positions stay in world units until they are applied,
    // so the converter may be set after loading.
    InputScript script = InputScript::Parse(R"({"units": "world", "events": [
        {"frame": 1, "type": "down", "x": 1.5, "y": -2}
    ]})", "world.json");
    Input::BeginFrame();
    try {
        script.Apply(1);
        FAIL() << "world units replayed without a converter";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("world.json"), std::string::npos) << e.what();
    }
    script.SetWorldToScreen([](Vector2 w) { return Vector2(540 + w.x * 100, 960 + w.y * 100); });
    // Clears whatever the failed attempt left in Input, so the same frame can be replayed.
    Input::Reset();
    Frame(script, 1);
    ASSERT_EQ(Input::touchCount(), 1);
    // 540 + 1.5 * 100 = 690 and 960 - 2 * 100 = 760.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(690, 760));
}

TEST_F(InputScriptTest, ViewportUnitsSpanTheScreenUnlessConverted) {
    InputScript script = InputScript::Parse(R"({"units": "viewport", "events": [
        {"frame": 1, "type": "down", "x": 0.5, "y": 0.25}
    ]})", "vp");
    Frame(script, 1);
    // With no converter the fractions are taken of the screen: 0.5 * 1080 = 540 and 0.25 * 1920 =
    // 480.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(540, 480));
    Input::Reset();
    // A converter replaces the built-in scaling entirely: (0.5, 0.25) * 10 = (5, 2.5).
    script.SetViewportToScreen([](Vector2 v) { return v * 10.0f; });
    Frame(script, 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(5, 2.5f));
}

// Leaving and coming back are handed to the runner on their frame, in file order among
// the frame's input, and are no input themselves; without a runner that handles them the
// replay says which event could not be played.
TEST_F(InputScriptTest, AppSwitchesGoToTheRunnersHandlerOnTheirFrame) {
    // The file is out of frame order. After sorting, frame 4 has the press, the release and then
    // the switch, so Background is at index 2 both in the file and in Events().
    InputScript script = InputScript::Parse(R"({"events": [
        {"frame": 9, "type": "foreground"},
        {"frame": 4, "type": "key", "key": "A"},
        {"frame": 4, "type": "background", "comment": "home button"}
    ]})", "switch.json");
    ASSERT_EQ(script.Events().size(), 4u);  // the key is a press and a release
    EXPECT_EQ(script.Events()[2].type, ScriptEvent::Type::Background);
    EXPECT_EQ(script.Events()[3].type, ScriptEvent::Type::Foreground);
    EXPECT_EQ(script.LastFrame(), 9);

    Input::BeginFrame();
    try {
        script.Apply(4);
        FAIL() << "a switch replayed without a handler";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("switch.json: events[2]"), std::string::npos) << e.what();
    }

    std::vector<std::pair<int, bool>> switches;
    int frame = 0;
    // frame is captured by reference and is also the loop variable below, so each switch is
    // recorded with the frame being replayed. The loop starts at 0 and goes one past the last
    // event, so an extra call on an empty frame would show up too.
    script.SetAppSwitch([&](bool toBackground) { switches.emplace_back(frame, toBackground); });
    Input::Reset();
    for (frame = 0; frame <= 10; ++frame) Frame(script, frame);
    EXPECT_EQ(switches, (std::vector<std::pair<int, bool>>{{4, true}, {9, false}}));
}

// A tap is a press and, two frames later, a release; a named target is looked up when the
// tap is replayed (the element may move or appear after loading), and one that is not on
// the screen stops the replay with the event named.
TEST_F(InputScriptTest, TapOnANamedElementLandsOnItsCentreWhenReplayed) {
    InputScript script = InputScript::Parse(R"({"units": "world", "events": [
        {"frame": 2, "type": "tap", "target": "BtnPrompt"},
        {"frame": 6, "type": "tap", "x": 1, "y": 1}
    ]})", "tap.json");
    // Two taps of two events each: frames 2 and 4, 6 and 8.
    ASSERT_EQ(script.Events().size(), 4u);
    EXPECT_EQ(script.Events()[1].type, ScriptEvent::Type::Up);
    EXPECT_EQ(script.Events()[1].frame, 4);

    Input::BeginFrame();
    try {
        script.Apply(2);
        FAIL() << "a named tap replayed without a way to find its target";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("tap.json: events[0]: field \"target\""), std::string::npos) << e.what();
    }
    Vector2 centre(900, 100);
    std::vector<std::string> asked;
    // Returns the centre as it is at the time of the call, so changing it between frames stands
    // for an element that moves. asked records the lookups.
    script.SetTargetToScreen([&](const std::string& name) -> std::optional<Vector2> {
        asked.push_back(name);
        return centre;
    });
    // Multiplies by 100, which would turn (900, 100) into (90000, 10000) if the target's position
    // went through it as well.
    script.SetWorldToScreen([](Vector2 w) { return w * 100.0f; });
    Input::Reset();
    Frame(script, 2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(900, 100)) << "the target's centre, not a world position";
    centre = Vector2(700, 300);  // the element moved meanwhile
    Frame(script, 3);
    Frame(script, 4);
    // The release looks the target up again and lands where it is now, not where it was pressed;
    // hence two names in asked.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(700, 300));
    // Lets the ended touch go, so that GetTouch(0) is the second tap on frame 6.
    Frame(script, 5);
    Frame(script, 6);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 100)) << "a tap at x, y goes through the units";
    EXPECT_EQ(asked, (std::vector<std::string>{"BtnPrompt", "BtnPrompt"}));

    // An empty optional means that the name isn't on the screen; Apply throws instead of tapping
    // somewhere.
    script.SetTargetToScreen([](const std::string&) { return std::optional<Vector2>(); });
    EXPECT_THROW(script.Apply(2), InputScriptError) << "the button is not on the screen";
}

struct BadScript {
    const char* json;
    std::vector<std::string> mentions;  // all must appear in the message
};

// GoogleTest finds this by the argument's namespace and prints the JSON for a failing case;
// without it the struct would appear as raw bytes.
void PrintTo(const BadScript& bad, std::ostream* os) { *os << bad.json; }

class InputScriptBadFileTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(InputScriptBadFileTest, NamesFileEventAndField) {
    const BadScript& bad = GetParam();
    // Another exception type would escape the catch and fail the test, so each refusal has to be
    // an InputScriptError. The file name passed to Parse must be in every message, whatever
    // mentions lists.
    try {
        (void)InputScript::Parse(bad.json, "bad.json");
        FAIL() << "accepted " << bad.json;
    } catch (const InputScriptError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
        for (const auto& m : bad.mentions) EXPECT_NE(message.find(m), std::string::npos) << "'" << m << "' not in: " << message;
    }
}

// A stroke ends at frame + points * framesPerPoint, and that may not pass frame 100000000. The
// 24-point stroke would end at 25 * 99999999 = 2499999975, which wraps to a negative 32-bit int
// and would slip under the limit; the last one ends at 99999990 + 2 * 6 = 100000002. The
// coordinate -3e38 fits a float and is refused all the same, so the bound is tighter than the
// type's. Case numbers follow this order, so inserting a case renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputScriptBadFileTest,
    ::testing::Values(
        BadScript{"{", {"malformed JSON at byte 2"}},
        BadScript{"[]", {"\"events\""}},
        BadScript{R"({"units": "pixels"})", {"field \"events\"", "missing"}},
        BadScript{R"({"events": {}})", {"field \"events\""}},
        BadScript{R"({"units": "inches", "events": []})", {"field \"units\""}},
        BadScript{R"({"events": [], "extra": 1})", {"unknown field \"extra\""}},
        BadScript{R"({"events": [3]})", {"events[0]", "expected an object"}},
        BadScript{R"({"events": [{"type": "down", "x": 1, "y": 2}]})", {"events[0]", "field \"frame\"", "missing"}},
        BadScript{R"({"events": [{"frame": 1.5, "type": "up", "x": 0, "y": 0}]})", {"events[0]", "field \"frame\""}},
        BadScript{R"({"events": [{"frame": -1, "type": "up", "x": 0, "y": 0}]})", {"field \"frame\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "down", "x": 1, "y": 2},
                                 {"frame": 2, "type": "move", "x": 1}]})", {"events[1]", "field \"y\"", "missing"}},
        BadScript{R"({"events": [{"frame": 1, "type": "down", "x": "1", "y": 2}]})", {"events[0]", "field \"x\"", "number"}},
        BadScript{R"({"events": [{"frame": 1, "type": "swipe", "x": 1, "y": 2}]})", {"events[0]", "field \"type\"", "unknown type"}},
        BadScript{R"({"events": [{"frame": 1, "type": "tap", "target": 5}]})", {"events[0]", "field \"target\"", "a name"}},
        BadScript{R"({"events": [{"frame": 1, "type": "tap", "target": ""}]})", {"events[0]", "field \"target\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "tap"}]})", {"events[0]", "field \"x\"", "missing"}},
        BadScript{R"({"events": [{"frame": 1}]})", {"events[0]", "field \"type\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "key", "key": "Hyper"}]})", {"events[0]", "field \"key\"", "not a key name"}},
        BadScript{R"({"events": [{"frame": 1, "type": "key"}]})", {"field \"key\"", "missing"}},
        BadScript{R"({"events": [{"frame": 1, "type": "text", "text": 5}]})", {"field \"text\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "up"}]})", {"events[0]", "field \"x\"", "no earlier position"}},
        BadScript{R"({"events": [{"frame": 1, "type": "down", "x": 1, "y": 2, "z": 3}]})", {"events[0]", "unknown field \"z\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "down", "finger": -2, "x": 1, "y": 2}]})", {"field \"finger\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "background", "x": 1, "y": 2}]})", {"events[0]", "unknown field \"x\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "minimise"}]})", {"events[0]", "unknown type", "background or foreground"}},
        BadScript{R"({"events": [{"frame": 1, "type": "stroke", "points": []}]})", {"events[0]", "field \"points\""}},
        BadScript{R"({"events": [{"frame": 1, "type": "stroke", "points": [[1, 2], [3]]}]})", {"field \"points\"", "point 1"}},
        BadScript{R"({"events": [{"frame": 1, "type": "stroke", "points": [[1, 2]], "framesPerPoint": 0}]})",
                  {"field \"framesPerPoint\""}},
        // Hostile files: an overflowing number, deep nesting, points beyond any screen, and
        // strokes whose frames would pass the last frame (or wrap around in int).
        BadScript{R"({"events": [{"frame": 1, "type": "down", "x": 1e999, "y": 2}]})", {"a number out of range"}},
        BadScript{R"({"events": [[[[[[[[[[[[]]]]]]]]]]]]})", {"nested deeper than"}},
        BadScript{R"({"events": [{"frame": 1, "type": "down", "x": 1e300, "y": 2}]})", {"events[0]", "field \"x\"", "finite"}},
        BadScript{R"({"events": [{"frame": 1, "type": "move", "x": 1, "y": -3e38}]})", {"events[0]", "field \"y\"", "finite"}},
        BadScript{R"({"events": [{"frame": 1, "type": "stroke", "points": [[1, 2], [1e300, 2]]}]})",
                  {"events[0]", "field \"points\"", "point 1", "finite"}},
        BadScript{R"({"events": [{"frame": 2147483000, "type": "stroke", "points": [[1, 2], [3, 4]], "framesPerPoint": 99999999}]})",
                  {"events[0]", "field \"frame\""}},
        BadScript{R"({"events": [{"frame": 99999999, "type": "stroke", "framesPerPoint": 99999999,
                                  "points": [[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],
                                             [1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2],[1,2]]}]})",
                  {"events[0]", "field \"framesPerPoint\"", "after frame 100000000"}},
        BadScript{R"({"events": [{"frame": 99999990, "type": "stroke", "points": [[1, 2], [3, 4]], "framesPerPoint": 6}]})",
                  {"events[0]", "field \"framesPerPoint\""}}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return "Case" + std::to_string(info.index); });

// The accepted side of the limit: 99999990 + 2 * 5 is exactly 100000000. With 6 frames a point the
// same stroke is among the refused cases above.
TEST(InputScriptFrames, AStrokeMayEndOnTheLastFrame) {
    const InputScript script = InputScript::Parse(
        R"({"events": [{"frame": 99999990, "type": "stroke", "points": [[1, 2], [3, 4]], "framesPerPoint": 5}]})",
        "late.json");
    ASSERT_EQ(script.Events().size(), 3u);
    EXPECT_EQ(script.Events()[1].frame, 99999995);
    EXPECT_EQ(script.LastFrame(), 100000000);
}

TEST(InputScriptFileTest, MissingFileIsNamed) {
    // Load throws for a file it can't open rather than returning an empty script, which would
    // replay as a run without input.
    try {
        (void)InputScript::Load("/nonexistent/inkbloom/script.json");
        FAIL();
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/inkbloom/script.json"), std::string::npos);
    }
}

}  // namespace
