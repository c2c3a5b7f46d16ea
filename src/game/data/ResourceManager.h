// The game's path-keyed asset cache in front of the resource root. Paths carry no
// extension ("Texture/Flower_Daisy"); the type asked for picks the file:
//
//     auto clip = ResourceManager::Load<Engine::AudioClip>("Music/Click");
//     ResourceManager::LoadAsync<Engine::Texture>("Texture/Icon/Lock",
//         [](const std::string& path, std::shared_ptr<Engine::Texture> tex) { ... });
//
// Kinds: Engine::Texture (.png), Engine::Template (.json, held const), Engine::AudioClip
// (.wav/.ogg) and TextAsset (.json/.txt/.bytes). The cache is keyed by path alone and
// only grows; an entry may be empty (nothing was found), and an empty entry is loaded
// again at the next request, so a file that appears later is picked up. The game never
// unloads; the cache goes with its game context.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Coroutine.h"
#include "game/core/CoroutineManager.h"
#include "game/data/ResourceHandle.h"
#include "game/data/TextAsset.h"

namespace Engine {
class Texture;
class Template;
class AudioClip;
}  // namespace Engine

namespace Game {

// How each asset kind is loaded from the resource root; nullptr when nothing is there.
template <class T>
struct ResourceTraits;

template <>
struct ResourceTraits<Engine::Texture> {
    using Handle = std::shared_ptr<Engine::Texture>;
    // A missing picture is empty here, not the engine's placeholder: callers decide.
    static Handle Load(std::string_view path);
};
template <>
struct ResourceTraits<Engine::Template> {
    using Handle = std::shared_ptr<const Engine::Template>;
    static Handle Load(std::string_view path);
};
template <>
struct ResourceTraits<Engine::AudioClip> {
    using Handle = std::shared_ptr<Engine::AudioClip>;
    static Handle Load(std::string_view path);
};
template <>
struct ResourceTraits<TextAsset> {
    using Handle = std::shared_ptr<TextAsset>;
    static Handle Load(std::string_view path) { return TextAsset::Load(path); }
};

class ResourceManager {
public:
    template <class T>
    using Handle = typename ResourceTraits<T>::Handle;
    // Called when an asynchronous load ends, with the asset (empty when none was found).
    template <class T>
    using ResourcesFinished = std::function<void(const std::string& path, Handle<T> asset)>;

    // Through the cache: loads when the path has no entry or an empty one; empty when
    // nothing is there or the cached asset is of another type.
    template <class T>
    static Handle<T> Load(std::string_view path) {
        auto& cache = Cache();
        auto it = cache.find(path);
        if (it == cache.end() || it->second.IsEmpty()) {
            ResourceHandle loaded = ResourceHandle::Of(ResourceTraits<T>::Load(path));
            it = cache.find(path);  // the loader may have touched the cache
            if (it == cache.end()) {
                it = cache.emplace(std::string(path), std::move(loaded)).first;
            } else {
                it->second = std::move(loaded);
            }
        }
        return it->second.template As<typename Handle<T>::element_type>();
    }

    // A cached asset: `finished` runs at once, before this returns. Otherwise a routine
    // on the "ResourcesLoad" host loads it and then calls `finished` (which may be
    // empty). The engine's loaders work on the main thread only, so the load itself runs
    // in a later frame, never inside this call; two requests for one path both load,
    // the first to finish fills the cache and the second keeps that entry.
    template <class T>
    static void LoadAsync(std::string_view path, ResourcesFinished<T> finished = {}) {
        const auto it = Cache().find(path);
        if (it == Cache().end() || it->second.IsEmpty()) {
            CoroutineManager::CreateCoroutine(CoroutineManagerType::ResourcesLoad,
                                              LoadRoutine<T>(std::string(path), std::move(finished)));
            return;
        }
        if (finished) finished(std::string(path), it->second.template As<typename Handle<T>::element_type>());
    }

    // For tests and diagnostics: the entry of a path (empty handle when there is none),
    // whether the path has an entry at all, and the number of entries.
    static ResourceHandle Entry(std::string_view path);
    static bool Contains(std::string_view path);
    static std::size_t Count();
    // The entries, by path: held by the game context, so a new context starts empty.
    using CacheMap = std::map<std::string, ResourceHandle, std::less<>>;

private:
    static CacheMap& Cache();

    template <class T>
    static Engine::Coroutine LoadRoutine(std::string path, ResourcesFinished<T> finished) {
        // The request completes in the next frame, on the main thread.
        co_await Engine::NextFrame();
        Handle<T> asset = ResourceTraits<T>::Load(path);
        auto& cache = Cache();
        auto it = cache.find(path);
        if (it == cache.end()) {
            cache.emplace(path, ResourceHandle::Of(asset));
        } else if (it->second.IsEmpty()) {
            it->second = ResourceHandle::Of(asset);
        }  // a non-empty entry that appeared meanwhile is kept
        if (finished) finished(path, std::move(asset));
    }
};

}  // namespace Game
