// Keyboard keys the game and its tools read, independent of SDL's key codes, and their
// names as written in input scripts ("D", "Escape", "Space", "Left").
#pragma once

#include <optional>
#include <string_view>

#include <SDL_keycode.h>

namespace Engine {

enum class KeyCode {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Escape, Space, Return, Backspace, Tab, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    KeypadEnter,
    Count  // number of codes, not a key
};

// KeyCode::None for keys the game does not know. The phone's back button reads as Escape.
KeyCode KeyCodeFromSdl(SDL_Keycode key);

// "A".."Z", "0".."9", "Escape", "Space", "Return", "Backspace", "Tab", "Delete",
// "Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "LeftShift", ...,
// "F1".."F12", "KeypadEnter".
std::string_view KeyCodeName(KeyCode key);
// Case-insensitive; also accepts "Alpha0".."Alpha9", "Enter" and "UpArrow"-style arrow names.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace Engine
