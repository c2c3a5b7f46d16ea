// A texture whose pixels the CPU rewrites every frame (the liquid surface): RGBA bytes,
// rows top to bottom. Updating allocates nothing.
//
//     auto tex = StreamingTexture::Create(768, 1024);
//     if (auto px = tex->Lock()) { ...write px.pixels, px.pitch...; tex->Unlock(); }
//     // or: tex->Update(myBuffer.data());
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/Texture.h"

namespace Engine {

class StreamingTexture final : public Texture {
public:
    static std::shared_ptr<StreamingTexture> Create(int width, int height, std::string name = "StreamingTexture");

    struct Locked {
        std::uint8_t* pixels = nullptr;
        int pitch = 0;  // bytes per row
        explicit operator bool() const { return pixels != nullptr; }
    };
    // Direct access to the texture's memory until Unlock; empty without a display. Every
    // pixel must be written: the previous contents are not guaranteed.
    Locked Lock();
    void Unlock();
    // Copies a whole frame of RGBA bytes (`pitch` 0: width*4). False without a display.
    bool Update(const void* rgba, int pitch = 0);
    // Copies only the rectangle (x, y, w, h) of the texture (y from the top); `rgba` is
    // that rectangle's first pixel, `pitch` bytes a row. The rest keeps what it had.
    bool UpdateArea(const void* rgba, int pitch, int x, int y, int w, int h);

protected:
    SDL_Texture* CreateHandle(SDL_Renderer* renderer) override;

private:
    StreamingTexture(int width, int height, std::string name);
    bool locked = false;
};

}  // namespace Engine
