/*
 * Turns a cached file into a sprite, passing through an SDL surface and a texture, and gives null
 * when a step fails.
 */
#include "game/promotion/CachedPicture.h"

#include <SDL_image.h>

#include <system_error>

#include "engine/Log.h"
#include "engine/render/Texture.h"
#include "game/promotion/PromotionCache.h"

namespace Game {

std::shared_ptr<Engine::Sprite> CachedPicture::Load(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overload returns false on a file system error instead of throwing. The folder
    // check comes before decoding, so the removal below also touches only files that passed it.
    if (!std::filesystem::is_regular_file(file, error) || !PromotionCache::IsSafeTarget(file)) return nullptr;
    SDL_Surface* surface = IMG_Load(file.string().c_str());
    if (!surface) {
        Engine::Log::Warning("Promotion picture is not readable; removed: " + file.filename().string());
        PromotionCache::RemoveFile(file);
        return nullptr;
    }
    auto texture = Engine::Texture::FromSurface(surface, file.filename().string());
    SDL_FreeSurface(surface);
    return texture ? Engine::Sprite::Create(texture) : nullptr;
}

}  // namespace Game
