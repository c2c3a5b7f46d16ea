// Touch phases, mouse buttons, fingers and keys over frames, fed with real SDL events
// through HandleEvent (the path the frame loop uses) and with synthetic ones.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/Settings.h"
#include "engine/input/Input.h"

namespace {
using Engine::Input;
using Engine::KeyCode;
using Engine::TouchPhase;
using Engine::Vector2;

// Input is used through static calls, so whatever one test leaves behind would be there for the
// next. The helpers fill in a raw SDL event and pass it to HandleEvent at once. They never begin a
// frame, so each test calls BeginFrame itself to say which frame an event belongs to.
class InputTest : public ::testing::Test {
protected:
    // Expected positions in the tests rest on this size: a mouse y becomes 1000 - y, and finger
    // coordinates are scaled by 800 and 1000.
    InputTest() {
        Input::Reset();
        Input::SetScreenSize(800, 1000);
    }
    // Resets on the way out too, so a button, finger or key still held at the end of a test does
    // not leak into other tests of the same program.
    ~InputTest() override { Input::Reset(); }

    // Takes window pixels as SDL reports them, with y growing downwards. A `which` of 0 stands for
    // an ordinary mouse, unlike SDL_TOUCH_MOUSEID, which marks mouse events that SDL made from a
    // finger.
    static void MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = 0;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        Input::HandleEvent(e);
    }
    // The motion event carries no button state here, so whether it counts as a drag or a hover
    // depends on the presses Input has seen before.
    static void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
        Input::HandleEvent(e);
    }
    // x and y are fractions of the screen from 0 to 1, not pixels. The default device only has to
    // differ from SDL_MOUSE_TOUCHID, whose events are ignored.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Input::HandleEvent(e);
    }
    // The scan code stays zero, so these events are recognised by their key code alone.
    static void Key(bool down, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        Input::HandleEvent(e);
    }
    // GetTouch throws when there is no touch, so check touchCount first wherever the touch might
    // be missing.
    static TouchPhase Phase0() { return Input::GetTouch(0).phase; }
};

TEST_F(InputTest, MousePressDragReleaseGoesThroughEveryPhase) {
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));

    Input::BeginFrame();
    MouseButton(true, 100, 200);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Phase0(), TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // With a height of 1000, SDL's y of 200 becomes 1000 - 200 = 800.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 800));  // y up from the bottom
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::BeginFrame();  // held still
    EXPECT_EQ(Phase0(), TouchPhase::Stationary);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::BeginFrame();  // two motions in one frame merge into one move
    MouseMove(110, 190);
    MouseMove(130, 180);
    EXPECT_EQ(Phase0(), TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(130, 820));
    // The delta spans the whole frame, from (100, 800) to (130, 820). Measured from the last
    // motion alone, which started at (110, 810), it would be (20, 10).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, 20));
    EXPECT_EQ(Input::mousePosition(), Vector2(130, 820));

    Input::BeginFrame();
    EXPECT_EQ(Phase0(), TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));

    Input::BeginFrame();
    // Released where the last motion ended, so there is no further movement and the touch can go
    // straight to Ended.
    MouseButton(false, 130, 180);
    EXPECT_EQ(Phase0(), TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));

    Input::BeginFrame();  // an ended touch is seen for exactly one frame
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

// A quick tap may arrive complete between two frames. The release is held back for a frame,
// because otherwise code that polls once per frame would never see the press.
TEST_F(InputTest, PressAndReleaseInOneFrameShowBeganThenEnded) {
    Input::BeginFrame();
    MouseButton(true, 10, 10);
    MouseButton(false, 10, 10);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Phase0(), TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));

    // No event is fed in this frame: the Ended phase comes from the release that was kept from the
    // frame before.
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Phase0(), TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, EveryEventOfAQuickGestureGetsAFrame) {
    // Press, move, release all between two frames: nothing is lost or hidden.
    Input::BeginFrame();
    // SDL's y of 1000 is the bottom edge, so the touch starts at (0, 0) and the later move to (50,
    // 950) reads as (50, 50).
    MouseButton(true, 0, 1000);
    MouseMove(50, 950);
    MouseButton(false, 50, 950);
    EXPECT_EQ(Phase0(), TouchPhase::Began);
    // The position still belongs to the press. The waiting move must not show through early, or
    // Began would report a place where the touch did not start.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(0, 0));

    Input::BeginFrame();
    EXPECT_EQ(Phase0(), TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 50));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(50, 50));

    // The release needs a third frame, since the move already took the second one. One phase is
    // shown per frame, in the order the events came.
    Input::BeginFrame();
    EXPECT_EQ(Phase0(), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50, 50));

    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// The old touch still has to show Ended in this frame, so the second press waits for the next one.
// Merging the two would hide either the end of the first touch or the start of the second.
TEST_F(InputTest, ANewPressRightAfterAReleaseStartsAFreshTouchNextFrame) {
    Input::BeginFrame();
    MouseButton(true, 10, 10);
    Input::BeginFrame();
    MouseButton(false, 10, 10);
    MouseButton(true, 20, 20);
    EXPECT_EQ(Phase0(), TouchPhase::Ended);
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Phase0(), TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(20, 980));
}

// Without a pressed button a motion only updates the pointer, here to y = 1000 - 400 = 600.
TEST_F(InputTest, HoveringIsNoTouchButMovesTheMousePosition) {
    Input::BeginFrame();
    MouseMove(300, 400);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vector2(300, 600));
}

TEST_F(InputTest, RightAndMiddleButtonsAreButtonsButNoTouch) {
    Input::BeginFrame();
    MouseButton(true, 5, 5, SDL_BUTTON_RIGHT);
    // SDL numbers the right button 3 and the middle one 2, while Input uses index 1 for right.
    // Subtracting one from SDL's number would give 2, which the check on index 2 below would
    // catch.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(2));
    EXPECT_EQ(Input::touchCount(), 0);
    Input::BeginFrame();
    MouseButton(false, 5, 5, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, FingersAreTouchesWithTheirIdsInNormalisedCoordinates) {
    Input::BeginFrame();
    Finger(SDL_FINGERDOWN, 3, 0.25f, 0.1f);
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    // 0.25 * 800 = 200 across, and 1000 - 0.1 * 1000 = 900 up from the bottom.
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 200);
    EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 900);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 5);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    Input::BeginFrame();
    // Only finger 5 moves, so finger 3 must turn Stationary by itself. Going from 0.5 to 0.4 is
    // upwards on the screen, from 500 to 600, which gives a delta of +100.
    Finger(SDL_FINGERMOTION, 5, 0.5f, 0.4f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(Input::GetTouch(1).deltaPosition.y, 100);

    Input::BeginFrame();
    Finger(SDL_FINGERUP, 3, 0.25f, 0.1f);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(Input::GetMouseButton(0));  // fingers are not the mouse

    // Finger 5 slides from index 1 to index 0 once finger 3 is gone. An index is therefore only
    // good within a frame; follow a finger by its fingerId.
    Input::BeginFrame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
}

// SDL can send a mouse event for a finger and a finger event for the mouse, each marked with a
// special device id. Both kinds must be dropped, or one contact would appear as two touches.
TEST_F(InputTest, SdlsCopiesOfFingersAndMouseAreNotCountedTwice) {
    Input::BeginFrame();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Input::HandleEvent(e);
    Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    EXPECT_EQ(Input::touchCount(), 0);
}

// The release may never reach an app that has gone to the background, so the touch is closed at
// once. Canceled lasts one frame, as Ended does.
TEST_F(InputTest, GoingToTheBackgroundCancelsTouches) {
    Input::BeginFrame();
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Input::BeginFrame();
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    Input::HandleEvent(e);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// With no touches, index 0 is already one past the end, so it must throw just like a negative
// index.
TEST_F(InputTest, GetTouchOutOfRangeThrows) {
    Input::BeginFrame();
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
}

TEST_F(InputTest, KeyDownAndUpOnlyInTheirFrames) {
    Input::BeginFrame();
    Key(true, SDLK_d);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::E));

    // SDL repeats the key-down event while a key is held. The repeat must neither raise GetKeyDown
    // again nor disturb the held state.
    Input::BeginFrame();
    Key(true, SDLK_d, true);  // auto-repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::D));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));

    Input::BeginFrame();
    Key(false, SDLK_d);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
    EXPECT_FALSE(Input::GetKey(KeyCode::D));

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::D));
}

// Keys follow the same rule as touches: the release waits a frame, so that down and up are never
// reported together.
TEST_F(InputTest, KeyTappedWithinOneFrameIsSeenDownThenUp) {
    Input::BeginFrame();
    Key(true, SDLK_ESCAPE);
    Key(false, SDLK_ESCAPE);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputTest, SdlKeysMapToKeyCodes) {
    // Escape and the phone's back key share one code, so code that handles Escape also handles
    // back. Caps Lock has no code of its own and must give None, not a neighbouring key.
    const std::vector<std::pair<SDL_Keycode, KeyCode>> table = {
        {SDLK_a, KeyCode::A},           {SDLK_z, KeyCode::Z},          {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},      {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_SPACE, KeyCode::Space},   {SDLK_RETURN, KeyCode::Return}, {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_UP, KeyCode::UpArrow},    {SDLK_DOWN, KeyCode::DownArrow}, {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow}, {SDLK_F12, KeyCode::F12},    {SDLK_CAPSLOCK, KeyCode::None},
    };
    for (auto [sym, code] : table) EXPECT_EQ(Engine::KeyCodeFromSdl(sym), code) << SDL_GetKeyName(sym);
}

TEST_F(InputTest, ThePhonesBackKeyReadsAsEscapeByKeyCodeOrByScanCodeAlone) {
    struct Case {
        const char* name;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        bool escape;
    };
    // An event may arrive with an unknown key code and only the scan code filled in. The last row
    // makes sure that an unknown key code alone is not taken for Escape.
    const Case cases[] = {
        {"key code", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, true},
        {"scan code only", SDLK_UNKNOWN, SDL_SCANCODE_AC_BACK, true},
        {"another unknown key", SDLK_UNKNOWN, SDL_SCANCODE_AC_FORWARD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row sends a key up, so without this Escape would still be held when the next row
        // starts.
        Input::Reset();
        Input::BeginFrame();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.sym;
        e.key.keysym.scancode = c.scancode;
        Input::HandleEvent(e);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), c.escape);
    }
}

TEST_F(InputTest, KeyNamesReadBothWays) {
    // Walks each value from 1 up to Count, so a newly added key fails here until its name reads
    // back to the same key.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto key = static_cast<KeyCode>(i);
        EXPECT_EQ(Engine::KeyCodeFromName(Engine::KeyCodeName(key)), key) << Engine::KeyCodeName(key);
    }
    EXPECT_EQ(Engine::KeyCodeFromName("d"), KeyCode::D);
    EXPECT_EQ(Engine::KeyCodeFromName("Alpha7"), KeyCode::Alpha7);
    EXPECT_EQ(Engine::KeyCodeFromName("enter"), KeyCode::Return);
    EXPECT_EQ(Engine::KeyCodeFromName("LeftArrow"), KeyCode::LeftArrow);
    // An unknown or empty name yields an empty optional, so a caller can tell a bad name from a
    // real key.
    EXPECT_FALSE(Engine::KeyCodeFromName("Hyper").has_value());
    EXPECT_FALSE(Engine::KeyCodeFromName("").has_value());
}

TEST_F(InputTest, TextOfTheFrameIsCollectedAndCleared) {
    Input::BeginFrame();
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The text is UTF-8: C3 A9 are the two bytes of a single character. Several text events in a
    // frame are joined in order of arrival, giving four bytes for three characters.
    SDL_strlcpy(e.text.text, "h\xC3\xA9", sizeof(e.text.text));
    Input::HandleEvent(e);
    SDL_strlcpy(e.text.text, "y", sizeof(e.text.text));
    Input::HandleEvent(e);
    EXPECT_EQ(Input::TextInput(), "h\xC3\xA9y");
    Input::BeginFrame();
    EXPECT_EQ(Input::TextInput(), "");

    Input::StartTextInput();
    EXPECT_TRUE(Input::IsTextInputActive());
    EXPECT_EQ(Input::KeyboardHeight(), 0);
    Input::StopTextInput();
    EXPECT_FALSE(Input::IsTextInputActive());
}

TEST_F(InputTest, EventsPushedThroughSdlsQueueArriveTheSameWay) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Starting SDL may queue events of its own; they are thrown out so that the loop below meets
    // only the pushed one.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 100;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The frame begins before the queue is drained, so the press belongs to this frame and is
    // visible right after the loop.
    Input::BeginFrame();
    SDL_Event got;
    while (SDL_PollEvent(&got)) Input::HandleEvent(got);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(40, 900));
    // Balances the SDL_Init above, as SDL counts how often each subsystem was started.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(InputTest, ScreenSizeFlipsY) {
    Input::SetScreenSize(100, 50);
    Input::BeginFrame();
    MouseButton(true, 0, 0);
    // The top row maps to the full height, 50 - 0 = 50, and not to 49. The size set here replaces
    // the fixture's 800 by 1000.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(0, 50));
}

TEST_F(InputTest, SimulatedFingersSitBesideTheMouse) {
    Input::BeginFrame();
    // Simulated positions are already measured up from the bottom, so (1, 2) comes back unchanged
    // instead of being flipped to y = 998.
    Input::SimulateMouse(Engine::PointerAction::Down, {1, 2});
    Input::SimulateFinger(0, Engine::PointerAction::Down, {3, 4});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(1, 2));
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(3, 4));
    Input::BeginFrame();
    // Finger 0 and the mouse are separate pointers, so lifting the finger leaves the mouse touch
    // and its button held.
    Input::SimulateFinger(0, Engine::PointerAction::Up, {3, 4});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButton(0));
}

// The phone keyboard's stand-in: off on the desktop unless the setting or the test call
// turns it on, and then only while text input is active.
TEST_F(InputTest, TheStandInKeyboardShowsOnlyWhenSwitchedOnAndTyping) {
    // The expected height is in pixels on the fixture's 1000-pixel-high screen, and 0 means no
    // keyboard is shown.
    struct Case {
        const char* settings;
        int forced;  // -1 leave to the setting, 0 off, 1 on
        bool typing;
        float height;
    } cases[] = {
        {"{}", -1, true, 0},
        {R"({"device": {"screenKeyboard": true}})", -1, false, 0},
        {R"({"device": {"screenKeyboard": true}})", -1, true, 400},
        {R"({"device": {"screenKeyboard": true}})", 0, true, 0},
        {"{}", 1, true, 400},
        {"{}", 1, false, 0},
    };
    for (const Case& c : cases) {
        Engine::Settings::LoadFromText(c.settings);
        // The order matters: Reset goes back to the setting, so it comes after the settings are
        // loaded and before a forced value, which it would wipe out.
        Input::Reset();
        if (c.forced >= 0) Input::SetScreenKeyboard(c.forced == 1);
        if (c.typing) Input::StartTextInput();
        EXPECT_FLOAT_EQ(Input::KeyboardHeight(), c.height) << c.settings << " forced " << c.forced << " typing " << c.typing;
        // The keyboard covers the bottom of the screen, with y counted upwards. At a height of 400
        // a point at 399 is over it and one at 401 is just above it.
        EXPECT_EQ(Input::IsOverScreenKeyboard({10, 399}), c.height > 0);
        EXPECT_FALSE(Input::IsOverScreenKeyboard({10, 401}));
        Input::StopTextInput();
    }
    // Reset goes back to the setting.
    Engine::Settings::LoadFromText("{}");
    Input::SetScreenKeyboard(true);
    Input::Reset();
    EXPECT_FALSE(Input::ScreenKeyboardEnabled());
    // The fixture resets only Input, so the loaded settings have to be dropped here or later tests
    // would see them.
    Engine::Settings::Clear();
}

}  // namespace
