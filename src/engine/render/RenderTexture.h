// A texture cameras can draw into (an off-screen target), shown afterwards like any
// other texture. Its contents start transparent and are lost if the display reopens.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/render/Texture.h"

namespace Engine {

class RenderTexture final : public Texture {
public:
    static std::shared_ptr<RenderTexture> Create(int width, int height, std::string name = "RenderTexture");

    // Copies the pixels into `out` as RGBA bytes, rows top to bottom, `pitch` bytes per
    // row (0: width*4). Pending drawing must have been flushed. False without a display.
    bool ReadPixels(void* out, int pitch = 0);
    // Fills the whole texture with one colour (transparent by default).
    void Clear(std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0, std::uint8_t a = 0);

protected:
    SDL_Texture* CreateHandle(SDL_Renderer* renderer) override;

private:
    RenderTexture(int width, int height, std::string name);
};

}  // namespace Engine
