// A label: UTF-8 text in its rectangle, in the UI font. The text is drawn into a picture
// at the screen's pixel size (crisp at any canvas scale) and the picture is kept until
// the text, the size, the line spacing, the alignment or the width it wraps in change;
// the colour only tints it. With bestFit the largest size from minSize to maxSize that
// fits the rectangle is used.
#pragma once

#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }  // labels let touches through to their buttons

    const std::string& text() const { return content; }
    void SetText(std::string value);

    int fontSize = 28;            // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;             // break lines at the rectangle's width
    float lineSpacing = 1;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    // Font file (resource path without extension); empty: the UI font.
    const std::string& font() const { return fontPath; }
    void SetFont(std::string resourcePath);

    void Draw(UIDrawContext& context) override;

    // Size of the text in canvas units at the current settings (not wrapped).
    Vector2 PreferredSize(float scale = 1) const;
    // The font size used by the last drawing (differs from fontSize with bestFit).
    int UsedFontSize() const { return usedFontSize; }
    // Where a caret after the last character goes, in this element's local units.
    Vector2 CaretEndLocal() const { return caretEndLocal; }
    float LineHeightLocal() const { return lineHeightLocal; }
    // Characters of the last picture the font had no glyph for.
    int MissingGlyphs() const { return picture.missingGlyphs; }
    const TextPicture& Picture() const { return picture; }

private:
    struct Key {
        int pixelSize = 0;
        int wrapWidth = 0;
        float lineSpacing = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool operator==(const Key&) const = default;
    };
    int FitPixelSize(float scale, const Rect& r) const;
    // Best fit is searched again only when what it depends on changed.
    struct FitKey {
        float width = -1, height = -1, scale = 0, lineSpacing = 0;
        int minSize = 0, maxSize = 0;
        bool wrap = false;
        bool operator==(const FitKey&) const = default;
    };
    FitKey fitKey;
    int fitPixelSize = 0;
    bool fitContentChanged = true;

    std::string content;
    std::string fontPath;
    std::u32string codePoints;
    bool contentChanged = true;
    Key renderedKey;
    std::string renderedFont;  // apart from the key, so a frame's key copies no text
    TextPicture picture;
    int usedFontSize = 0;
    float renderedScale = 1;
    Vector2 caretEndLocal;
    float lineHeightLocal = 0;
};

}  // namespace Engine
