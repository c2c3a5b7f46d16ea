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

class BackgroundLoader;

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

    // A part of this picture scaled to the size it is shown at and multiplied by a tint,
    // for the software renderer, whose tinted and stretched copies are several times
    // slower than a plain one: drawn from such a copy a picture costs a plain copy.
    struct CopyKey {
        std::uint32_t tint = 0xffffffffu;  // R, G, B, A bytes from the low byte up
        int x = 0, y = 0, w = 0, h = 0;    // the part, in this picture's pixels
        int width = 0, height = 0;         // the copy's size
        bool operator==(const CopyKey&) const = default;
    };
    // The copy for `key`, made when first asked for and kept while it is used. At most
    // MaxCopies are kept, of MaxCopyPixels together (a sliced panel shown at a few sizes
    // takes nine small copies a size). A new one first releases the copies not drawn in
    // this frame or the one before (so a tween makes one copy a frame and keeps no more
    // than the last two it drew), then, if it still does not fit, those not drawn in this
    // frame, the longest unused first. The same key always gives the same pixels, so a
    // frame looks the same whatever was drawn before. nullptr without a CPU copy or while
    // the copies in use in this frame leave no room: the caller then draws the picture
    // itself. `frame` counts the frames drawn.
    Texture* Copy(const CopyKey& key, std::uint64_t frame);
    bool HasCopy(const CopyKey& key) const;
    static constexpr std::size_t MaxCopies = 32;
    static constexpr long MaxCopyPixels = 2048 * 2048;
    std::size_t CopyCount() const { return copies.size(); }
    long CopiedPixels() const;

    // Through the cache: the same object for the same path until ClearCache. A path
    // queued on a loader takes that decode (waiting for it alone if it is running).
    static std::shared_ptr<Texture> Load(std::string_view path);
    // Reads and decodes the picture on the loader's worker; the loader's Poll (or the
    // first Load) puts it in the cache and logs what Load would have logged. Nothing is
    // queued for a path that is cached or queued already, or has no file (Load then
    // says so when it is used).
    static void Queue(BackgroundLoader& loader, std::string_view path);
    // The path has a decode queued that has not been handed over.
    static bool IsQueued(std::string_view path);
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
    struct MadeCopy {
        CopyKey key;
        std::shared_ptr<Texture> texture;
        std::uint64_t lastUsed = 0;
    };
    std::vector<MadeCopy> copies;
    std::shared_ptr<Texture> MakeCopy(const CopyKey& key) const;
    // The picture of a file, on any thread: logs nothing, says what went wrong instead.
    struct Decoded;
    static void Decode(Decoded& decoded);
    void Examine();
    SDL_Texture* handle = nullptr;
    std::uint64_t handleGeneration = 0;
};

}  // namespace Engine
