/*
 * Collects pointer, key, button and text events into one shared State that the getters read for
 * the rest of the frame. HandleEvent converts SDL events and sends them through ApplyPointer or
 * the Simulate functions, so real and scripted input follow the same rules. A change that would
 * hide one already shown this frame goes into a deferred queue. BeginFrame has to run before the
 * frame's new events: it ages the phases, then replays the queues, which keeps old events ahead of
 * new ones.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>

#include "engine/Screen.h"
#include "engine/Settings.h"

namespace Engine {
namespace {

// Who a touch comes from: the mouse, or one finger of one touch device.
struct PointerKey {
    // A default-built key therefore means the mouse, which MouseSlot and SimulateMouse count on.
    bool mouse = true;
    std::int64_t device = 0;
    std::int64_t finger = 0;
    bool operator==(const PointerKey&) const = default;
};

struct PointerEvent {
    PointerKey key;
    PointerAction action;
    Vector2 position;
};

struct TouchSlot {
    PointerKey key;
    Touch touch;
};

// Held / pressed-this-frame / released-this-frame for a set of buttons or keys, with
// presses and releases that would hide each other put off to the next frame.
template <std::size_t N>
class ButtonSet {
public:
    void Press(std::size_t index, bool down) {
        if (index >= N) return;
        // Once one change of this button waits, later ones queue behind it to keep their order.
        // Down, up, down in one frame shows a press, then a release in the next frame, then the
        // second press in the third.
        if (HasDeferred(index)) {
            deferred.emplace_back(index, down);
            return;
        }
        if (down) {
            if (held[index]) return;  // auto-repeat, or a press we already saw
            if (up[index]) {          // released this frame: the new press shows next frame
                deferred.emplace_back(index, down);
                return;
            }
            held[index] = pressed[index] = true;
        } else {
            if (!held[index]) return;
            if (pressed[index]) {  // pressed this frame: the release shows next frame
                deferred.emplace_back(index, down);
                return;
            }
            held[index] = false;
            up[index] = true;
        }
    }
    void BeginFrame() {
        pressed.fill(false);
        up.fill(false);
        // The queue is moved out first because Press may put an entry back into deferred during
        // the loop. An entry put back waits another frame.
        auto replay = std::move(deferred);
        deferred.clear();
        for (auto [index, down] : replay) Press(index, down);
    }
    void Reset() {
        held.fill(false);
        pressed.fill(false);
        up.fill(false);
        deferred.clear();
    }
    bool Held(std::size_t i) const { return i < N && held[i]; }
    bool Pressed(std::size_t i) const { return i < N && pressed[i]; }
    bool Released(std::size_t i) const { return i < N && up[i]; }

private:
    bool HasDeferred(std::size_t index) const {
        return std::any_of(deferred.begin(), deferred.end(), [index](const auto& d) { return d.first == index; });
    }
    std::array<bool, N> held{};
    std::array<bool, N> pressed{};
    std::array<bool, N> up{};
    std::vector<std::pair<std::size_t, bool>> deferred;
};

struct State {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<TouchSlot> touches;      // in the order they began
    std::vector<PointerEvent> deferred;  // pointer events that show from the next frame on
    Vector2 hoverPosition;               // last known mouse position, pressed or not
    ButtonSet<static_cast<std::size_t>(KeyCode::Count)> keys;
    ButtonSet<3> mouseButtons;           // index 0 unused: the left button is touch 0
    std::string text;
    bool textInputActive = false;
    int screenKeyboard = -1;  // the stand-in keyboard: -1 as the setting says, 0 off, 1 on
};

State& S() {
    static State state;
    return state;
}

bool IsEnded(TouchPhase phase) { return phase == TouchPhase::Ended || phase == TouchPhase::Canceled; }

// Also finds a touch that ended this frame, since it stays listed until BeginFrame. The pointer is
// good only until touches gains or loses an element.
TouchSlot* FindSlot(const PointerKey& key) {
    for (auto& slot : S().touches) {
        if (slot.key == key) return &slot;
    }
    return nullptr;
}

int FingerIdFor(const PointerKey& key) { return key.mouse ? 0 : static_cast<int>(key.finger); }

// One phase change per touch per frame; what would overwrite this frame's change waits.
void ApplyPointer(const PointerEvent& e) {
    State& s = S();
    // Events of one pointer must keep their order, so anything after a waiting event waits too.
    // Press, move and release in a single frame become Began, then Moved, then Ended over three
    // frames.
    const bool waiting = std::any_of(s.deferred.begin(), s.deferred.end(), [&](const PointerEvent& d) { return d.key == e.key; });
    if (waiting) {
        s.deferred.push_back(e);
        return;
    }
    TouchSlot* slot = FindSlot(e.key);
    switch (e.action) {
        case PointerAction::Down:
            if (!slot) {
                s.touches.push_back({e.key, Touch{FingerIdFor(e.key), e.position, {}, TouchPhase::Began}});
            } else if (IsEnded(slot->touch.phase)) {
                s.deferred.push_back(e);  // the old touch shows its end first
            } else if (slot->touch.phase != TouchPhase::Began) {
                // A second press of a finger that is already down: treat it as a move.
                ApplyPointer({e.key, PointerAction::Move, e.position});
            }
            break;
        case PointerAction::Move:
            if (!slot || IsEnded(slot->touch.phase)) return;  // hover, or stray motion after a release
            if (slot->touch.phase == TouchPhase::Began) {
                // Began has to stay visible with the position of the press, so the move shows a
                // frame later.
                s.deferred.push_back(e);
                return;
            }
            // Adds up over the frame: from x 100, moves to 110 and 125 give a delta of 10 + 15 =
            // 25.
            slot->touch.deltaPosition += e.position - slot->touch.position;
            slot->touch.position = e.position;
            slot->touch.phase = TouchPhase::Moved;
            break;
        case PointerAction::Up:
        case PointerAction::Cancel:
            if (!slot || IsEnded(slot->touch.phase)) return;
            // Only a touch that has not changed this frame may end now. One that began or moved
            // keeps that phase and ends after a later BeginFrame has made it Stationary.
            if (slot->touch.phase != TouchPhase::Stationary) {
                s.deferred.push_back(e);
                return;
            }
            slot->touch.deltaPosition += e.position - slot->touch.position;
            slot->touch.position = e.position;
            slot->touch.phase = e.action == PointerAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
            break;
    }
}

const TouchSlot* MouseSlot() { return FindSlot(PointerKey{}); }

// Window y runs down from the top: with a height of 800, y 100 becomes 700.
Vector2 FromWindow(float x, float y) { return {x, static_cast<float>(Input::ScreenHeight()) - y}; }

}  // namespace

void Input::BeginFrame() {
    State& s = S();
    // Ended touches go before the replay, so a new press of the same pointer that waited for this
    // finds no slot and begins a fresh touch.
    std::erase_if(s.touches, [](const TouchSlot& slot) { return IsEnded(slot.touch.phase); });
    for (auto& slot : s.touches) {
        // ApplyPointer lets a waiting release through only from Stationary, so this too has to
        // precede the replay.
        slot.touch.phase = TouchPhase::Stationary;
        slot.touch.deltaPosition = {};
    }
    // ApplyPointer may defer an event again, so it needs an empty queue to write to while the old
    // one is read.
    auto replay = std::move(s.deferred);
    s.deferred.clear();
    for (const auto& e : replay) ApplyPointer(e);
    s.keys.BeginFrame();
    s.mouseButtons.BeginFrame();
    s.text.clear();
}

void Input::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 p = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            S().hoverPosition = p;
            if (event.button.button == SDL_BUTTON_LEFT) {
                SimulateMouse(down ? PointerAction::Down : PointerAction::Up, p);
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                SimulateMouseButton(1, down);
            } else if (event.button.button == SDL_BUTTON_MIDDLE) {
                SimulateMouseButton(2, down);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            SimulateMouse(PointerAction::Move, FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse
            const PointerAction action = event.type == SDL_FINGERDOWN   ? PointerAction::Down
                                         : event.type == SDL_FINGERUP ? PointerAction::Up
                                                                      : PointerAction::Move;
            // Finger coordinates are 0..1 across the window, y down.
            const Vector2 p{event.tfinger.x * static_cast<float>(ScreenWidth()),
                            (1.0f - event.tfinger.y) * static_cast<float>(ScreenHeight())};
            // The device id is part of the key, so equal finger ids on two touch devices stay
            // separate touches.
            ApplyPointer({PointerKey{false, event.tfinger.touchId, event.tfinger.fingerId}, action, p});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat) return;
            KeyCode key = KeyCodeFromSdl(event.key.keysym.sym);
            // Some phones send the back key with no key code of its own, only its scan code.
            if (key == KeyCode::None && event.key.keysym.scancode == SDL_SCANCODE_AC_BACK) key = KeyCode::Escape;
            if (key != KeyCode::None) SimulateKey(key, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            SimulateText(event.text.text);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // The fingers' releases never arrive once the app is in the background.
            for (const auto& slot : std::vector<TouchSlot>(S().touches)) {
                // A touch that began or moved this frame gets its Cancel deferred, so it shows as
                // Canceled only in a later frame. The loop runs over a copy, independent of
                // changes to the list.
                ApplyPointer({slot.key, PointerAction::Cancel, slot.touch.position});
            }
            break;
        default:
            break;
    }
}

void Input::SetScreenSize(int width, int height) {
    S().screenWidth = width;
    S().screenHeight = height;
}

int Input::ScreenWidth() { return S().screenWidth > 0 ? S().screenWidth : Screen::width; }
int Input::ScreenHeight() { return S().screenHeight > 0 ? S().screenHeight : Screen::height; }

void Input::Reset() {
    State& s = S();
    s.touches.clear();
    s.deferred.clear();
    s.hoverPosition = {};
    s.keys.Reset();
    s.mouseButtons.Reset();
    s.text.clear();
    s.screenKeyboard = -1;
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("Input::GetTouch(" + std::to_string(index) + "): there are " +
                                std::to_string(touchCount()) + " touches");
    return S().touches[static_cast<std::size_t>(index)].touch;
}

bool Input::GetMouseButton(int button) {
    if (button == 0) {
        const TouchSlot* m = MouseSlot();
        return m && !IsEnded(m->touch.phase);
    }
    // Negative numbers stop here, before the cast would turn them into huge indexes; those of 3
    // and up are refused by Held.
    return button > 0 && S().mouseButtons.Held(static_cast<std::size_t>(button));
}

bool Input::GetMouseButtonDown(int button) {
    if (button == 0) {
        const TouchSlot* m = MouseSlot();
        return m && m->touch.phase == TouchPhase::Began;
    }
    return button > 0 && S().mouseButtons.Pressed(static_cast<std::size_t>(button));
}

bool Input::GetMouseButtonUp(int button) {
    if (button == 0) {
        const TouchSlot* m = MouseSlot();
        // A canceled press counts as released too, so code waiting for the button to come up is
        // not left hanging.
        return m && IsEnded(m->touch.phase);
    }
    return button > 0 && S().mouseButtons.Released(static_cast<std::size_t>(button));
}

Vector2 Input::mousePosition() {
    // While pressed, the same point as touch 0, so the two never disagree within a frame.
    const TouchSlot* m = MouseSlot();
    // hoverPosition may already be ahead of the touch when a move in the frame of the press was
    // deferred.
    return m ? m->touch.position : S().hoverPosition;
}

bool Input::GetKey(KeyCode key) { return S().keys.Held(static_cast<std::size_t>(key)); }
bool Input::GetKeyDown(KeyCode key) { return S().keys.Pressed(static_cast<std::size_t>(key)); }
bool Input::GetKeyUp(KeyCode key) { return S().keys.Released(static_cast<std::size_t>(key)); }

// The reference is to the shared buffer, which BeginFrame empties, so copy the text to keep it
// longer.
const std::string& Input::TextInput() { return S().text; }

void Input::StartTextInput() {
    S().textInputActive = true;
    SDL_StartTextInput();
}

void Input::StopTextInput() {
    S().textInputActive = false;
    SDL_StopTextInput();
}

bool Input::IsTextInputActive() { return S().textInputActive; }

void Input::SetScreenKeyboard(bool shown) { S().screenKeyboard = shown ? 1 : 0; }

bool Input::ScreenKeyboardEnabled() {
    const int forced = S().screenKeyboard;
    // A forced value of 0 or 1 wins; -1 asks the setting, which counts as off when absent.
    return forced < 0 ? Settings::GetBool("device.screenKeyboard", false) : forced == 1;
}

float Input::KeyboardHeight() {
    if (!S().textInputActive || !ScreenKeyboardEnabled()) return 0;
    // On a screen 1000 pixels high the keyboard takes the bottom 400.
    return static_cast<float>(ScreenHeight()) * ScreenKeyboardShare;
}

bool Input::IsOverScreenKeyboard(Vector2 position) {
    const float height = KeyboardHeight();
    // Without the height check, a point below the screen's bottom edge would count as on a
    // keyboard that is not shown.
    return height > 0 && position.y < height;
}

void Input::SimulateMouse(PointerAction action, Vector2 position) {
    S().hoverPosition = position;
    ApplyPointer({PointerKey{}, action, position});
}

void Input::SimulateFinger(std::int64_t fingerId, PointerAction action, Vector2 position) {
    // Scripted fingers sit on a touch device of their own, apart from real ones.
    constexpr std::int64_t kScriptDevice = -100;
    ApplyPointer({PointerKey{false, kScriptDevice, fingerId}, action, position});
}

void Input::SimulateMouseButton(int button, bool down) {
    if (button == 0) {
        // This call carries no position of its own, so the click lands where the mouse was last
        // seen.
        SimulateMouse(down ? PointerAction::Down : PointerAction::Up, S().hoverPosition);
    } else if (button > 0) {
        S().mouseButtons.Press(static_cast<std::size_t>(button), down);
    }
}

void Input::SimulateKey(KeyCode key, bool down) { S().keys.Press(static_cast<std::size_t>(key), down); }

// Appends, because several text events can arrive in one frame.
void Input::SimulateText(std::string_view text) { S().text.append(text); }

}  // namespace Engine
