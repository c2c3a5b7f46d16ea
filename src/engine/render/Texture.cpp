#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/BackgroundLoader.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Display.h"

namespace Engine {
namespace {

// A path's picture, or the decode queued for it that has not been handed over yet.
struct CacheEntry {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<BackgroundLoader::Job> job;
    std::shared_ptr<void> decoding;  // the job's state, to know a hand-over is still wanted
};

std::map<std::string, CacheEntry, std::less<>>& Cache() {
    static std::map<std::string, CacheEntry, std::less<>> cache;
    return cache;
}

SDL_ScaleMode ToSdl(FilterMode mode) { return mode == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear; }

}  // namespace

Texture::Texture(int width_, int height_, std::string name_) : width(width_), height(height_), name(std::move(name_)) {}

Texture::~Texture() {
    ReleaseHandle();
    if (surface) SDL_FreeSurface(surface);
}

void Texture::ReleaseHandle() {
    // A handle of an older renderer was freed with that renderer.
    if (handle && handleGeneration == Display::Generation() && Display::Renderer()) SDL_DestroyTexture(handle);
    handle = nullptr;
    handleGeneration = 0;
}

SDL_Texture* Texture::ExistingHandle() const {
    return handle && handleGeneration == Display::Generation() ? handle : nullptr;
}

SDL_Texture* Texture::Handle() {
    SDL_Renderer* renderer = Display::Renderer();
    if (!renderer) return nullptr;
    if (handle && handleGeneration == Display::Generation()) return handle;
    handle = nullptr;  // made for a renderer that is gone
    handle = CreateHandle(renderer);
    handleGeneration = Display::Generation();
    if (handle) {
        SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(handle, ToSdl(filterMode));
    }
    return handle;
}

SDL_Texture* Texture::CreateHandle(SDL_Renderer* renderer) {
    if (!surface) return nullptr;
    SDL_Texture* made = SDL_CreateTextureFromSurface(renderer, surface);
    if (!made) Log::Error("Texture " + name + ": cannot upload: " + SDL_GetError());
    return made;
}

void Texture::Examine() {
    opaque = plain = false;
    if (!surface || surface->w <= 0 || surface->h <= 0 || SDL_MUSTLOCK(surface)) return;
    const auto* bytes = static_cast<const std::uint8_t*>(surface->pixels);
    std::uint32_t first = 0;
    std::memcpy(&first, bytes, 4);
    bool allOpaque = true, allSame = true;
    for (int y = 0; y < surface->h && (allOpaque || allSame); ++y) {
        const std::uint8_t* row = bytes + static_cast<std::size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            std::uint32_t texel;
            std::memcpy(&texel, row + x * 4, 4);
            allSame = allSame && texel == first;
            allOpaque = allOpaque && row[x * 4 + 3] == 255;
        }
    }
    opaque = allOpaque;
    plain = allSame;
    // RGBA32 is R, G, B, A in memory order: read back byte by byte for the packed value.
    plainRgba = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                std::uint32_t(bytes[3]) << 24;
}

bool Texture::HasCopy(const CopyKey& key) const {
    return std::any_of(copies.begin(), copies.end(), [&key](const MadeCopy& c) { return c.key == key; });
}

std::shared_ptr<Texture> Texture::MakeCopy(const CopyKey& key) const {
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, key.width, key.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!scaled) return nullptr;
    const SDL_Rect part{key.x, key.y, key.w, key.h};
    SDL_Surface* source = surface;
    // The software renderer's own stretch, so the copy shows what it would have drawn.
    const int failed = filterMode == FilterMode::Point ? SDL_SoftStretch(source, &part, scaled, nullptr)
                                                       : SDL_SoftStretchLinear(source, &part, scaled, nullptr);
    if (failed != 0) {
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    if (key.tint != 0xffffffffu) {
        const unsigned m[4] = {key.tint & 0xffu, (key.tint >> 8) & 0xffu, (key.tint >> 16) & 0xffu, key.tint >> 24};
        for (int y = 0; y < scaled->h; ++y) {
            auto* row = static_cast<std::uint8_t*>(scaled->pixels) + static_cast<std::size_t>(y) * scaled->pitch;
            // As SDL's blitters modulate: channel * mod / 255, truncated.
            for (int i = 0; i < scaled->w * 4; ++i) row[i] = static_cast<std::uint8_t>(row[i] * m[i & 3] / 255u);
        }
    }
    std::shared_ptr<Texture> made(new Texture(scaled->w, scaled->h, name + " copy"));
    made->surface = scaled;
    made->filterMode = filterMode;
    made->Examine();
    return made;
}

long Texture::CopiedPixels() const {
    long total = 0;
    for (const MadeCopy& c : copies) total += static_cast<long>(c.key.width) * c.key.height;
    return total;
}

Texture* Texture::Copy(const CopyKey& key, std::uint64_t frame) {
    const long pixels = static_cast<long>(key.width) * key.height;
    if (!surface || SDL_MUSTLOCK(surface) || key.width <= 0 || key.height <= 0 || pixels > MaxCopyPixels ||
        key.w <= 0 || key.h <= 0 || key.x < 0 || key.y < 0 || key.x + key.w > width || key.y + key.h > height) {
        return nullptr;
    }
    for (MadeCopy& c : copies) {
        if (c.key == key) {
            c.lastUsed = frame;
            return c.texture.get();
        }
    }
    // Copies not drawn in this frame or the one before go first: a tween of the size or
    // tint makes a copy a frame, and the ones it drew before are not drawn again (a
    // zoom's copies, each with its SDL texture, were the peak of a level opening).
    std::erase_if(copies, [frame](const MadeCopy& c) { return c.lastUsed + 1 < frame; });
    // Then room from the copies not drawn in this frame, the longest unused first; none
    // is given up unless the new one then fits.
    long used = CopiedPixels();
    std::vector<std::size_t> idle;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (copies[i].lastUsed < frame) idle.push_back(i);
    }
    std::sort(idle.begin(), idle.end(), [this](std::size_t a, std::size_t b) { return copies[a].lastUsed < copies[b].lastUsed; });
    std::size_t freed = 0, count = copies.size();
    while ((count >= MaxCopies || used + pixels > MaxCopyPixels) && freed < idle.size()) {
        const CopyKey& gone = copies[idle[freed++]].key;
        used -= static_cast<long>(gone.width) * gone.height;
        --count;
    }
    if (count >= MaxCopies || used + pixels > MaxCopyPixels) return nullptr;
    // The copies it replaces go first: two big copies and their SDL textures never live
    // at once.
    idle.resize(freed);
    std::sort(idle.rbegin(), idle.rend());  // erased from the back, so the indices hold
    for (std::size_t i : idle) copies.erase(copies.begin() + static_cast<long>(i));
    auto made = MakeCopy(key);
    if (!made) return nullptr;
    copies.push_back({key, std::move(made), frame});
    return copies.back().texture.get();
}

void Texture::SetFilterMode(FilterMode mode) {
    // Copies were scaled with the old filter.
    if (mode != filterMode) copies.clear();
    filterMode = mode;
    if (SDL_Texture* h = ExistingHandle()) SDL_SetTextureScaleMode(h, ToSdl(mode));
}

std::shared_ptr<Texture> Texture::FromSurface(const SDL_Surface* source, std::string name) {
    if (!source) return nullptr;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(source), SDL_PIXELFORMAT_RGBA32, 0);
    if (!copy) {
        Log::Error("Texture " + name + ": cannot convert pixels: " + SDL_GetError());
        return nullptr;
    }
    std::shared_ptr<Texture> texture(new Texture(copy->w, copy->h, std::move(name)));
    texture->surface = copy;
    texture->Examine();
    return texture;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const void* rgba, int pitch, std::string name) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    if (pitch == 0) pitch = width * 4;
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(rgba), width, height, 32, pitch,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!view) return nullptr;
    auto texture = FromSurface(view, std::move(name));
    SDL_FreeSurface(view);
    return texture;
}

std::shared_ptr<Texture> Texture::Placeholder() {
    static std::weak_ptr<Texture> shared;
    if (auto existing = shared.lock()) return existing;
    constexpr int size = 64;  // big enough to notice as a sprite (0.64 units)
    static std::uint8_t pixels[size * size * 4];
    for (int i = 0; i < size * size; ++i) {
        pixels[i * 4 + 0] = 255;
        pixels[i * 4 + 1] = 0;
        pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = 255;
    }
    auto texture = FromPixels(size, size, pixels, 0, "missing");
    texture->placeholder = true;
    texture->SetFilterMode(FilterMode::Point);
    shared = texture;
    return texture;
}

struct Texture::Decoded {
    std::string path;
    std::filesystem::path file;
    std::shared_ptr<Texture> texture;
    std::string error;  // the line to log when `texture` is empty
};

void Texture::Decode(Decoded& d) {
    // IMG_Load and the conversion keep their error text per thread.
    SDL_Surface* loaded = IMG_Load(d.file.string().c_str());
    if (!loaded) {
        d.error = "Texture " + d.path + ": cannot read " + d.file.string() + ": " + IMG_GetError();
        return;
    }
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!copy) {
        d.error = "Texture " + d.path + ": cannot convert pixels: " + SDL_GetError();
        return;
    }
    d.texture.reset(new Texture(copy->w, copy->h, d.path));
    d.texture->surface = copy;
    d.texture->Examine();
}

std::shared_ptr<Texture> Texture::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        // Queued: the hand-over fills the entry (the job is held while it does).
        if (auto job = it->second.job) job->Complete();
        return it->second.texture;
    }

    std::shared_ptr<Texture> texture;
    if (auto file = Resources::Find(path, {".png"})) {
        Decoded decoded{std::string(path), *file, nullptr, {}};
        Decode(decoded);
        texture = std::move(decoded.texture);
        if (!texture) Log::Error(decoded.error);
    } else {
        Log::Warning("Texture not found: " + std::string(path));
    }
    // Cached either way, so a missing picture is reported once.
    if (!texture) texture = Placeholder();
    cache.insert_or_assign(std::string(path), CacheEntry{texture, nullptr, nullptr});
    return texture;
}

void Texture::Queue(BackgroundLoader& loader, std::string_view path) {
    auto& cache = Cache();
    if (cache.contains(path)) return;
    auto file = Resources::Find(path, {".png"});
    if (!file) return;
    auto decoded = std::make_shared<Decoded>(Decoded{std::string(path), *file, nullptr, {}});
    // SDL_image sets up its PNG reader on first use; done here so the worker never does.
    IMG_Init(IMG_INIT_PNG);
    auto job = loader.Queue([decoded] { Decode(*decoded); },
                            [decoded] {
                                auto it = Cache().find(decoded->path);
                                // Cleared, or loaded anew, meanwhile: not wanted any more.
                                if (it == Cache().end() || it->second.decoding != decoded) return;
                                if (!decoded->texture) {
                                    Log::Error(decoded->error);
                                    decoded->texture = Placeholder();
                                }
                                it->second = CacheEntry{std::move(decoded->texture), nullptr, nullptr};
                            });
    cache.emplace(std::string(path), CacheEntry{nullptr, std::move(job), decoded});
}

bool Texture::IsQueued(std::string_view path) {
    const auto it = Cache().find(path);
    return it != Cache().end() && it->second.job;
}

void Texture::ClearCache() { Cache().clear(); }

}  // namespace Engine
