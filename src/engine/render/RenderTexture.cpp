/*
 * Makes textures that drawing can be directed into, and clears or reads them back. Create only
 * checks the size; the SDL texture itself is made by CreateHandle when the base class's Handle()
 * first needs it, and again after the display reopens. Each method that redirects drawing
 * remembers the current render target and puts it back, so it can be called in the middle of a
 * frame.
 */
#include "engine/render/RenderTexture.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/render/Display.h"

namespace Engine {

RenderTexture::RenderTexture(int width, int height, std::string name) : Texture(width, height, std::move(name)) {}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, std::string name) {
    if (width <= 0 || height <= 0) {
        Log::Error("RenderTexture " + name + ": bad size " + std::to_string(width) + "x" + std::to_string(height));
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<RenderTexture>(new RenderTexture(width, height, std::move(name)));
}

SDL_Texture* RenderTexture::CreateHandle(SDL_Renderer* renderer) {
    SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, Width(), Height());
    if (!made) {
        Log::Error("RenderTexture " + Name() + ": cannot make the target: " + SDL_GetError());
        return nullptr;
    }
    // Handle() may be called while another target is being drawn into, so that target has to come
    // back afterwards.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, made);
    // SDL leaves a new target's contents undefined; this clear is what makes it start transparent.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, previous);
    return made;
}

void RenderTexture::Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    SDL_Renderer* renderer = Display::Renderer();
    SDL_Texture* target = Handle();
    if (!renderer || !target) return;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_RenderClear(renderer);
    SDL_SetRenderTarget(renderer, previous);
}

bool RenderTexture::ReadPixels(void* out, int pitch) {
    SDL_Renderer* renderer = Display::Renderer();
    SDL_Texture* target = Handle();
    if (!renderer || !target || !out) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, target);
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out, pitch ? pitch : Width() * 4) == 0;
    // The error text is read before the target is restored, since that call could replace it.
    if (!ok) Log::Error("RenderTexture " + Name() + ": cannot read back: " + SDL_GetError());
    SDL_SetRenderTarget(renderer, previous);
    return ok;
}

}  // namespace Engine
