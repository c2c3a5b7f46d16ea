// The UI's font and the drawing of text into pictures. Text is laid out per code point
// (UTF-8 in, any Latin accent out); a character the font has no glyph for is drawn as a
// hollow box of its own width, so a missing glyph shows as a mark and never fails.
//
//     TextStyle style{.pixelSize = 32, .wrapWidth = 400};
//     TextPicture picture = TextRaster::Render(U"Crème brûlée", style);
//
// Glyphs are drawn white; the UI tints them with the text's colour when drawing, so a
// colour change needs no new picture.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace Engine {

class Texture;

// Nine places a block of text can sit in its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// "UpperLeft" ... "LowerRight"; false for any other text.
bool ParseTextAnchor(std::string_view name, TextAnchor& out);

class Font {
public:
    // The font file (resource path without extension); "Fonts/DejaVuSans" by default.
    static void SetPath(std::string resourcePath);
    // The font at a pixel size, opened on first use and kept; nullptr (logged once) when
    // the font file cannot be opened.
    static TTF_Font* Get(int pixelSize);
    // Another font file (resource path without extension; empty: the UI font), kept the same way.
    static TTF_Font* Get(std::string_view resourcePath, int pixelSize);
    static bool Available();
    // Closes every opened size (tests that switch resource roots).
    static void CloseAll();
};

struct TextStyle {
    int pixelSize = 24;
    float lineSpacing = 1;  // times the font's line distance
    int wrapWidth = 0;      // pixels; 0: no wrapping (only new lines break)
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::string font;       // resource path of the font file; empty: the UI font
};

struct TextPicture {
    std::shared_ptr<Texture> texture;  // empty for empty text
    int width = 0;                     // pixels
    int height = 0;
    Vector2 caretEnd;                  // pixel after the last character: x from the left, y from the top
    int lines = 0;
    int missingGlyphs = 0;             // characters drawn as boxes
};

class TextRaster {
public:
    // Size of the laid-out block in pixels, without drawing.
    static Vector2 Measure(std::u32string_view text, const TextStyle& style);
    static TextPicture Render(std::u32string_view text, const TextStyle& style);
    // Pictures made so far (tests check that unchanged text is not drawn again).
    static long long RenderCount();
};

}  // namespace Engine
