// The drawing API everything on screen goes through (world renderers, the liquid pass,
// the UI toolkit): textured or coloured quads, triangle meshes and lines, in the
// caller's coordinates, mapped to target pixels by the current transform. Consecutive
// shapes with the same texture and blend mode go to SDL as one geometry batch.
//
//     painter.SetTransform(Painter::ScreenToPixels(w, h));   // y-up screen pixels
//     painter.FillRect({10, 10, 100, 40}, Color::Red());
//     painter.DrawRect({10, 60, 64, 64}, Color::White(), texture.get(), {0, 0, 1, 1}, 30.0f);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <SDL.h>

#include "engine/Math.h"
#include "engine/render/RenderTypes.h"

namespace Engine {

class Texture;

struct Vertex {
    Vector2 position;
    Color color = Color::White();
    Vector2 uv;  // texture coordinates 0..1, origin top-left
};

class Painter {
public:
    // Starts drawing on `renderer`'s current target of the given pixel size.
    void Begin(SDL_Renderer* renderer, int targetWidth, int targetHeight);
    // Sends the pending batch to SDL; needed before any direct SDL call on the renderer.
    void Flush();

    SDL_Renderer* Renderer() const { return renderer; }
    int TargetWidth() const { return targetWidth; }
    int TargetHeight() const { return targetHeight; }

    // Maps the coordinates given to the drawing calls to target pixels (y down).
    void SetTransform(const Affine2D& toPixels) { transform = toPixels; }
    const Affine2D& Transform() const { return transform; }
    // y-up pixels (origin bottom-left) of a target of that size, the screen convention.
    static Affine2D ScreenToPixels(int /*width*/, int height) { return {1, 0, 0, -1, 0, static_cast<float>(height)}; }

    // Restricts drawing to a rectangle of target pixels (y down); nullptr lifts it.
    void SetClipRect(const SDL_Rect* pixels);

    // A quad with corners bottom-left, bottom-right, top-right, top-left. `uv` is the part
    // of the texture shown (origin top-left); no texture draws a plain colour.
    void DrawQuad(const Vector2 (&corners)[4], Color tint, Texture* texture = nullptr, Rect uv = {0, 0, 1, 1},
                  BlendMode blend = BlendMode::Alpha);
    // A quad with a colour per corner (same order).
    void DrawQuad(const Vector2 (&corners)[4], const Color (&colors)[4], Texture* texture = nullptr,
                  Rect uv = {0, 0, 1, 1}, BlendMode blend = BlendMode::Alpha);
    // A rectangle (x, y = its bottom-left in the caller's y-up coordinates) turned by
    // `rotationDegrees` counter-clockwise about its `pivot` (0..1 of its size).
    void DrawRect(Rect rect, Color tint, Texture* texture = nullptr, Rect uv = {0, 0, 1, 1},
                  float rotationDegrees = 0, Vector2 pivot = {0.5f, 0.5f}, BlendMode blend = BlendMode::Alpha);
    void FillRect(Rect rect, Color color, BlendMode blend = BlendMode::Alpha) { DrawRect(rect, color, nullptr, {0, 0, 1, 1}, 0, {0.5f, 0.5f}, blend); }
    // A straight line of the given width as a quad.
    void DrawLine(Vector2 from, Vector2 to, float width, Color color, BlendMode blend = BlendMode::Alpha);
    // Indexed triangles (three indices each).
    void DrawTriangles(std::span<const Vertex> vertices, std::span<const int> indices, Texture* texture = nullptr,
                       BlendMode blend = BlendMode::Alpha);

    // SDL geometry calls made since Begin (one per batch).
    int BatchCount() const { return batches; }

    // R, G, B, A bytes from the low byte up (a tint in Texture::CopyKey).
    static std::uint32_t PackedRgba(Color c);
    // The render pipeline counts its frames here: the software renderer's picture
    // copies are made for what is drawn the same way two frames in a row.
    void SetFrameNumber(std::uint64_t frame) { frameNumber = frame; }

private:
    SDL_Texture* Prepare(Texture* texture, BlendMode blend, int vertexCount);
    void Push(Vector2 position, Color color, Vector2 uv);
    // Software renderer: an upright one-colour quad (pixels) reaching past the viewport or
    // clip is cut to what shows (out to whole texels of a texture `texels` in size; zero
    // without one), its texture coordinates with it. False: nothing shows.
    bool ClipUpright(Vector2 (&px)[4], const Color (&colors)[4], Vector2 texels, float& u0, float& u1, float& v0,
                     float& v1) const;
    // A turned or mirrored picture as one rotated copy (the software renderer fills
    // triangles three times slower); false when the quad is not such a rectangle.
    bool CopyRotated(const Vector2 (&pixels)[4], Color tint, Texture& texture, Rect uv, BlendMode blend);
    // On the software renderer: the picture's copy at its shown size and tint, if it
    // has one (texture, tint and uv are changed to draw it).
    void UseCopy(const Vector2 (&corners)[4], Color& tint, Texture*& texture, Rect& uv);
    // An upright plain-colour rectangle as one fill; false for any other shape.
    bool FillUpright(const Vector2 (&corners)[4], Color color, BlendMode blend);
    std::uint64_t frameNumber = 0;

    SDL_Renderer* renderer = nullptr;
    bool softwareRenderer = false;
    int targetWidth = 0;
    int targetHeight = 0;
    Affine2D transform;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* batchTexture = nullptr;
    BlendMode batchBlend = BlendMode::Alpha;
    int batches = 0;
};

}  // namespace Engine
