// A picture the renderer can draw. Loaded pictures keep their pixels on the CPU and make
// their SDL texture on first use against the current renderer (again after the display
// was reopened). Shared: hold std::shared_ptr<Texture>.
//
//     auto tex = Texture::Load("Texture/flower_1");   // <root>/Texture/flower_1.png, cached
//
// A missing picture is logged once and reads as a magenta placeholder, so a bad path
// shows on screen instead of stopping the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace Engine {

enum class FilterMode { Point, Bilinear };

class Texture {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    const std::string& Name() const { return name; }
    bool IsPlaceholder() const { return placeholder; }

    FilterMode GetFilterMode() const { return filterMode; }
    void SetFilterMode(FilterMode mode);

    // The SDL texture for the current renderer; nullptr when no display is open.
    SDL_Texture* Handle();

    // The CPU copy (RGBA32) of a loaded or built picture; nullptr for render and
    // streaming textures.
    const SDL_Surface* Pixels() const { return surface; }

    // Facts about the CPU copy, found once when it is made (false without one).
    // Opaque: every texel has alpha 255, so drawing it untinted needs no blending.
    bool IsOpaque() const { return opaque; }
    // Plain: every texel is the same colour (a stretched white picture), so a quad of it
    // is a fill of that colour times the tint.
    bool IsPlain() const { return plain; }
    std::uint32_t PlainRgba() const { return plainRgba; }  // R, G, B, A from the low byte up

    // This picture multiplied by `tint` (R, G, B, A bytes from the low byte up) as SDL's
    // colour and alpha modulation would, made once and kept with the picture: the
    // software renderer's tinted copy is several times slower than a plain one. A few
    // colours are kept; an older one is dropped for a new one. nullptr without a CPU copy.
    Texture* Tinted(std::uint32_t tintRgba);
    bool HasTinted(std::uint32_t tintRgba) const;
    static constexpr std::size_t MaxTintedCopies = 4;
    std::size_t TintedCopyCount() const { return tinted.size(); }

    // Through the cache: the same object for the same path until ClearCache.
    static std::shared_ptr<Texture> Load(std::string_view path);
    // A picture from RGBA bytes (4 per pixel, rows top to bottom); `pitch` 0 means width*4.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const void* rgba, int pitch = 0,
                                               std::string name = "");
    // A copy of an SDL surface (any format); the caller keeps and frees its surface.
    static std::shared_ptr<Texture> FromSurface(const SDL_Surface* source, std::string name = "");
    // The shared magenta picture shown for missing textures.
    static std::shared_ptr<Texture> Placeholder();
    static void ClearCache();

protected:
    Texture(int width, int height, std::string name);
    // Makes the SDL texture for `renderer`; the base uploads the CPU copy.
    virtual SDL_Texture* CreateHandle(SDL_Renderer* renderer);
    // The SDL texture of the current renderer if it exists already (no creation).
    SDL_Texture* ExistingHandle() const;

private:
    void ReleaseHandle();

    int width = 0;
    int height = 0;
    std::string name;
    bool placeholder = false;
    FilterMode filterMode = FilterMode::Bilinear;
    SDL_Surface* surface = nullptr;
    bool opaque = false;
    bool plain = false;
    std::uint32_t plainRgba = 0;
    struct TintedCopy {
        std::uint32_t tint;
        std::shared_ptr<Texture> texture;
    };
    std::vector<TintedCopy> tinted;
    std::size_t nextTinted = 0;  // the copy a new colour replaces once all are in use
    void Examine();
    SDL_Texture* handle = nullptr;
    std::uint64_t handleGeneration = 0;
};

}  // namespace Engine
