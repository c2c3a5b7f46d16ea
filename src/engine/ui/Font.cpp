/*
 * Opens fonts on demand and turns text into white pictures with transparent surroundings. Measure
 * and Render both build a Layout, whose Run breaks the text into lines and adds up character
 * advances, so a measured block and a drawn one break alike. Render then goes over the lines
 * twice: once to find the width that the glyph runs really need, and once to draw them. The opened
 * fonts, the default path and the render counter live in one shared state, and CloseAll ends the
 * life of every font pointer handed out before.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <map>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Utf8.h"

namespace Engine {
namespace {

// Larger requests are clamped to this before the lookup, so sizes 600 and 512 share one opened
// font.
constexpr int MaxPixelSize = 512;
// Limit for each side of a picture; text reaching beyond it is cut off.
constexpr int MaxPictureSide = 8192;

// One font file's opened sizes.
struct FontFile {
    // Keyed by the clamped pixel size. The fonts are owned here and closed only by CloseAll.
    std::map<int, TTF_Font*> sizes;
    bool failed = false;  // logged once until the path or the resource root changes
    std::filesystem::path failedRoot;
};

struct FontState {
    std::string path = "Fonts/DejaVuSans";
    // The transparent comparison lets Get look up a string_view without building a string.
    std::map<std::string, FontFile, std::less<>> files;  // by resource path
    long long renders = 0;
};

FontState& State() {
    static auto* state = new FontState();  // fonts stay open until the process ends
    return *state;
}

// One laid-out line. The new line or the space it was broken at lies outside begin..end and does
// not count in the width.
struct Line {
    std::size_t begin = 0;  // code point index
    std::size_t end = 0;    // one past the last code point shown
    int width = 0;
};

bool IsBreakingSpace(char32_t c) { return c == U' ' || c == U'\t'; }

class Layout {
public:
    // The text and the style are not copied, so both must outlive the layout.
    Layout(TTF_Font* f, std::u32string_view t, const TextStyle& s) : font(f), text(t), style(s) {}

    // Advance of one character in pixels; a missing glyph has the box's width.
    int Advance(char32_t c) {
        // A tab is as wide as one space and other control characters take no room. The loops in
        // Render treat characters the same way, and must keep doing so for the positions to agree.
        if (c == U'\t') c = U' ';
        if (c < 0x20) return 0;
        if (!TTF_GlyphIsProvided32(font, c)) return BoxWidth();
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, c, &minX, &maxX, &minY, &maxY, &advance) != 0) return BoxWidth();
        return advance;
    }
    int BoxWidth() const { return std::max(3, static_cast<int>(std::lround(style.pixelSize * 0.6f))); }

    // Fills lines greedily, going back to the latest space when a character no longer fits. With a
    // wrap width of 100 and characters 20 wide, "abc defg" reaches 100 after "d"; "e" would make
    // 120, so the line ends before the space with width 60 and the next one starts at "d".
    void Run() {
        std::size_t i = 0;
        const std::size_t n = text.size();
        // The equal case lets empty text through once, which gives it a single empty line.
        while (i <= n) {
            Line line;
            line.begin = i;
            int width = 0;
            std::size_t lastBreak = std::string::npos;  // index of a space we may break at
            int widthAtBreak = 0;
            bool ended = false;
            while (i < n) {
                const char32_t c = text[i];
                if (c == U'\n') {
                    line.end = i;
                    line.width = width;
                    ++i;
                    ended = true;
                    break;
                }
                const int advance = Advance(c);
                // The test against line.begin puts at least one character on every line, however
                // narrow the wrap width, and without it the loop would not advance. A space never
                // causes a break, so trailing spaces may stick out.
                if (style.wrapWidth > 0 && width + advance > style.wrapWidth && i > line.begin && !IsBreakingSpace(c)) {
                    if (lastBreak != std::string::npos) {
                        line.end = lastBreak;
                        line.width = widthAtBreak;
                        // Only the latest space is dropped. Earlier ones in a row of spaces stay
                        // on the line and count in its width.
                        i = lastBreak + 1;  // the space itself is dropped at the break
                    } else {
                        line.end = i;  // a word longer than the line: break inside it
                        line.width = width;
                    }
                    ended = true;
                    break;
                }
                if (IsBreakingSpace(c)) {
                    lastBreak = i;
                    widthAtBreak = width;
                }
                width += advance;
                ++i;
            }
            if (!ended) {
                line.end = n;
                line.width = width;
                lines.push_back(line);
                break;
            }
            lines.push_back(line);
            // For "a\n" this adds a second, empty line, so the caret moves below the "a".
            if (i == n && text[n - 1] == U'\n') {  // a final new line starts an empty line
                lines.push_back(Line{n, n, 0});
                break;
            }
        }
        lineSkip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * style.lineSpacing)));
        fontHeight = std::max(1, TTF_FontHeight(font));
        for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
        // Every line but the last adds the line distance, and the last adds the full font height:
        // three lines with a distance of 40 and a height of 38 make 118.
        height = lines.empty() ? 0 : lineSkip * static_cast<int>(lines.size() - 1) + fontHeight;
    }

    // Only the horizontal part of the anchor matters here. Lines are aligned within the widest
    // line, not the wrap width: a line of 120 in a block of 200 starts at 40 when centred and at
    // 80 when right-aligned.
    int LineX(const Line& l) const {
        switch (style.alignment) {
            case TextAnchor::UpperCenter:
            case TextAnchor::MiddleCenter:
            case TextAnchor::LowerCenter: return (maxWidth - l.width) / 2;
            case TextAnchor::UpperRight:
            case TextAnchor::MiddleRight:
            case TextAnchor::LowerRight: return maxWidth - l.width;
            default: return 0;
        }
    }

    TTF_Font* font;
    std::u32string_view text;
    const TextStyle& style;
    std::vector<Line> lines;
    int lineSkip = 1;
    int fontHeight = 1;
    int maxWidth = 0;
    int height = 0;
};

void FillBox(SDL_Surface* s, int x, int y, int w, int h) {
    const SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, 255, 255, 255, 255));
}

}  // namespace

// The match is exact, including case, and out is left alone when it fails.
bool ParseTextAnchor(std::string_view name, TextAnchor& out) {
    static constexpr std::pair<std::string_view, TextAnchor> names[] = {
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},
    };
    for (const auto& [text, anchor] : names) {
        if (text == name) {
            out = anchor;
            return true;
        }
    }
    return false;
}

// Closes the fonts of all files, not just the default one, so pointers obtained earlier from Get
// must not be used afterwards.
void Font::SetPath(std::string resourcePath) {
    CloseAll();
    State().path = std::move(resourcePath);
}

void Font::CloseAll() {
    auto& s = State();
    for (auto& [path, file] : s.files) {
        for (auto& [size, font] : file.sizes) TTF_CloseFont(font);
    }
    // Dropping the entries also forgets recorded failures, so the next Get tries the files again.
    s.files.clear();
}

TTF_Font* Font::Get(int pixelSize) { return Get(std::string_view{}, pixelSize); }

TTF_Font* Font::Get(std::string_view resourcePath, int pixelSize) {
    auto& s = State();
    const std::string_view path = resourcePath.empty() ? std::string_view(s.path) : resourcePath;
    auto found = s.files.find(path);
    if (found == s.files.end()) found = s.files.emplace(std::string(path), FontFile{}).first;
    FontFile& f = found->second;
    pixelSize = std::clamp(pixelSize, 1, MaxPixelSize);
    if (auto it = f.sizes.find(pixelSize); it != f.sizes.end()) return it->second;
    // After a failure no new size of this file is tried until the resource root changes or
    // CloseAll runs. Sizes already open were returned above.
    if (f.failed && f.failedRoot == Resources::Root()) return nullptr;
    f.failed = false;
    auto fail = [&f](const std::string& line) -> TTF_Font* {
        Log::Error(line);
        f.failed = true;
        f.failedRoot = Resources::Root();
        return nullptr;
    };
    // SDL_ttf is started by the first font that is needed, so callers need no set-up step.
    if (!TTF_WasInit() && TTF_Init() != 0) return fail(std::string("Font: SDL_ttf cannot start: ") + TTF_GetError());
    const auto file = Resources::Find(std::string(path), {".ttf", ".otf"});
    if (!file) return fail("Font not found: " + std::string(path) + " under " + Resources::Root().string());
    TTF_Font* font = TTF_OpenFont(file->string().c_str(), pixelSize);
    if (!font) return fail("Font " + file->string() + " cannot be opened: " + TTF_GetError());
    // Advances are summed per character, so runs must be drawn without kerning to match.
    TTF_SetFontKerning(font, 0);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    f.sizes.emplace(pixelSize, font);
    return font;
}

// Really opens the UI font at size 24, so a missing file is logged here and a found one stays
// open.
bool Font::Available() { return Get(24) != nullptr; }

Vector2 TextRaster::Measure(std::u32string_view text, const TextStyle& style) {
    // Empty text measures as zero, whereas Render still gives it one line's height and a caret
    // position.
    if (text.empty()) return {};
    TTF_Font* font = Font::Get(style.font, style.pixelSize);
    if (!font) return {};
    Layout layout(font, text, style);
    layout.Run();
    return {static_cast<float>(layout.maxWidth), static_cast<float>(layout.height)};
}

long long TextRaster::RenderCount() { return State().renders; }

TextPicture TextRaster::Render(std::u32string_view text, const TextStyle& style) {
    TextPicture picture;
    TTF_Font* font = Font::Get(style.font, style.pixelSize);
    // Without a font the picture stays at its defaults: no texture and zero size.
    if (!font) return picture;
    Layout layout(font, text, style);
    layout.Run();
    picture.lines = static_cast<int>(layout.lines.size());
    picture.width = layout.maxWidth;
    picture.height = layout.height;
    if (!layout.lines.empty()) {
        const Line& last = layout.lines.back();
        // The caret sits after the last line's summed advances, trailing spaces included, and at
        // the bottom of that line.
        picture.caretEnd = {static_cast<float>(layout.LineX(last) + last.width),
                            static_cast<float>(layout.lineSkip * (picture.lines - 1) + layout.fontHeight)};
    }
    // Text made only of new lines has no width, so it returns its height, line count and caret but
    // no texture.
    if (text.empty() || picture.width <= 0 || picture.height <= 0) return picture;

    // The font draws a run of glyphs a little wider than their summed advances at some
    // sizes (a bold face's overhang, hinting): the picture takes the widest run, so the
    // last letter of a line is never cut.
    for (const Line& line : layout.lines) {
        int x = layout.LineX(line), runX = x;
        std::string run;
        // Measures the collected run from where it started and can only widen the picture.
        // Characters without a glyph end a run, just as they do when drawing.
        auto measure = [&] {
            int w = 0, h = 0;
            if (!run.empty() && TTF_SizeUTF8(font, run.c_str(), &w, &h) == 0) picture.width = std::max(picture.width, runX + w);
            run.clear();
        };
        for (std::size_t i = line.begin; i < line.end; ++i) {
            char32_t c = text[i];
            if (c == U'\t') c = U' ';
            if (c < 0x20) continue;
            if (TTF_GlyphIsProvided32(font, c)) {
                if (run.empty()) runX = x;
                Utf8::Append(run, c);
            } else {
                measure();
            }
            x += layout.Advance(c);
        }
        measure();
    }
    const int width = std::min(picture.width, MaxPictureSide);
    const int height = std::min(picture.height, MaxPictureSide);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) {
        Log::Error(std::string("Text: cannot make a picture: ") + SDL_GetError());
        return picture;
    }
    // White and clear: blending white glyphs onto it leaves white with the glyphs' coverage.
    SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 255, 255, 255, 0));
    // Counted only once there is a surface to draw on, so empty text and failures do not raise the
    // number.
    ++State().renders;

    const SDL_Color white{255, 255, 255, 255};
    const int ascent = TTF_FontAscent(font);
    // Line thickness of the boxes for missing glyphs: 2 pixels at size 32, and never less than 1.
    const int stroke = std::max(1, style.pixelSize / 16);
    std::string run;
    for (std::size_t li = 0; li < layout.lines.size(); ++li) {
        const Line& line = layout.lines[li];
        const int top = layout.lineSkip * static_cast<int>(li);
        if (top >= height) break;
        int x = layout.LineX(line);
        int runX = x;
        // Draws the collected run at the position of its first character. Runs that are empty or
        // only spaces have nothing to show and are dropped.
        auto flush = [&] {
            if (run.find_first_not_of(' ') == std::string::npos) {
                run.clear();
                return;
            }
            if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.c_str(), white)) {
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
                SDL_Rect at{runX, top, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, target, &at);
                SDL_FreeSurface(glyphs);
            }
            run.clear();
        };
        for (std::size_t i = line.begin; i < line.end; ++i) {
            char32_t c = text[i];
            if (c == U'\t') c = U' ';
            if (c < 0x20) continue;
            const int advance = layout.Advance(c);
            if (TTF_GlyphIsProvided32(font, c)) {
                if (run.empty()) runX = x;
                Utf8::Append(run, c);
            } else {
                flush();
                // A hollow box where the glyph would be.
                const int boxW = std::max(2, advance - 2 * stroke);
                // The box stands on the baseline with a gap of one stroke on either side. With an
                // advance of 19, a stroke of 2 and an ascent of 30 it is 15 wide and 24 high, and
                // starts 6 pixels below the line's top.
                const int boxH = std::max(2, static_cast<int>(std::lround(ascent * 0.8f)));
                const int bx = x + stroke, by = top + ascent - boxH;
                FillBox(target, bx, by, boxW, stroke);
                FillBox(target, bx, by + boxH - stroke, boxW, stroke);
                FillBox(target, bx, by, stroke, boxH);
                FillBox(target, bx + boxW - stroke, by, stroke, boxH);
                ++picture.missingGlyphs;
            }
            x += advance;
        }
        flush();
    }
    picture.texture = Texture::FromSurface(target, "text");
    SDL_FreeSurface(target);
    return picture;
}

}  // namespace Engine
