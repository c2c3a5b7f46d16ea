/*
 * Supplies the per-kind loaders that the header's cache templates call, and the lookups on the
 * cache map held by the current GameContext. The loaders only return an asset; storing it is left
 * to the templates.
 */
#include "game/data/ResourceManager.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"
#include "game/core/GameContext.h"

namespace Game {

ResourceTraits<Engine::Texture>::Handle ResourceTraits<Engine::Texture>::Load(std::string_view path) {
    // Checking for the file first keeps the engine's placeholder out of the cache, where it would
    // count as a found picture and never be loaded again.
    if (!Engine::Resources::Find(path, {".png"})) {
        Engine::Log::Info("ResourceManager: no picture at " + std::string(path));
        return nullptr;
    }
    return Engine::Texture::Load(path);
}

ResourceTraits<Engine::Template>::Handle ResourceTraits<Engine::Template>::Load(std::string_view path) {
    return Engine::Template::Load(path);
}

ResourceTraits<Engine::AudioClip>::Handle ResourceTraits<Engine::AudioClip>::Load(std::string_view path) {
    return Engine::AudioClip::Load(path);
}

ResourceManager::CacheMap& ResourceManager::Cache() { return GameContext::Current().resourceCache; }

// An empty result can mean no entry or an entry that found nothing; Contains tells them apart.
ResourceHandle ResourceManager::Entry(std::string_view path) {
    const auto it = Cache().find(path);
    return it == Cache().end() ? ResourceHandle{} : it->second;
}

bool ResourceManager::Contains(std::string_view path) { return Cache().find(path) != Cache().end(); }

std::size_t ResourceManager::Count() { return Cache().size(); }

}  // namespace Game
