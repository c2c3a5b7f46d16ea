/*
 * Paints a keyboard pattern over the bottom of the screen from plain filled rectangles, with no
 * state of its own. DrawOnScreen passes the current screen size to Draw, which returns at once
 * unless Input reports a keyboard height. All measures derive from the board's width and height,
 * so the pattern stretches with the screen.
 */
#include "engine/ui/ScreenKeyboard.h"

#include <algorithm>
#include <array>

#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/render/Painter.h"

namespace Engine {
namespace {

const Color kBoard{0.82f, 0.84f, 0.87f, 1};
const Color kKey{1, 1, 1, 1};
const Color kKeyShade{0.53f, 0.56f, 0.60f, 1};
const Color kSpecialKey{0.67f, 0.70f, 0.75f, 1};
const Color kReturnKey{0.24f, 0.51f, 0.96f, 1};

void DrawKey(Painter& painter, Rect key, Color face) {
    // The shade is painted first and a little lower, so only a strip of it, at least one pixel
    // high, shows below the face.
    const float shade = std::max(1.0f, key.height * 0.04f);
    painter.FillRect({key.x, key.y - shade, key.width, key.height}, kKeyShade);
    painter.FillRect(key, face);
}

}  // namespace

void ScreenKeyboard::DrawOnScreen(Painter& painter) { Draw(painter, Screen::width, Screen::height); }

void ScreenKeyboard::Draw(Painter& painter, int screenWidth, int screenHeight) {
    if (Input::KeyboardHeight() <= 0 || screenWidth <= 0 || screenHeight <= 0) return;
    const float w = static_cast<float>(screenWidth);
    const float h = static_cast<float>(screenHeight) * Input::ScreenKeyboardShare;
    painter.FillRect({0, 0, w, h}, kBoard);

    // Four rows of letters and a bottom row, like a phone's: 10, 9 and 7 keys (the third
    // between shift and backspace), then the number switch, the space bar and return.
    const float gap = w * 0.012f;
    // Ten keys need eleven gaps, the two at the edges included: a width of 1000 gives a gap of 12
    // and keys of 86.8.
    const float keyW = (w - gap * 11) / 10;
    const float rowH = (h - gap * 6) / 5;
    // Lower edge of a row counted from the top; row 0 is the suggestion strip and row 4 ends one
    // gap above the screen's bottom.
    auto rowY = [&](int fromTop) { return h - gap * static_cast<float>(fromTop + 1) - rowH * static_cast<float>(fromTop + 1); };
    // The top fifth holds the suggestion strip.
    const std::array<int, 3> letters = {10, 9, 7};
    for (int row = 0; row < 3; ++row) {
        const int count = letters[static_cast<std::size_t>(row)];
        const float width = keyW * static_cast<float>(count) + gap * static_cast<float>(count - 1);
        const float x0 = (w - width) / 2;
        const float y = rowY(row + 1);
        for (int i = 0; i < count; ++i) DrawKey(painter, {x0 + static_cast<float>(i) * (keyW + gap), y, keyW, rowH}, kKey);
        if (row == 2) {
            // Fills what is left beside the seven keys, less one gap on either side: at width
            // 1000, x0 is 160.2 and the side key 136.2.
            const float side = x0 - gap * 2;
            DrawKey(painter, {gap, y, side, rowH}, kSpecialKey);
            DrawKey(painter, {w - gap - side, y, side, rowH}, kSpecialKey);
        }
    }
    const float y = rowY(4);
    const float wide = keyW * 2 + gap;
    DrawKey(painter, {gap, y, wide, rowH}, kSpecialKey);
    DrawKey(painter, {gap * 2 + wide, y, w - gap * 4 - wide * 2, rowH}, kKey);
    DrawKey(painter, {w - gap - wide, y, wide, rowH}, kReturnKey);
    // The suggestion strip: three faint separators.
    for (int i = 1; i < 3; ++i) {
        // Stands at one third and two thirds of the width, half a row tall and centred in the
        // strip.
        painter.FillRect({w * static_cast<float>(i) / 3, rowY(0) + rowH * 0.25f, std::max(1.0f, w * 0.002f), rowH * 0.5f},
                         kSpecialKey);
    }
}

}  // namespace Engine
