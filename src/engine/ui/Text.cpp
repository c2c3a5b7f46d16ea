/*
 * Turns a string into a cached picture and draws it as one tinted quad. SetText decodes the string
 * once and sets flags; Draw picks a pixel size, renders again if the flags or the keys differ from
 * last time, then places the picture and the caret. Measuring and rendering happen in screen
 * pixels, while placement is in local units, hence the many divisions by scale. The caret and size
 * getters report what the latest Draw left behind.
 */
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/ComponentRegistry.h"
#include "engine/render/Painter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace Engine {

INKBLOOM_REGISTER_COMPONENT(Text, [](Text& c, FieldReader& f) {
    c.SetText(f.String("text", c.text()));
    c.fontSize = f.Int("fontSize", c.fontSize);
    c.color = f.ColorValue("color", c.color);
    if (f.Has("alignment")) {
        const std::string a = f.String("alignment", "");
        if (!ParseTextAnchor(a, c.alignment)) f.Fail("alignment", "expected UpperLeft, UpperCenter, ... LowerRight");
    }
    c.wrap = f.Bool("wrap", c.wrap);
    c.lineSpacing = f.Float("lineSpacing", c.lineSpacing);
    c.bestFit = f.Bool("bestFit", c.bestFit);
    c.minSize = f.Int("minSize", c.minSize);
    c.maxSize = f.Int("maxSize", c.maxSize);
    c.raycastTarget = f.Bool("raycastTarget", c.raycastTarget);
    c.SetFont(f.String("font", c.font()));
});

void Text::SetFont(std::string resourcePath) {
    if (resourcePath == fontPath) return;
    fontPath = std::move(resourcePath);
    // Just the best fit needs a flag here; Draw notices the new font itself by comparing it with
    // renderedFont.
    fitContentChanged = true;
}

void Text::SetText(std::string value) {
    if (value == content) return;
    content = std::move(value);
    codePoints = Utf8::Decode(content);
    contentChanged = true;
    // Two flags, because the fit is searched and the picture rendered under separate conditions,
    // and each step clears its own.
    fitContentChanged = true;
}

Vector2 Text::PreferredSize(float scale) const {
    TextStyle style;
    // Measures at the size that would be drawn and converts back, so rounding to whole pixels is
    // included: fontSize 28 at scale 1.5 is measured at 42 pixels and divided by 1.5.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    style.lineSpacing = lineSpacing;
    style.font = fontPath;
    const Vector2 px = TextRaster::Measure(codePoints, style);
    return px / (scale > 0 ? scale : 1);
}

int Text::FitPixelSize(float scale, const Rect& r) const {
    const int low = std::max(1, static_cast<int>(std::lround(std::min(minSize, maxSize) * scale)));
    // minSize and maxSize may be swapped, and high never drops below low, so the search range is
    // never empty.
    const int high = std::max(low, static_cast<int>(std::lround(std::max(minSize, maxSize) * scale)));
    // Half a pixel of slack keeps rounding from rejecting a size that just fits.
    const float limitW = r.width * scale + 0.5f, limitH = r.height * scale + 0.5f;
    TextStyle style;
    style.lineSpacing = lineSpacing;
    style.font = fontPath;
    auto fits = [&](int px) {
        style.pixelSize = px;
        style.wrapWidth = wrap ? std::max(1, static_cast<int>(r.width * scale)) : 0;
        const Vector2 size = TextRaster::Measure(codePoints, style);
        return size.x <= limitW && size.y <= limitH;
    };
    // The largest size that fits; the smallest when none does.
    int lo = low, hi = high;
    if (fits(hi)) return hi;
    while (lo < hi) {
        // Rounds up so the loop ends: with lo 10 and hi 11, rounding down would give mid 10, and a
        // fit would set lo to 10 again forever. The search assumes that if a size fits, the
        // smaller ones do too.
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

void Text::Draw(UIDrawContext& context) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const float scale = context.scale > 0 ? context.scale : 1;

    Key key;
    if (bestFit) {
        const FitKey fk{r.width, r.height, scale, lineSpacing, minSize, maxSize, wrap};
        // The search measures the text several times, so its result is kept while the rectangle,
        // scale and limits stay the same.
        if (fitContentChanged || !(fk == fitKey)) {
            fitPixelSize = FitPixelSize(scale, r);
            fitKey = fk;
            fitContentChanged = false;
        }
        key.pixelSize = fitPixelSize;
    } else {
        key.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    }
    // At least 1, since 0 stands for no wrapping.
    key.wrapWidth = wrap ? std::max(1, static_cast<int>(r.width * scale)) : 0;
    key.lineSpacing = lineSpacing;
    key.alignment = alignment;
    // The colour is left out of the key, so a fade reuses the picture.
    if (contentChanged || !(key == renderedKey) || renderedFont != fontPath) {
        TextStyle style;
        style.pixelSize = key.pixelSize;
        style.wrapWidth = key.wrapWidth;
        style.lineSpacing = key.lineSpacing;
        style.alignment = key.alignment;
        style.font = fontPath;
        picture = TextRaster::Render(codePoints, style);
        renderedKey = key;
        renderedFont = fontPath;
        contentChanged = false;
        usedFontSize = static_cast<int>(std::lround(key.pixelSize / scale));
        // If the font can't be had, the previous line height stays.
        if (TTF_Font* font = Font::Get(fontPath, key.pixelSize)) {
            lineHeightLocal = static_cast<float>(TTF_FontHeight(font)) / scale;
        }
    }
    renderedScale = scale;

    // Place the block in the rectangle by the alignment.
    const float w = static_cast<float>(picture.width) / scale, h = static_cast<float>(picture.height) / scale;
    // The alignment is read as row * 3 + column: 5 gives column 2 (right) and row 1 (middle).
    const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    // Local y grows upwards, so the top row is the one that adds the height.
    const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    if (picture.lines > 0) {
        // The picture measures its caret down from the top, so it is subtracted from the block's
        // upper edge. This comes before the early returns below, so the caret stays current even
        // when nothing is drawn.
        caretEndLocal = {x + picture.caretEnd.x / scale, y + h - picture.caretEnd.y / scale};
    } else {
        caretEndLocal = {x, y + h};
    }
    if (codePoints.empty()) {
        // Nothing drawn; the caret of an empty field sits at the alignment's edge.
        const float lineH = lineHeightLocal > 0 ? lineHeightLocal : static_cast<float>(fontSize);
        const float cy = row == 0 ? r.y + r.height - lineH : row == 1 ? r.y + (r.height - lineH) * 0.5f : r.y;
        caretEndLocal = {x, cy};
        return;
    }
    if (!picture.texture) return;
    const Color tint = DrawColor(context);
    if (tint.a <= 0) return;

    Vector2 corners[4];
    LocalToScreen({x, y, w, h}, corners);
    // Unturned and at the canvas scale: snap to whole pixels so glyphs stay sharp.
    const float screenW = corners[1].x - corners[0].x, screenH = corners[3].y - corners[0].y;
    if (corners[0].y == corners[1].y && corners[0].x == corners[3].x &&
        std::fabs(screenW - static_cast<float>(picture.width)) < 0.5f &&
        std::fabs(screenH - static_cast<float>(picture.height)) < 0.5f) {
        // Rounds one corner and builds the others from the picture's exact size, so each picture
        // pixel lands on one screen pixel: a left edge at 10.4 with width 57 becomes 10 to 67.
        // Rounding corners separately could stretch the picture by a pixel.
        const float sx = std::round(corners[0].x), sy = std::round(corners[0].y);
        const float pw = static_cast<float>(picture.width), ph = static_cast<float>(picture.height);
        corners[0] = {sx, sy};
        corners[1] = {sx + pw, sy};
        corners[2] = {sx + pw, sy + ph};
        corners[3] = {sx, sy + ph};
    }
    context.painter->DrawQuad(corners, tint, picture.texture.get());
}

}  // namespace Engine
