/*
 * Gives the CPU two ways to replace a texture's pixels: writing straight into locked memory, or
 * copying from a caller's buffer. The locked flag keeps them apart: between Lock and Unlock, a
 * second Lock returns empty and both update methods return false.
 */
#include "engine/render/StreamingTexture.h"

#include <SDL.h>

#include "engine/Log.h"

namespace Engine {

StreamingTexture::StreamingTexture(int width, int height, std::string name) : Texture(width, height, std::move(name)) {}

std::shared_ptr<StreamingTexture> StreamingTexture::Create(int width, int height, std::string name) {
    if (width <= 0 || height <= 0) {
        Log::Error("StreamingTexture " + name + ": bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    return std::shared_ptr<StreamingTexture>(new StreamingTexture(width, height, std::move(name)));
}

SDL_Texture* StreamingTexture::CreateHandle(SDL_Renderer* renderer) {
    SDL_Texture* made =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, Width(), Height());
    // A null result is not remembered as final: the next Handle() call tries again.
    if (!made) Log::Error("StreamingTexture " + Name() + ": cannot make it: " + SDL_GetError());
    return made;
}

StreamingTexture::Locked StreamingTexture::Lock() {
    SDL_Texture* texture = Handle();
    if (!texture || locked) return {};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        Log::Error("StreamingTexture " + Name() + ": cannot lock: " + SDL_GetError());
        return {};
    }
    // Set only once SDL has locked the texture, so Unlock after a failed Lock does nothing.
    locked = true;
    return {static_cast<std::uint8_t*>(pixels), pitch};
}

void StreamingTexture::Unlock() {
    if (!locked) return;
    // Cleared even when the handle is gone, otherwise no later Lock or Update could succeed.
    locked = false;
    // ExistingHandle rather than Handle: if the display reopened while locked, Handle would make a
    // new texture that was never locked.
    if (SDL_Texture* texture = ExistingHandle()) SDL_UnlockTexture(texture);
}

bool StreamingTexture::Update(const void* rgba, int pitch) {
    SDL_Texture* texture = Handle();
    if (!texture || !rgba || locked) return false;
    // With pitch 0, a texture 768 pixels wide is read at 3072 bytes a row.
    if (SDL_UpdateTexture(texture, nullptr, rgba, pitch ? pitch : Width() * 4) != 0) {
        Log::Error("StreamingTexture " + Name() + ": cannot update: " + SDL_GetError());
        return false;
    }
    return true;
}

bool StreamingTexture::UpdateArea(const void* rgba, int pitch, int x, int y, int w, int h) {
    SDL_Texture* texture = Handle();
    // An area that sticks out is refused whole, not clipped: at width 768, x 700 with w 68 just
    // fits and w 69 fails.
    if (!texture || !rgba || locked || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > Width() || y + h > Height()) {
        return false;
    }
    const SDL_Rect area{x, y, w, h};
    // The pitch is the source buffer's row length, not the area's: a piece of a 768-pixel-wide
    // RGBA buffer needs 3072 whatever w is.
    if (SDL_UpdateTexture(texture, &area, rgba, pitch) != 0) {
        Log::Error("StreamingTexture " + Name() + ": cannot update: " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace Engine
