/*
 * Translates between SDL key codes, the engine's KeyCode values and the key names written in
 * scripts. One table, indexed by the enumerator's value, serves both directions between codes and
 * names, with a few extra spellings accepted when reading. An unknown SDL key becomes
 * KeyCode::None, while an unknown name gives nullopt, so a caller can report a misspelled key.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace Engine {
namespace {
constexpr int kCount = static_cast<int>(KeyCode::Count);

// The order must match the KeyCode enum entry by entry. Too many names do not compile, but a
// missing one does: the names after it shift by one and the last slot stays empty.
constexpr std::array<std::string_view, kCount> kNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Escape", "Space", "Return", "Backspace", "Tab", "Delete",
    "Up", "Down", "Left", "Right",
    "Home", "End", "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "KeypadEnter",
};

// Works only inside a run of consecutive enumerators, such as A to Z, and does not check the
// range; callers do that first.
KeyCode Offset(KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter because std::tolower is undefined for negative values, which a plain
        // char can hold.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}
}  // namespace

KeyCode KeyCodeFromSdl(SDL_Keycode key) {
    // SDL numbers letters, digits and F1 to F12 consecutively, as the enum does, so the distance
    // carries over: SDLK_d is 3 after SDLK_a and gives KeyCode::D.
    if (key >= SDLK_a && key <= SDLK_z) return Offset(KeyCode::A, key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return Offset(KeyCode::Alpha0, key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return Offset(KeyCode::F1, key - SDLK_F1);
    switch (key) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_AC_BACK: return KeyCode::Escape;  // Android back button
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        default: return KeyCode::None;
    }
}

std::string_view KeyCodeName(KeyCode key) {
    const int index = static_cast<int>(key);
    // A value outside the table, Count included, reads as "None" instead of indexing past the end.
    return index >= 0 && index < kCount ? kNames[static_cast<std::size_t>(index)] : std::string_view("None");
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // Starts at 1 so that "None" is not accepted as the name of a key.
    for (int i = 1; i < kCount; ++i) {
        if (SameIgnoringCase(name, kNames[static_cast<std::size_t>(i)])) return static_cast<KeyCode>(i);
    }
    // Exactly one digit may follow: "Alpha7" gives Alpha0 + 7, while "Alpha10" has seven
    // characters and is not matched. A bare "7" was already found in the table.
    if (name.size() == 6 && SameIgnoringCase(name.substr(0, 5), "Alpha") && std::isdigit(static_cast<unsigned char>(name[5])))
        return Offset(KeyCode::Alpha0, name[5] - '0');
    if (SameIgnoringCase(name, "Enter")) return KeyCode::Return;
    if (SameIgnoringCase(name, "UpArrow")) return KeyCode::UpArrow;
    if (SameIgnoringCase(name, "DownArrow")) return KeyCode::DownArrow;
    if (SameIgnoringCase(name, "LeftArrow")) return KeyCode::LeftArrow;
    if (SameIgnoringCase(name, "RightArrow")) return KeyCode::RightArrow;
    return std::nullopt;
}

}  // namespace Engine
