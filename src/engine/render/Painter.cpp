#include "engine/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/Texture.h"

namespace Engine {
namespace {

constexpr int MaxBatchVertices = 1 << 16;

SDL_BlendMode ToSdl(BlendMode mode) {
    switch (mode) {
        case BlendMode::Additive: return SDL_BLENDMODE_ADD;
        case BlendMode::Opaque: return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha: break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Color ToSdl(Color c) { return {Color::ToByte(c.r), Color::ToByte(c.g), Color::ToByte(c.b), Color::ToByte(c.a)}; }

}  // namespace

void Painter::Begin(SDL_Renderer* renderer_, int width, int height) {
    Flush();
    SDL_RendererInfo info;  // asked each time: a reopened display may reuse the address
    softwareRenderer = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    renderer = renderer_;
    targetWidth = width;
    targetHeight = height;
    transform = {};
    batches = 0;
}

void Painter::Flush() {
    if (!renderer || indices.empty()) {
        vertices.clear();
        indices.clear();
        return;
    }
    if (batchTexture) {
        SDL_SetTextureBlendMode(batchTexture, ToSdl(batchBlend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer, ToSdl(batchBlend));
    }
    SDL_RenderGeometry(renderer, batchTexture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    ++batches;
    vertices.clear();
    indices.clear();
}

void Painter::SetClipRect(const SDL_Rect* pixels) {
    Flush();
    if (renderer) SDL_RenderSetClipRect(renderer, pixels);
}

SDL_Texture* Painter::Prepare(Texture* texture, BlendMode blend, int vertexCount) {
    SDL_Texture* handle = texture ? texture->Handle() : nullptr;
    if (handle != batchTexture || blend != batchBlend ||
        static_cast<int>(vertices.size()) + vertexCount > MaxBatchVertices) {
        Flush();
        batchTexture = handle;
        batchBlend = blend;
    }
    return handle;
}

void Painter::Push(Vector2 position, Color color, Vector2 uv) {
    const Vector2 p = transform.Point(position);
    vertices.push_back(SDL_Vertex{{p.x, p.y}, ToSdl(color), {uv.x, uv.y}});
}

std::uint32_t Painter::PackedRgba(Color c) {
    return std::uint32_t(Color::ToByte(c.r)) | std::uint32_t(Color::ToByte(c.g)) << 8 |
           std::uint32_t(Color::ToByte(c.b)) << 16 | std::uint32_t(Color::ToByte(c.a)) << 24;
}

void Painter::DrawQuad(const Vector2 (&corners)[4], Color tint, Texture* texture, Rect uv, BlendMode blend) {
    if (!renderer) return;
    if (texture && texture->IsPlain() && blend != BlendMode::Additive) {
        // One colour all over: a fill, as SDL's modulation would colour it (the software
        // renderer's rectangle fill does not add, so additive pictures stay pictures).
        const std::uint32_t t = texture->PlainRgba();
        auto channel = [&](int shift, float mod) {
            return static_cast<float>((t >> shift & 0xffu) * Color::ToByte(mod) / 255u) / 255.0f;
        };
        tint = Color(channel(0, tint.r), channel(8, tint.g), channel(16, tint.b), channel(24, tint.a));
        texture = nullptr;
    }
    if (!texture) {
        if (blend == BlendMode::Alpha && Color::ToByte(tint.a) == 255) blend = BlendMode::Opaque;
        if (softwareRenderer && FillUpright(corners, tint, blend)) return;
        const Color colors[4] = {tint, tint, tint, tint};
        DrawQuad(corners, colors, nullptr, uv, blend);
        return;
    }
    if (softwareRenderer && texture->Pixels()) UseCopy(corners, tint, texture, uv);
    if (blend == BlendMode::Alpha && texture->IsOpaque() && Color::ToByte(tint.a) == 255) blend = BlendMode::Opaque;
    if (softwareRenderer) {
        const Vector2 pixels[4] = {transform.Point(corners[0]), transform.Point(corners[1]), transform.Point(corners[2]),
                                   transform.Point(corners[3])};
        if (CopyRotated(pixels, tint, *texture, uv, blend)) return;
    }
    const Color colors[4] = {tint, tint, tint, tint};
    DrawQuad(corners, colors, texture, uv, blend);
}

bool Painter::FillUpright(const Vector2 (&corners)[4], Color color, BlendMode blend) {
    Vector2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = transform.Point(corners[i]);
    // Bottom-left, bottom-right, top-right, top-left with y down.
    if (!(p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y && p[1].x > p[0].x &&
          p[0].y > p[3].y)) {
        return false;
    }
    // The software renderer fills two triangles pixel by pixel, several times slower than
    // its rectangle fill.
    if (blend == BlendMode::Additive) return false;  // its rectangle fill does not add
    Flush();
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(renderer, ToSdl(blend));
    const SDL_FRect rect{p[0].x, p[3].y, p[1].x - p[0].x, p[0].y - p[3].y};
    SDL_RenderFillRectF(renderer, &rect);
    ++batches;
    return true;
}

void Painter::UseCopy(const Vector2 (&corners)[4], Color& tint, Texture*& texture, Rect& uv) {
    Vector2 p[4];
    for (int i = 0; i < 4; ++i) p[i] = transform.Point(corners[i]);
    // Upright and unmirrored on screen (bottom-left, bottom-right, top-right, top-left,
    // y down): SDL copies it as a rectangle, scaled to its size.
    const bool upright = uv.width > 0 && uv.height > 0 && p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y &&
                         p[2].y == p[3].y && p[1].x > p[0].x && p[0].y > p[3].y;
    Texture::CopyKey key;
    key.tint = PackedRgba(tint);
    const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
    if (upright) {
        // Only a picture wholly on the screen: one reaching past it (a fade or mask zoomed
        // far beyond the screen) would make a copy many screens big; the clipped draw
        // hands SDL just the part that shows instead.
        SDL_Rect view{};
        SDL_RenderGetViewport(renderer, &view);
        if (p[0].x < 0 || p[3].y < 0 || p[1].x > static_cast<float>(view.w) || p[0].y > static_cast<float>(view.h)) return;
        // The part and size SDL would take: whole texels and pixels, rounded down.
        key.x = static_cast<int>(uv.x * tw);
        key.y = static_cast<int>(uv.y * th);
        key.w = static_cast<int>((uv.x + uv.width) * tw - static_cast<float>(key.x));
        key.h = static_cast<int>((uv.y + uv.height) * th - static_cast<float>(key.y));
        key.width = static_cast<int>(p[1].x - p[0].x);
        key.height = static_cast<int>(p[0].y - p[3].y);
    } else {
        // Turned or mirrored: only the tint is taken off, at the picture's own size.
        key.w = key.width = texture->Width();
        key.h = key.height = texture->Height();
    }
    if (key.tint == 0xffffffffu && key.width == key.w && key.height == key.h) return;  // a plain copy already
    if (!texture->HasCopy(key)) Flush();  // a copy it replaces may be in the batch
    Texture* copy = texture->Copy(key, frameNumber);
    if (!copy) return;
    texture = copy;
    tint = Color::White();
    if (upright) uv = {0, 0, 1, 1};
}

bool Painter::CopyRotated(const Vector2 (&p)[4], Color tint, Texture& texture, Rect uv, BlendMode blend) {
    const Vector2 across = p[1] - p[0];  // along u
    const Vector2 up = p[3] - p[0];      // towards the top of the picture
    const float width = across.Magnitude(), height = up.Magnitude();
    if (width < 1e-3f || height < 1e-3f) return false;
    // Only a true rectangle (a turned, scaled or mirrored picture; not sheared).
    if (std::abs(Vector2::Dot(across, up)) > 1e-3f * width * height) return false;
    if ((p[2] - p[1] - up).SqrMagnitude() > 1e-4f * (width * width + height * height)) return false;

    const float degrees = std::atan2(across.y, across.x) * Rad2Deg;
    // Upright on screen the top is at -y: the cross product is negative.
    bool flipVertical = across.x * up.y - across.y * up.x > 0;
    bool flipHorizontal = uv.width < 0;
    if (uv.height < 0) flipVertical = !flipVertical;
    // Upright and unmirrored quads stay in the batch: SDL copies those fast already.
    if (std::abs(degrees) < 0.01f && !flipVertical && !flipHorizontal) return false;

    SDL_Texture* handle = texture.Handle();
    if (!handle) return false;
    Flush();
    const float tw = static_cast<float>(texture.Width()), th = static_cast<float>(texture.Height());
    const float u0 = std::min(uv.x, uv.x + uv.width), v0 = std::min(uv.y, uv.y + uv.height);
    const SDL_Rect source{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                          static_cast<int>(std::lround(std::abs(uv.width) * tw)),
                          static_cast<int>(std::lround(std::abs(uv.height) * th))};
    const Vector2 centre = (p[0] + p[2]) * 0.5f;
    const SDL_FRect destination{centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
    const SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(handle, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(handle, c.a);
    SDL_SetTextureBlendMode(handle, ToSdl(blend));
    const int flip = (flipHorizontal ? SDL_FLIP_HORIZONTAL : 0) | (flipVertical ? SDL_FLIP_VERTICAL : 0);
    // Smooth rotation is the software renderer's slowest path; its triangles sample the
    // nearest texel anyway, so a nearest-sampled copy looks the same and costs a third.
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(handle, &scaleMode);
    SDL_SetTextureScaleMode(handle, SDL_ScaleModeNearest);
    SDL_RenderCopyExF(renderer, handle, &source, &destination, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_RenderFlush(renderer);  // the scale mode is read when the copy runs
    SDL_SetTextureScaleMode(handle, scaleMode);
    SDL_SetTextureColorMod(handle, 255, 255, 255);
    SDL_SetTextureAlphaMod(handle, 255);
    ++batches;
    return true;
}

void Painter::DrawQuad(const Vector2 (&corners)[4], const Color (&colors)[4], Texture* texture, Rect uv,
                       BlendMode blend) {
    if (!renderer) return;
    Vector2 px[4] = {transform.Point(corners[0]), transform.Point(corners[1]), transform.Point(corners[2]),
                     transform.Point(corners[3])};
    float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    if (softwareRenderer) {
        const Vector2 texels = texture ? Vector2{static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}
                                       : Vector2{};
        if (!ClipUpright(px, colors, texels, u0, u1, v0, v1)) return;  // wholly outside
    }
    if (texture && !Prepare(texture, blend, 4)) return;  // a texture that cannot be shown
    if (!texture) Prepare(nullptr, blend, 4);
    const int base = static_cast<int>(vertices.size());
    // SDL refuses a whole batch with a coordinate outside 0..1 (a sum can land a float past 1).
    auto unit = [](float t) { return std::clamp(t, 0.0f, 1.0f); };
    u0 = unit(u0), u1 = unit(u1), v0 = unit(v0), v1 = unit(v1);
    // Top-left first, clockwise on screen: SDL's software renderer recognises an upright
    // quad in this layout and copies it as a rectangle, several times faster than
    // filling two triangles.
    auto push = [this](Vector2 p, Color c, Vector2 t) { vertices.push_back(SDL_Vertex{{p.x, p.y}, ToSdl(c), {t.x, t.y}}); };
    push(px[3], colors[3], {u0, v0});
    push(px[2], colors[2], {u1, v0});
    push(px[1], colors[1], {u1, v1});
    push(px[0], colors[0], {u0, v1});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

bool Painter::ClipUpright(Vector2 (&px)[4], const Color (&colors)[4], Vector2 texels, float& u0, float& u1, float& v0,
                          float& v1) const {
    // An upright rectangle of one colour, as SDL's software renderer copies it: corners
    // bottom-left, bottom-right, top-right, top-left in the caller's frame.
    constexpr float eps = 1e-3f;
    if (std::abs(px[0].x - px[3].x) > eps || std::abs(px[1].x - px[2].x) > eps || std::abs(px[0].y - px[1].y) > eps ||
        std::abs(px[2].y - px[3].y) > eps) {
        return true;
    }
    if (!(colors[0] == colors[1] && colors[1] == colors[2] && colors[2] == colors[3])) return true;
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer, &view);
    float left = 0, top = 0, right = static_cast<float>(view.w), bottom = static_cast<float>(view.h);
    if (SDL_RenderIsClipEnabled(renderer)) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer, &clip);
        left = std::max(left, static_cast<float>(clip.x));
        top = std::max(top, static_cast<float>(clip.y));
        right = std::min(right, static_cast<float>(clip.x + clip.w));
        bottom = std::min(bottom, static_cast<float>(clip.y + clip.h));
    }
    // x runs from corner 0 to corner 1 with u from u0 to u1; y from corner 0 (v1) to corner 3 (v0).
    const float xa = px[0].x, xb = px[1].x, ya = px[0].y, yb = px[3].y;
    const float minX = std::min(xa, xb), maxX = std::max(xa, xb), minY = std::min(ya, yb), maxY = std::max(ya, yb);
    if (maxX <= left || minX >= right || maxY <= top || minY >= bottom) return false;
    if (minX >= left && maxX <= right && minY >= top && maxY <= bottom) return true;
    // Partly outside: SDL would scale the whole picture into a scratch surface of its
    // full size first (tens of megabytes for a big fade or background); hand it only the
    // part that shows. SDL copies whole texels, so the cut goes out to the nearest texel
    // edges (less than a texel past the view), which keeps every texel where it was; a
    // single stretched texel is one colour and is cut at the view itself.
    auto clipAxis = [](float a, float b, float lo, float hi, float size, float& ta, float& tb) {
        float na = std::clamp(a, lo, hi), nb = std::clamp(b, lo, hi);
        if (b == a) return std::pair{na, nb};
        const float t0 = ta, t1 = tb;
        auto texAt = [&](float x) { return t0 + (t1 - t0) * (x - a) / (b - a); };
        float ca = texAt(na), cb = texAt(nb);
        if (size > 0) {
            const bool forward = t1 > t0;
            const float first = std::min(ca, cb) * size, last = std::max(ca, cb) * size;
            const float from = std::floor(first + 1e-3f), to = std::ceil(last - 1e-3f);
            if (to - from > 1) {
                // Back from texel edges to positions on the axis.
                auto posAt = [&](float t) { return a + (b - a) * (t - t0) / (t1 - t0); };
                const float lowT = from / size, highT = to / size;
                ca = forward ? lowT : highT;
                cb = forward ? highT : lowT;
                na = posAt(ca);
                nb = posAt(cb);
            } else {
                // Within one texel: all of it, over the part that shows.
                ca = forward ? from / size : (from + 1) / size;
                cb = forward ? (from + 1) / size : from / size;
            }
        }
        ta = ca;
        tb = cb;
        return std::pair{na, nb};
    };
    const auto [nxa, nxb] = clipAxis(xa, xb, left, right, texels.x, u0, u1);
    const auto [nya, nyb] = clipAxis(ya, yb, top, bottom, texels.y, v1, v0);
    px[0] = {nxa, nya};
    px[1] = {nxb, nya};
    px[2] = {nxb, nyb};
    px[3] = {nxa, nyb};
    return true;
}

void Painter::DrawRect(Rect rect, Color tint, Texture* texture, Rect uv, float rotationDegrees, Vector2 pivot,
                       BlendMode blend) {
    const Vector2 origin{rect.x + rect.width * pivot.x, rect.y + rect.height * pivot.y};
    const float left = -rect.width * pivot.x, right = rect.width * (1 - pivot.x);
    const float bottom = -rect.height * pivot.y, top = rect.height * (1 - pivot.y);
    float c = 1, s = 0;
    if (rotationDegrees != 0) {
        c = std::cos(rotationDegrees * Deg2Rad);
        s = std::sin(rotationDegrees * Deg2Rad);
    }
    auto at = [&](float x, float y) { return Vector2{origin.x + c * x - s * y, origin.y + s * x + c * y}; };
    const Vector2 corners[4] = {at(left, bottom), at(right, bottom), at(right, top), at(left, top)};
    DrawQuad(corners, tint, texture, uv, blend);
}

void Painter::DrawLine(Vector2 from, Vector2 to, float width, Color color, BlendMode blend) {
    const Vector2 along = (to - from).Normalized();
    if (along == Vector2{}) return;
    const Vector2 side = Vector2{-along.y, along.x} * (width * 0.5f);
    const Vector2 corners[4] = {from - side, to - side, to + side, from + side};
    DrawQuad(corners, color, nullptr, {0, 0, 1, 1}, blend);
}

void Painter::DrawTriangles(std::span<const Vertex> source, std::span<const int> sourceIndices, Texture* texture,
                            BlendMode blend) {
    if (!renderer || source.empty() || sourceIndices.size() < 3) return;
    if (texture && !Prepare(texture, blend, static_cast<int>(source.size()))) return;
    if (!texture) Prepare(nullptr, blend, static_cast<int>(source.size()));
    const int base = static_cast<int>(vertices.size());
    for (const Vertex& v : source) Push(v.position, v.color, v.uv);
    const int count = static_cast<int>(source.size());
    const std::size_t whole = sourceIndices.size() / 3 * 3;
    for (std::size_t i = 0; i < whole; ++i) {
        const int index = sourceIndices[i];
        // A bad index would make SDL refuse the whole batch: point it at the first vertex.
        indices.push_back(base + (index >= 0 && index < count ? index : 0));
    }
}

}  // namespace Engine
