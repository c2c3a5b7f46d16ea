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
    SDL_Texture* handle = nullptr;
    std::uint64_t handleGeneration = 0;
};

}  // namespace Engine
