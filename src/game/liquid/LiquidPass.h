// The liquid's screen-space pass, on the CPU: particle pictures are splatted into a
// 768 x 1024 coverage image, averaged down to 192 x 256 by the four-tap filter, blurred
// `iterations` times with growing tap distance, and shaded by a threshold with two
// outline bands. Neighbouring blobs thus merge into one surface with an edge line.
// A drop on its own is smaller than the blur and would fade below the cut-off, so the
// shading gives every drop the blur left below it a small surface of its own.
//
// All buffers are allocated once; a frame allocates nothing. Every step works only on
// the rectangle the frame's splats can reach (the pool is a small part of the screen),
// and clears only what the previous frame wrote.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace Game {

struct LiquidLook {
    int iterations = 3;          // blur passes after the downsampling
    float blurSpread = 0.6f;     // growth of the tap distance per pass
    Engine::Color mainColor = Engine::Color::White();     // "_Color"
    float alphaCutoff = 0.5f;    // "_Cutoff"
    float stroke = 0.1f;         // "_Stroke": width of the band just inside the edge
    Engine::Color strokeColor = Engine::Color::White();   // "_StrokeColor"
    float stroke2 = 0.1f;        // "_Stroke2": width of the next band inwards
    Engine::Color strokeColor2 = Engine::Color::White();  // "_StrokeColor2"
};

// A rectangle of pixels or texels, both ends included; empty when x1 < x0.
struct PixelArea {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0 || y1 < y0; }
    int Width() const { return Empty() ? 0 : x1 - x0 + 1; }
    int Height() const { return Empty() ? 0 : y1 - y0 + 1; }
    void Add(const PixelArea& other);
    PixelArea Clamped(int width, int height) const;
};

class LiquidPass {
public:
    static constexpr int SourceWidth = 768;
    static constexpr int SourceHeight = 1024;
    static constexpr int Width = SourceWidth / 4;
    static constexpr int Height = SourceHeight / 4;

    LiquidPass();

    // Empties the coverage image (start of a frame).
    void Clear();
    // One particle picture: a disc of `radius` pixels (source image) with a soft rim,
    // blended over what is there (alpha "over" alpha). y grows upwards.
    void Splat(Engine::Vector2 centerPixels, float radiusPixels, float alpha = 1.0f);

    // Downsample and blur into the field.
    void Filter(int iterations, float blurSpread);
    // Turns the field into colours (RGBA bytes, row 0 at the top, `pitch` bytes a row):
    // below the cut-off clear; then the outline band, the second band, and the body.
    // Every colour is multiplied by `tint` (the chosen water colour).
    // `scale` 2 writes a picture twice the field's size, sampling the field bilinearly
    // and softening the cut-off over a thin band, so the edge stays smooth when the
    // picture is stretched over the screen.
    // Lone drops: each splat whose centre the blur left below the cut-off is shaded from
    // a cone of its own (the larger of the two values wins), evaluated at the picture's
    // resolution so it stays round: the cone falls from the splat's alpha at the centre
    // through the cut-off at the picture's visible radius, so the drop shows as a small
    // body with both outline bands. Drops inside the body (centre at or above the first
    // band) are left as the blur made them; in between the cone fades, so a drop joining
    // the body does not pop.
    // Only the pixels of ShadedArea() are written; the rest of the picture is clear (the
    // caller keeps it so: it was clear, or it clears the previous frame's area).
    void Shade(const LiquidLook& look, Engine::Color tint, std::uint8_t* rgba, int pitch, int scale = 1);
    // The picture pixels (row 0 at the top) the last Shade wrote; empty when nothing
    // was splatted.
    const PixelArea& ShadedArea() const { return shadedArea; }
    // The field texels (row 0 at the bottom) the last Filter can have made non-zero.
    const PixelArea& FieldArea() const { return fieldArea; }

    // Coverage after Filter, row-major from the bottom row, 0..1.
    const std::vector<float>& Field() const { return field; }
    float FieldAt(int x, int y) const { return field[static_cast<std::size_t>(y) * Width + x]; }
    const std::vector<std::uint8_t>& Source() const { return source; }

    // Splats since the last Clear.
    std::size_t DropCount() const { return drops.size(); }

private:
    struct Drop {
        Engine::Vector2 centre;  // source pixels
        float radius;
        float alpha;
    };

    void Downsample();
    void BlurPass(float distance);

    PixelArea splatArea;   // source pixels written since Clear (y from the bottom)
    PixelArea fieldArea;   // field and scratch texels that may be non-zero
    PixelArea shadedArea;  // picture pixels the last Shade wrote
    std::vector<std::uint8_t> source;  // coverage 0..255, SourceWidth x SourceHeight, bottom row first
    std::vector<float> field;          // Width x Height
    std::vector<float> scratch;        // same size, between the two halves of a blur pass
    std::vector<Drop> drops;           // kept between frames: capacity is reused
    std::array<std::uint8_t, Width> kinds{};  // per field texel while shading a row: clear, body or mixed
    std::array<std::uint8_t, Width> pairs{};  // per texel: the kind between it and the next, or mixed
    std::vector<int> columns;                 // per picture column: the field texel on its left
    std::vector<float> weights;               // and the right-hand texel's weight
    std::vector<float> cones;          // the lone drops' cones at the picture's size, zero between uses
};

}  // namespace Game
